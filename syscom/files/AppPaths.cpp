/*
 * Resolves the program and configuration folders and builds paths under them. Each folder comes
 * from a test override first, then an environment variable, then a platform default. The overrides
 * are function-local statics set by the setters, which store them already absolute and tidied.
 */
#include "syscom/files/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace vl {
namespace {

QString &programOverride()
{
    static QString folder;
    return folder;
}

QString &configOverride()
{
    static QString folder;
    return folder;
}

// A relative folder is taken from the current directory at the time of the call, e.g. "tmp/../cfg"
// in /home/u becomes /home/u/cfg.
QString cleanFolder(const QString &folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

}  // namespace

QString ProgramFolder()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString env = qEnvironmentVariable("KELVANTO_HOME");
    if (!env.isEmpty())
        return cleanFolder(env);
    return QCoreApplication::applicationDirPath();
}

QString ConfigFolder()
{
    if (!configOverride().isEmpty())
        return configOverride();
    const QString env = qEnvironmentVariable("KELVANTO_CONFIG");
    if (!env.isEmpty())
        return cleanFolder(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/Kelvanto");
}

QString ProgramPath(const QString &relative) { return ProgramFolder() + QLatin1Char('/') + relative; }
QString ConfigPath(const QString &relative) { return ConfigFolder() + QLatin1Char('/') + relative; }

QString AbsoluteProgramPath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // "~" alone leaves mid(1) empty and gives the home folder itself; "~user" does not match and
    // is resolved as a relative path.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + path.mid(1));
    return QDir::cleanPath(ProgramFolder() + QLatin1Char('/') + path);
}

void setProgramFolder(const QString &folder) { programOverride() = folder.isEmpty() ? QString() : cleanFolder(folder); }
void setConfigFolder(const QString &folder) { configOverride() = folder.isEmpty() ? QString() : cleanFolder(folder); }

}  // namespace vl
