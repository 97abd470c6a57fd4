#pragma once
// Finding and starting a system-information tool: the program named by KELVANTO_SYSINFO, else
// the tool registered in the library's registry store, else the first known tool installed on
// the search path.
#include <QString>
#include <QStringList>

namespace kv {

// The environment variable that names the system-information program (a path, or a name
// looked up on the search path).
inline constexpr char kSysInfoVariable[] = "KELVANTO_SYSINFO";

struct SystemInfoTool {
    QString program;  // absolute path; empty when no tool is available
    QStringList arguments;
    bool isValid() const { return !program.isEmpty(); }
};

// The tools tried in order when the environment names none: program name and its arguments.
QList<SystemInfoTool> KnownSystemInfoTools();

// The tool registered in the library's registry store (local machine): the value PATH of
// "SOFTWARE\Microsoft\Shared Tools\MSINFO", else MSINFO32 in the folder that the value MSINFO of
// "SOFTWARE\Microsoft\Shared Tools Location" names. Invalid when neither names a program.
SystemInfoTool RegisteredSystemInfoTool(const QStringList &searchPaths = {});

// Looks the tool up: the program named by KELVANTO_SYSINFO, the registered tool, then the known
// tools. `searchPaths` empty: the PATH of the environment.
SystemInfoTool FindSystemInfoTool(const QStringList &searchPaths = {});

// Starts `tool` detached from the program. False when it could not be started.
bool StartSystemInfoTool(const SystemInfoTool &tool);

}  // namespace kv
