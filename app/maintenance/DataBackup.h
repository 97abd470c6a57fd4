#pragma once
// Backup: copies the default account set to a file the user names.
#include "app/maintenance/CopyDialog.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

class DataBackup : public CopyDialog
{
    Q_OBJECT
public:
    explicit DataBackup(QWidget *parent = nullptr);

    // Asks for the backup file with the save dialog and puts the chosen path into Txt_path.
    void chooseFile();
    // Copies the account set to the file in Txt_path; closes the dialog when done.
    void makeBackup();

private:
    QTabWidget *SSTab1 = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
};

namespace kv {
// The main window's refusal while one of its child windows is active.
QString BackupRefusalText(const QString &activeCaption);
}  // namespace kv
