#pragma once
// The about box: the program's version and a way to the system-information tool.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmabout : public QDialog
{
    Q_OBJECT
public:
    explicit frmabout(QWidget *parent = nullptr);

    // "内部版本号: 2.1.0  外部版本号:2.1", from the version the program was built with.
    static QString VersionLine();

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QPlainTextEdit *Txt_infor = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QPushButton *cmdOK = nullptr;

private:
    void StartSysInfo();
};
