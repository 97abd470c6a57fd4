#include "app/maintenance/CopyFolders.h"

#include "app/data/AccountSet.h"
#include "app/data/Settings.h"
#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

const QString kApplication = QStringLiteral("copyFolders");
const QString kSection = QStringLiteral("Backup");
const QString kKey = QStringLiteral("Folders");
// The most recent folders kept; older ones drop out.
constexpr qsizetype kKeep = 20;

QStringList rememberedFolders()
{
    return GetSetting(kApplication, kSection, kKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

void RememberCopyFolder(const QString &target)
{
    if (target.isEmpty())
        return;
    const QString folder = QDir::cleanPath(QFileInfo(target).absolutePath());
    QStringList folders = rememberedFolders();
    if (!folders.isEmpty() && folders.first() == folder)
        return;  // already the latest: the settings file is not rewritten
    folders.removeAll(folder);
    folders.prepend(folder);
    SaveSetting(kApplication, kSection, kKey, folders.mid(0, kKeep).join(QLatin1Char('\n')));
}

QStringList CopyFolders()
{
    QStringList candidates;
    if (!DataPath.isEmpty() && !vl::IsServerUri(DataPath))  // a server account set has no folder here
        candidates << QFileInfo(DataPath).absolutePath();
    candidates << vl::ProgramFolder() << rememberedFolders();
    QStringList folders;
    QStringList seen;  // by canonical path: a folder reached by two spellings is swept once
    for (const QString &candidate : candidates) {
        const QString canonical = QFileInfo(candidate).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(canonical).isDir() || seen.contains(canonical))
            continue;
        seen << canonical;
        folders << QDir::cleanPath(candidate);
    }
    return folders;
}

int RemoveStaleCopiesEverywhere()
{
    int removed = 0;
    for (const QString &folder : CopyFolders())
        removed += vl::RemoveStaleCopies(folder);
    return removed;
}

}  // namespace kv
