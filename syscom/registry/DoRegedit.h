#pragma once
// Registry utilities for client programs: creating and deleting keys, setting and reading a
// key's default text value, and registering a program to start with the desktop session.
// The registry is the library's own key store (RegistryStore); start-up entries are mirrored as
// XDG autostart entries so that the desktop really starts the program at log-in.
#include "syscom/registry/RegistryStore.h"
#include "syscom/VlSysComExport.h"

#include <QString>

class VLSYSCOM_EXPORT DoRegedit
{
public:
    bool CreateRegKEY(GET_hkey FirstKEY, const QString &lpSubKey);
    // Sets the default value of `lpSubKey` (created when missing).
    bool SetRegKeyValue(GET_hkey FirstKEY, const QString &lpSubKey, const QString &KEY_value);
    // The default value of `lpSubKey` up to its first zero character; "" when the key or its
    // default value is missing, or the value does not fit the 256-character buffer.
    QString GetRegKeyValue(GET_hkey FirstKEY, const QString &lpSubKey);
    bool DeleteRegKey(GET_hkey FirstKEY, const QString &lpSubKey);
    // Adds (`SetOrNot` true) or removes the start-up entry "Reg_" + the file name of `File`,
    // whose data is `File`. Failures of the store or the autostart folder have no effect.
    void SetAutoRun(const QString &File, bool SetOrNot = true);

    // The key of the start-up entries, under the local-machine root.
    static QString RunKey();
    // "Reg_" + the part of `File` after its last "/" or "\".
    static QString RunValueName(const QString &File);
    // The autostart entry that mirrors the start-up entry of `File`:
    // <XDG configuration folder>/autostart/VlSysCom-Reg_<file name>.desktop.
    static QString AutostartEntryPath(const QString &File);
};
