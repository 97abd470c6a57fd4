// bare_dialog: the floor of the start-up figure in kelvanto_bench, a Qt program that does nothing
// but show one small dialog (a label, a password box and two buttons), named like the program's
// login window so that the same plugin sees it shown.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmLog"));
    dialog.setWindowTitle(QStringLiteral("登录"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(new QLabel(QStringLiteral("密码"), &dialog));
    layout->addWidget(password);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("确定"), &dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("取消"), &dialog));
    layout->addLayout(buttons);
    dialog.show();
    return app.exec();
}
