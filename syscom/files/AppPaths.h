#pragma once
// Where the program and the user's settings live.
//   program folder: the executable's folder, or $KELVANTO_HOME when set;
//   configuration folder: ~/.config/Kelvanto, or $KELVANTO_CONFIG when set.
// Tests point both at temporary folders with the setters.
#include "syscom/VlSysComExport.h"

#include <QString>

namespace vl {

VLSYSCOM_EXPORT QString ProgramFolder();
VLSYSCOM_EXPORT QString ConfigFolder();
// `relative` joined to the program folder ("data/ZtDefault.ini").
VLSYSCOM_EXPORT QString ProgramPath(const QString &relative);
VLSYSCOM_EXPORT QString ConfigPath(const QString &relative);
// A path as the user typed or stored it, made absolute: a relative path is taken from the program
// folder, never from the current directory, and tidied ("./", "..", doubled '/'); "~" and "~/…"
// stand for the home folder; an absolute path is used as it is. Empty stays empty.
VLSYSCOM_EXPORT QString AbsoluteProgramPath(const QString &path);

// An empty value goes back to the environment / default.
VLSYSCOM_EXPORT void setProgramFolder(const QString &folder);
VLSYSCOM_EXPORT void setConfigFolder(const QString &folder);

}  // namespace vl
