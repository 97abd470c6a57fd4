#include "app/main/SystemInfo.h"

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
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name, searchPaths);
}

}  // namespace

SystemInfoTool FindSystemInfoTool(const QStringList &searchPaths)
{
    const QString configured = qEnvironmentVariable(kSysInfoVariable).trimmed();
    if (!configured.isEmpty()) {
        const QString program = findExecutable(configured, searchPaths);
        if (!program.isEmpty())
            return {program, {}};
    }
    for (const SystemInfoTool &tool : KnownSystemInfoTools()) {
        const QString program = findExecutable(tool.program, searchPaths);
        if (!program.isEmpty())
            return {program, tool.arguments};
    }
    return {};
}

bool StartSystemInfoTool(const SystemInfoTool &tool)
{
    return tool.isValid() && QProcess::startDetached(tool.program, tool.arguments);
}

}  // namespace kv
