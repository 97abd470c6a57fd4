#pragma once
// The path box of the dialogs that name one account-set file (default account set, restore,
// backup): the file it names and the file dialog that fills it.
//
// Usage:
//   connect(Cmd_select, &QPushButton::clicked, this, [this] { kv::ChooseFileInto(Txt_path, request); });
#include "syscom/MsgBox.h"

class QLineEdit;

namespace kv {

// The file the path typed in `box` names: blanks around it removed, a relative path taken from the
// program folder (never the current directory). Empty when the box is.
QString PathInBox(const QLineEdit *box);

// Where a file dialog opens when its box names no folder that exists.
enum class StartFolder {
    Data,     // the program's data folder (account sets)
    Backups,  // the folder of the last backup made or restored from, else the user's documents
};

// The folder a file dialog for `box` opens in: the path in the box (PathInBox) when it is a
// folder, else the folder it lies in, when that exists; otherwise `fallback`'s folder.
QString DialogStartFolder(const QLineEdit *box, StartFolder fallback = StartFolder::Data);

// Shows the file dialog of `request` in DialogStartFolder(box, fallback) and puts the chosen path
// into `box`; a cancelled dialog leaves the box as it is. A save request's fileName is the
// suggested name, offered in that folder.
void ChooseFileInto(QLineEdit *box, vl::FileDialogRequest request, StartFolder fallback = StartFolder::Data);

// Backups are kept out of the program's own (hidden) folder: the dialogs for them start where
// the user last put or took one, else in the documents folder (else the home folder).
QString BackupFolder();
// Remembers the folder of `file` as the last backup folder.
void RememberBackupFolder(const QString &file);

}  // namespace kv
