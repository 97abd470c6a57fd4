/*
 * Builds the dialog shared by the two parameter dialogs: a grid of four labelled boxes, a
 * right-aligned pair of buttons, and boxes filled from the parameter file when it can be read. The
 * confirm button calls the subclass's sure(), which can use saveParameters to write the boxes back
 * to the file.
 */
#include "syscom/server/ConnParamDialog.h"

#include "syscom/server/Mdl_init.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

ConnParamDialog::ConnParamDialog(const QString &objectName, const QString &caption, const QString &sureCaption,
                                 const QString &cancelCaption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);

    auto *grid = new QGridLayout;
    Txt_sn = addBox(grid, 0, QStringLiteral("Label4"), QStringLiteral("服务器："), QStringLiteral("Txt_sn"));
    s_name = addBox(grid, 1, QStringLiteral("Label1"), QStringLiteral("数据库："), QStringLiteral("s_name"));
    d_name = addBox(grid, 2, QStringLiteral("Label2"), QStringLiteral("用户 ID："), QStringLiteral("d_name"));
    p_word = addBox(grid, 3, QStringLiteral("Label3"), QStringLiteral("密码："), QStringLiteral("p_word"));
    p_word->setEchoMode(QLineEdit::Password);

    Cmd_sure = new QPushButton(sureCaption, this);
    Cmd_sure->setObjectName(QStringLiteral("Cmd_sure"));
    Cmd_cancel = new QPushButton(cancelCaption, this);
    Cmd_cancel->setObjectName(QStringLiteral("Cmd_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd_sure);
    buttons->addWidget(Cmd_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    QString server, database, user, password;
    // When the file is missing or incomplete, the boxes stay empty.
    if (ReadConnConfig(server, database, user, password)) {
        Txt_sn->setText(server);
        s_name->setText(database);
        d_name->setText(user);
        p_word->setText(password);
    }

    // The lambda calls the virtual sure() only on a click, after construction has finished, so the
    // subclass's version runs.
    connect(Cmd_sure, &QPushButton::clicked, this, [this]() { sure(); });
    connect(Cmd_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Txt_sn->setFocus();
}

QLineEdit *ConnParamDialog::addBox(QGridLayout *grid, int row, const QString &labelName, const QString &caption,
                                   const QString &boxName)
{
    // Label and box are children of the dialog, which owns and deletes them. The buddy lets the
    // label's mnemonic move focus to the box.
    auto *label = new QLabel(caption, this);
    label->setObjectName(labelName);
    auto *box = new QLineEdit(this);
    box->setObjectName(boxName);
    box->setAccessibleName(caption);
    label->setBuddy(box);
    // Every box gets the same key handling: the apostrophe is refused and Enter moves to the next
    // control.
    installConnParamKeys(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

bool ConnParamDialog::saveParameters()
{
    // The trimmed server text is put back into the box, so the box shows exactly what is saved.
    Txt_sn->setText(Txt_sn->text().trimmed());
    return WriteConnConfig(Txt_sn->text(), s_name->text(), d_name->text(), p_word->text());
}

}  // namespace vl
