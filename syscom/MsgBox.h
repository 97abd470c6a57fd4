#pragma once
// The one message box of the program and the library. Every message goes through MsgBox(), so
// tests can replace the dialog with a script that records each text and gives each answer.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vl {

enum class MsgIcon { None, Information, Exclamation, Question, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MsgRequest {
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString title;  // already resolved: the default title is the program's name
};

// The title of boxes that show none (an empty title is not the default title).
inline const QString kNoTitle = QStringLiteral("");

// Shows a modal message box and returns the answer. A null title gives the program's name
// (QCoreApplication::applicationName()); an empty, non-null title stays empty.
VLSYSCOM_EXPORT MsgAnswer MsgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                                 MsgIcon icon = MsgIcon::None, const QString &title = QString());

using MsgBoxHandler = std::function<MsgAnswer(const MsgRequest &)>;
// Replaces the dialog (tests). An empty handler restores the real dialog.
VLSYSCOM_EXPORT void setMsgBoxHandler(MsgBoxHandler handler);

// Open and save dialogs. `filter` is written "description|pattern|description|pattern".
struct FileDialogRequest {
    enum Mode { Open, Save } mode = Open;
    QString title;
    QString filter;
    QString fileName;  // where the dialog starts: a folder, or a folder + the name it offers
};
// The chosen path, or nothing when the user cancelled.
VLSYSCOM_EXPORT std::optional<QString> FileDialog(const FileDialogRequest &request);

using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest &)>;
VLSYSCOM_EXPORT void setFileDialogHandler(FileDialogHandler handler);

// "(ACCESS文件)*.dll|*.dll" -> "(ACCESS文件)*.dll (*.dll)"
VLSYSCOM_EXPORT QString toQtFilter(const QString &pipeFilter);

}  // namespace vl
