/*
 * Builds the login dialog: a password box, a hint on the initial password and two image buttons
 * inside a group box. Enter in the password box and a click on 确定 both run logIn(). logIn() opens
 * a client connection and has UserStore check the typed password. On success it creates the login
 * marker folder, emits loggedIn() and closes the dialog. The dialog deletes itself once closed, so
 * no pointer to it may be kept past close().
 */
#include "app/main/frmLog.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/ImgOneLabel.h"
#include "app/controls/MouseState.h"
#include "app/controls/TextLimit.h"
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/data/TableColumns.h"
#include "app/main/UserStore.h"
#include "syscom/MsgBox.h"
#include "syscom/files/PrivateFiles.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

frmLog::frmLog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("『 Kelvanto』--用户登录 "));
    // Both a successful login and 取消 end in close(), so either way the dialog is destroyed
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = kv::makeLabel("Label1", QStringLiteral("密码"), Frame1);
    Text1 = kv::makePasswordEdit("Text1", Frame1, Label1);
    // The box accepts no more characters than the pwd column of the user table is given as its
    // limit.
    kv::LimitText(Text1, kv::kUserTable.textLimit(kv::UserColumn::pwd));
    lblPassword = kv::makeLabel("lblPassword", QStringLiteral("初始密码：") + kv::kInitialPassword, Frame1);
    mycmdSure = new ImgOneLabel(Frame1);
    mycmdSure->setObjectName(QStringLiteral("mycmdSure"));
    mycmdSure->setMyLabeLcaption(QStringLiteral("确定"));
    myCmdCancel = new ImgOneLabel(Frame1);
    myCmdCancel->setObjectName(QStringLiteral("myCmdCancel"));
    myCmdCancel->setMyLabeLcaption(QStringLiteral("取消"));
    // Both buttons share the same pictures and the same 88 by 30 size, so the row stays even.
    for (ImgOneLabel *button : {mycmdSure, myCmdCancel}) {
        applyStandardPictures(button);
        button->setFixedSize(88, 30);
    }

    auto *grid = new QGridLayout(Frame1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1, 1, 2);
    grid->addWidget(lblPassword, 1, 1, 1, 2);
    grid->addWidget(mycmdSure, 2, 1);
    grid->addWidget(myCmdCancel, 2, 2);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Frame1);

    // Enter in the password box does exactly what a click on 确定 does.
    kv::EnterKeys::of(this)->confirms(Text1, [this] { logIn(); });
    connect(mycmdSure, &ImgOneLabel::Click, this, &frmLog::logIn);
    connect(myCmdCancel, &ImgOneLabel::Click, this, &QDialog::close);

    // The hint on the initial password shows until the first successful login.
    if (QDir(kv::LoginMarkerFolder()).exists())
        lblPassword->hide();
    kv::NormalPointer();
}

void frmLog::logIn()
{
    kv::Outcome login;
    QString error;
    {
        // Only the outcome and the error text leave this block. The busy state ends and the
        // connection and store are dropped before any message box shows.
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::UserStore users(cn);
        login = users.checkLogin(Text1->text());
        error = users.errorText();
    }
    // Failed means the account set could not be read, not a wrong password. The store's error text
    // is appended so the user sees why.
    if (login == kv::Outcome::Failed) {
        vl::MsgBox(QStringLiteral("无法读取帐套，登录失败。") + QStringLiteral("\r\n\r\n") + error,
                   vl::MsgButtons::Ok, vl::MsgIcon::Exclamation);
        Text1->setFocus();
        return;
    }
    if (login == kv::Outcome::Refused) {
        vl::MsgBox(QStringLiteral("密码错误 ！"));
        // The typed text stays, selected, so the next try replaces it instead of adding to it.
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    // The marker only hides the hint; a read-only program folder just keeps showing it.
    vl::MakePrivateFolder(kv::LoginMarkerFolder());
    // loggedIn() is emitted before close(), while the dialog still exists.
    Q_EMIT loggedIn();
    close();
}
