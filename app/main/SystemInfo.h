#pragma once
// Finding and starting a system-information tool: the program named by KELVANTO_SYSINFO, else
// the first known tool installed on the search path.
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

// Looks the tool up. `searchPaths` empty: the PATH of the environment.
SystemInfoTool FindSystemInfoTool(const QStringList &searchPaths = {});

// Starts `tool` detached from the program. False when it could not be started.
bool StartSystemInfoTool(const SystemInfoTool &tool);

}  // namespace kv
