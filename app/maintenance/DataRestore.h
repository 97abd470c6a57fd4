#pragma once
// Restore: replaces the account set in use by a backup file, then ends the program.
#include "app/maintenance/CopyDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class DataRestore : public CopyDialog
{
    Q_OBJECT
public:
    explicit DataRestore(QWidget *parent = nullptr);

    // Asks for the backup file with the open dialog and puts the chosen path into Txt_path.
    void chooseFile();
    // Puts a backup chosen elsewhere (the file the program was started with) into Txt_path.
    void setBackupPath(const QString &path);
    // Checks the backup in Txt_path, asks, and replaces the account set in use by it. After a
    // restore the dialog closes and reports kv::ProgramEvents::accountSetReplaced.
    void restore();

private:
    QLabel *Label1 = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
};

namespace kv {
// The main window's refusal while one of its child windows is active (also used for the
// default account-set command).
QString RestoreRefusalText(const QString &activeCaption);
}  // namespace kv
