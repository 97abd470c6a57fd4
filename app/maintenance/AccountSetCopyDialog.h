#pragma once
// 复制帐套: copies the account set in use to a file or a server database (a shop moving to a
// server, or back to a file), for a user who prefers not to use mkaccountset --copy. A target
// that already holds an account set is replaced only after the user confirms it. The copy
// itself is kv::TransferAccountSet (all or nothing); the progress window shows on long copies.
#include "app/maintenance/CopyDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class AccountSetCopyDialog : public CopyDialog
{
    Q_OBJECT
public:
    explicit AccountSetCopyDialog(QWidget *parent = nullptr);

    // Asks for the target file with the save dialog and puts the chosen path into Txt_path.
    void chooseFile();
    // 确定复制: copies the account set in use to the file or server address in Txt_path; closes
    // the dialog when done.
    void copy();

private:
    QLabel *Lbl_source = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
};

namespace kv {
// The main window's refusal while one of its child windows is active.
QString CopyRefusalText(const QString &activeCaption);
}  // namespace kv
