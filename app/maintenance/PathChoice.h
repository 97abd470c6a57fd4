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

// The folder a file dialog for `box` opens in: the path in the box (PathInBox) when it is a
// folder, else the folder it lies in, when that exists; otherwise the program's data folder.
QString DialogStartFolder(const QLineEdit *box);

// Shows the file dialog of `request` in DialogStartFolder(box) and puts the chosen path into
// `box`; a cancelled dialog leaves the box as it is. A save request's fileName is the suggested
// name, offered in that folder.
void ChooseFileInto(QLineEdit *box, vl::FileDialogRequest request);

}  // namespace kv
