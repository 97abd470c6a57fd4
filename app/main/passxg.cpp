/*
 * Builds the change-password dialog for the single user kUserCode: old, new and confirmation
 * password boxes, plus 确定 and 取消. Enter moves through the boxes and 取消, and presses 确定 when it has
 * the focus. changePassword opens a connection, checks the old password, and writes the trimmed
 * new password with setPasswordOfAll only when the confirmation matches. It then reports the
 * outcome and either puts the focus back on the box to retype or accepts the dialog.
 */
#include "app/main/passxg.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/TextLimit.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "app/main/UserStore.h"
#include "syscom/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

passxg::passxg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("passxg"));
    setWindowTitle(QStringLiteral("修改密码"));

    Label3 = kv::makeLabel("Label3", QStringLiteral("用户名"), this);
    // The user name is the fixed code kUserCode, shown as a label, not typed.
    Label2 = kv::makeLabel("Label2", kv::kUserCode, this);
    Label4 = kv::makeLabel("Label4", QStringLiteral("旧密码："), this);
    oldpassword = kv::makePasswordEdit("oldpassword", this, Label4);
    Label1 = kv::makeLabel("Label1", QStringLiteral("新密码："), this);
    newpassword = kv::makePasswordEdit("newpassword", this, Label1);
    Label5 = kv::makeLabel("Label5", QStringLiteral("确认密码："), this);
    surepassword = kv::makePasswordEdit("surepassword", this, Label5);
    // Enter is handled by the form's Enter policy below, never by a default button.
    for (QLineEdit *box : {oldpassword, newpassword, surepassword})
        kv::LimitText(box, kv::kUserTable.textLimit(kv::UserColumn::pwd));
    cmdSure = kv::makeButton("cmdSure", QStringLiteral("确定"), this);
    cmdCancel = kv::makeButton("cmdCancel", QStringLiteral("取消"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(oldpassword, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(newpassword, 2, 1);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(surepassword, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSure);
    buttons->addWidget(cmdCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    // A focused 确定 takes its Enter itself and is pressed by it; anywhere else Enter moves on to
    // the next control.
    kv::EnterKeys::of(this)
        ->movesOn({oldpassword, newpassword, surepassword, cmdCancel})
        ->confirms(cmdSure, [this] { cmdSure->click(); });

    connect(cmdSure, &QPushButton::clicked, this, &passxg::changePassword);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    oldpassword->setFocus();
}

void passxg::changePassword()
{
    // The old password is checked first, then the confirmation; the new password is written only
    // when both hold.
    const bool confirmed = newpassword->text().trimmed() == surepassword->text().trimmed();
    kv::Outcome outcome;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::UserStore users(cn);
        // The old password is checked even when the confirmation differs, so a wrong old password
        // is reported before a mismatch.
        outcome = users.checkPassword(kv::kUserCode, oldpassword->text());
        if (outcome == kv::Outcome::Done && confirmed)
            outcome = users.setPasswordOfAll(newpassword->text().trimmed());
        // The error text is taken while the store still exists; it is needed by the default case.
        error = users.errorText();
    }
    switch (outcome) {
    case kv::Outcome::Gone:  // nothing to compare the old password with
        vl::MsgBox(QStringLiteral("用户表中没有用户 %1。").arg(kv::kUserCode));
        return;
    case kv::Outcome::Refused:
        vl::MsgBox(QStringLiteral("旧密码错误!"), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, QStringLiteral("警告"));
        oldpassword->setFocus();
        oldpassword->selectAll();  // retyped, not added to
        return;
    case kv::Outcome::Done:
        break;
    // Any other outcome shows the store's own error text.
    default:
        vl::MsgBox(error);
        return;
    }
    // Reached only after the old password checked out. A mismatch means nothing was written.
    if (!confirmed) {
        vl::MsgBox(QStringLiteral("新密码与确认密码不一致！"), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation,
                   QStringLiteral("警告"));
        surepassword->setFocus();
        surepassword->selectAll();  // retyped, not added to
        return;
    }
    vl::MsgBox(QStringLiteral("新密码已生效！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("提示"));
    accept();
}
