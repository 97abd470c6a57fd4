#pragma once
// The one message box of the program and the library. Every message goes through MsgBox(), so
// tests can replace the dialog with a script that records each text and gives each answer.
//
// A program without a widget application (a console program with a QCoreApplication, or none
// at all) gets no boxes and no file dialogs: the library's calls report through their results
// (LastError() and the like), and each message goes to the console handler when the program
// set one.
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
// (QCoreApplication::applicationName()); an empty, non-null title stays empty. The box's
// buttons read 确定, 取消, 是, 否 whatever translation the program loaded.
VLSYSCOM_EXPORT MsgAnswer MsgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                                 MsgIcon icon = MsgIcon::None, const QString &title = QString());

using MsgBoxHandler = std::function<MsgAnswer(const MsgRequest &)>;
// Replaces the dialog (tests). An empty handler restores the real dialog.
VLSYSCOM_EXPORT void setMsgBoxHandler(MsgBoxHandler handler);

// True when the library may open windows: the program runs a QApplication (on its thread).
VLSYSCOM_EXPORT bool CanShowWindows();

// Where the messages of a program without windows go (see above): each message is passed to
// `handler`, whose answer the call returns. Without a handler a message is dropped and the
// answer is the one that changes nothing (Ok for a plain message, otherwise Cancel or No).
VLSYSCOM_EXPORT void setConsoleMessageHandler(MsgBoxHandler handler);

// Open and save dialogs. `filter` is written "description|pattern|description|pattern".
struct FileDialogRequest {
    enum Mode { Open, Save } mode = Open;
    QString title;
    QString filter;
    QString fileName;  // where the dialog starts: a folder, or a folder + the name it offers
};
// The chosen path, or nothing when the user cancelled (always nothing without windows).
VLSYSCOM_EXPORT std::optional<QString> FileDialog(const FileDialogRequest &request);

using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest &)>;
VLSYSCOM_EXPORT void setFileDialogHandler(FileDialogHandler handler);

// "(ACCESS文件)*.dll|*.dll" -> "(ACCESS文件)*.dll (*.dll)"
VLSYSCOM_EXPORT QString toQtFilter(const QString &pipeFilter);

}  // namespace vl
