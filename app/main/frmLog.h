#pragma once
// The login dialog: the password of the account set opens the main window.
#include <QDialog>


class ImgOneLabel;
class QGroupBox;
class QLabel;
class QLineEdit;

class frmLog : public QDialog
{
    Q_OBJECT
public:
    explicit frmLog(QWidget *parent = nullptr);

    // Checks the typed password; on success reports loggedIn() and closes the dialog (start-up
    // opens the main window).
    void logIn();

Q_SIGNALS:
    void loggedIn();

private:
    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *lblPassword = nullptr;
    ImgOneLabel *mycmdSure = nullptr;
    ImgOneLabel *myCmdCancel = nullptr;
};

