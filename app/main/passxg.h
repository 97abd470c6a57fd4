#pragma once
// Changing the login password: the old password, the new one and its confirmation.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class passxg : public QDialog
{
    Q_OBJECT
public:
    explicit passxg(QWidget *parent = nullptr);

    QLabel *Label3 = nullptr;  // "用户名"
    QLabel *Label2 = nullptr;  // the user's code beside it
    QLabel *Label4 = nullptr;
    QLineEdit *oldpassword = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *newpassword = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *surepassword = nullptr;
    QPushButton *cmdSure = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void changePassword();
};
