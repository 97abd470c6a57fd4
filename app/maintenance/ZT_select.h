#pragma once
// The default account set: which account-set file start-up opens.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class ZT_select : public QDialog
{
    Q_OBJECT
public:
    explicit ZT_select(QWidget *parent = nullptr);

    // Checks the path in Txt_path and, when it is an account set, writes it to the INI file and
    // accepts the dialog. Messages tell the user why not otherwise.
    void confirm();
    void chooseFile();

private:
    QLabel *Label1 = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
};
