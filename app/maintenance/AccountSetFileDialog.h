#pragma once
// The dialog that names one account-set file (the default account set, the backup to restore):
// a label, the button that opens the file dialog, the path box and the two commands. The dialogs
// built on it differ only in their texts, in what 确定 does and in what Enter does in the path
// box. While a copy runs the dialog stays open (CopyDialog).
//
// Usage (a dialog of its own):
//   class ZT_select : public kv::AccountSetFileDialog {
//       ZT_select() : AccountSetFileDialog("ZT_select", texts, parent) {}
//       void confirm() override;   // 确定: checks chosenPath() and acts on it
//   };
#include "app/maintenance/CopyDialog.h"
#include "app/maintenance/PathChoice.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

struct AccountSetFileTexts {
    QString title;        // window title
    QString label;        // Label1, the label of the path box
    QString choose;       // Cmd_select
    QString sure;         // Cmd_sure
    QString exit;         // Cmd_exit
    QString dialogTitle;  // title of the open dialog Cmd_select shows
    QString filter;       // its filter ("(ACCESS文件)*.dll|*.dll")
    QString placeholder = {};  // shown in the empty path box
    StartFolder startFolder = StartFolder::Data;  // where the open dialog starts when the box names no folder
};

class AccountSetFileDialog : public CopyDialog
{
    Q_OBJECT
public:
    // What Enter does in the path box: nothing (the dialog's buttons take it when focused), or
    // the same as 确定.
    enum class EnterInPath { Ignored, Confirms };

    // Asks for the file with the open dialog, starting where the path in the box lies, and puts
    // the chosen path into Txt_path; a cancelled dialog leaves the box as it is.
    void chooseFile();
    // 确定: the dialog's own command on the file in the box.
    virtual void confirm() = 0;

protected:
    AccountSetFileDialog(const char *objectName, const AccountSetFileTexts &texts, EnterInPath enter,
                         QWidget *parent = nullptr);

    // The file the path box names (blanks removed, relative paths from the program folder);
    // empty when the box is.
    QString chosenPath() const;
    void setPathText(const QString &text);

private:
    QString m_dialogTitle;
    QString m_filter;
    StartFolder m_startFolder = StartFolder::Data;
    QLabel *Label1 = nullptr;
    QPushButton *Cmd_select = nullptr;
    QLineEdit *Txt_path = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_exit = nullptr;
};

}  // namespace kv
