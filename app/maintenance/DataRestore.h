#pragma once
// Restore: replaces the account set in use by a backup file, then ends the program.
#include "app/maintenance/AccountSetFileDialog.h"

class DataRestore : public kv::AccountSetFileDialog
{
    Q_OBJECT
public:
    explicit DataRestore(QWidget *parent = nullptr);

    // Puts a backup chosen elsewhere (the file the program was started with) into Txt_path.
    void setBackupPath(const QString &path) { setPathText(path); }
    // 确定恢复: checks the backup in Txt_path, asks, and replaces the account set in use by it.
    // After a restore the dialog closes and reports kv::ProgramEvents::accountSetReplaced.
    void confirm() override { restore(); }
    void restore();
};

namespace kv {
// The main window's refusal while one of its child windows is active (also used for the
// default account-set command).
QString RestoreRefusalText(const QString &activeCaption);
}  // namespace kv
