#pragma once
// Backup: copies the default account set to a file the user names.
#include <QDialog>

class QCloseEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;

class DataBackup : public QDialog
{
    Q_OBJECT
public:
    explicit DataBackup(QWidget *parent = nullptr);

    // Asks for the backup file with the save dialog and puts the chosen path into Txt_path.
    void chooseFile();
    // Copies the account set to the file in Txt_path; closes the dialog when done.
    void makeBackup();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QTabWidget *SSTab1 = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
    bool m_copying = false;
};

namespace kv {
// Shows DataBackup modally over the active window.
void RunDataBackup();
// The main window's refusal while one of its child windows is active.
QString BackupRefusalText(const QString &activeCaption);
}  // namespace kv
