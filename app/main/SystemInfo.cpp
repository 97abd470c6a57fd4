/*
 * Locates a system-information program by trying sources in a fixed order: the environment
 * variable, then two registry values, then a built-in list of tool names. The first candidate that
 * resolves to an executable file is returned. Every candidate goes through findExecutable, so a
 * name containing a slash is checked as a path and a bare name is looked up on the search paths.
 * StartSystemInfoTool launches the resulting program and arguments detached.
 */
#include "app/main/SystemInfo.h"

#include "syscom/registry/RegistryStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kv {

QList<SystemInfoTool> KnownSystemInfoTools()
{
    // System profilers first, then the desktops' own "about this computer" pages, then the
    // hardware lister and finally the GNOME monitor (its resources page).
    return {
        {QStringLiteral("hardinfo2"), {}},
        {QStringLiteral("hardinfo"), {}},
        {QStringLiteral("kinfocenter"), {}},
        {QStringLiteral("gnome-control-center"), {QStringLiteral("info-overview")}},
        {QStringLiteral("xfce4-about"), {}},
        {QStringLiteral("lshw-gtk"), {}},
        {QStringLiteral("gnome-system-monitor"), {}},
    };
}

namespace {

QString findExecutable(const QString &name, const QStringList &searchPaths)
{
    // A slash marks a path, which must be an existing executable file and is returned as absolute,
    // never searched for; a relative path resolves against the working directory.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name, searchPaths);
}

// A text value of the local-machine registry store, or "" when it is missing.
QString machineValue(const QString &key, const QString &name)
{
    vl::RegValue value;
    // Any outcome other than Ok, including a read error, gives an empty string.
    return vl::RegistryStore(G_HKEY_LOCAL_MACHINE).value(key, name, &value) == vl::RegistryStore::Ok ? value.asText()
                                                                                                    : QString();
}

}  // namespace

SystemInfoTool RegisteredSystemInfoTool(const QStringList &searchPaths)
{
    // The tool's own entry names the program; the shared-tools location names its folder.
    const QString registered = machineValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                            QStringLiteral("PATH")).trimmed();
    if (!registered.isEmpty()) {
        const QString program = findExecutable(registered, searchPaths);
        if (!program.isEmpty())
            return {program, {}};
    }
    const QString folder = machineValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                        QStringLiteral("MSINFO")).trimmed();
    if (!folder.isEmpty()) {
        // The folder and file name are joined with a slash, so the result always goes through the
        // path branch of findExecutable.
        const QString program = findExecutable(folder + QStringLiteral("/MSINFO32"), searchPaths);
        if (!program.isEmpty())
            return {program, {}};
    }
    return {};
}

SystemInfoTool FindSystemInfoTool(const QStringList &searchPaths)
{
    const QString configured = qEnvironmentVariable(kSysInfoVariable).trimmed();
    // A configured name that resolves to nothing is not an error: the search goes on to the
    // registry and then the known tools.
    if (!configured.isEmpty()) {
        const QString program = findExecutable(configured, searchPaths);
        if (!program.isEmpty())
            return {program, {}};
    }
    if (const SystemInfoTool registered = RegisteredSystemInfoTool(searchPaths); registered.isValid())
        return registered;
    for (const SystemInfoTool &tool : KnownSystemInfoTools()) {
        const QString program = findExecutable(tool.program, searchPaths);
        if (!program.isEmpty())
            return {program, tool.arguments};
    }
    return {};
}

bool StartSystemInfoTool(const SystemInfoTool &tool)
{
    // An invalid tool returns false without trying to start anything.
    return tool.isValid() && QProcess::startDetached(tool.program, tool.arguments);
}

}  // namespace kv
