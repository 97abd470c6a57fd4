#pragma once
// The login dialog: the password of the account set opens the main window.
#include <QDialog>

#include <optional>

class ImgOneLabel;
class QGroupBox;
class QLabel;
class QLineEdit;

class frmLog : public QDialog
{
    Q_OBJECT
public:
    explicit frmLog(QWidget *parent = nullptr);

    // Checks the typed password; on success opens the main window and closes the dialog.
    void logIn();

private:
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *lblPassword = nullptr;
    ImgOneLabel *mycmdSure = nullptr;
    ImgOneLabel *myCmdCancel = nullptr;
};

namespace kv {
// Whether `password` opens the account set in use: any user1 row with that password. Returns
// std::nullopt with `errText` set when the account set cannot be read.
std::optional<bool> PasswordMatches(const QString &password, QString &errText);
}  // namespace kv
