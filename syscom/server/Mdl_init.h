#pragma once
// The connection manager's module: the library's current path, the connection-parameter file
// "data/configCnn.ini" under it (an information file holding server|database|user|password),
// and the key handling of the parameter dialogs.
#include "syscom/VlSysComExport.h"

#include <QString>

class QLineEdit;

namespace vl {

// The client program's folder, shared by every Cls_init of the library.
VLSYSCOM_EXPORT QString ExeCurrentPath();
VLSYSCOM_EXPORT void setExeCurrentPath(const QString &path);
// The parameter file under the current path.
VLSYSCOM_EXPORT QString ConnConfigPath();

// Reads the four parameters. Returns false, leaving all four untouched, when the file is
// missing or does not hold four fields (then with a message).
VLSYSCOM_EXPORT bool ReadConnConfig(QString &server, QString &database, QString &user, QString &password);
// Writes the four parameters, creating the data folder as needed. Returns false, and leaves the
// file as it was, when a value cannot be stored (a message says why).
VLSYSCOM_EXPORT bool WriteConnConfig(const QString &server, const QString &database, const QString &user,
                                     const QString &password);

// The parameter boxes' keys: an apostrophe is refused with a warning, Enter moves to the next
// control, and the caret goes to the end of the text when the box gets the focus.
VLSYSCOM_EXPORT void installConnParamKeys(QLineEdit *edit);

}  // namespace vl
