/*
 * Helpers for the path boxes. PathInBox turns the box text into an absolute path.
 * DialogStartFolder derives a folder from that path or from a fallback, and ChooseFileInto
 * combines both with the file dialog. The last backup folder is kept in the settings.
 */
#include "app/maintenance/PathChoice.h"

#include "app/data/Settings.h"
#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace kv {

namespace {
const QString kBackupSettings = QStringLiteral("vorlandCustom");
const QString kBackupSection = QStringLiteral("Backup");
const QString kLastFolderKey = QStringLiteral("LastFolder");
}  // namespace

QString PathInBox(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    // A server account set's address is no file: it stays as typed.
    return vl::IsServerUri(text) ? text : vl::AbsoluteProgramPath(text);
}

QString BackupFolder()
{
    const QString last = GetSetting(kBackupSettings, kBackupSection, kLastFolderKey);
    // A remembered folder that has since been removed is ignored.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QDir::cleanPath(last);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? QDir::cleanPath(documents) : QDir::homePath();
}

void RememberBackupFolder(const QString &file)
{
    // Stores the absolute folder without checking it; BackupFolder checks it when it is read.
    SaveSetting(kBackupSettings, kBackupSection, kLastFolderKey, QFileInfo(file).absolutePath());
}

QString DialogStartFolder(const QLineEdit *box, StartFolder fallback)
{
    const QString path = PathInBox(box);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // For example, a box naming an existing folder returns that folder. A box naming
        // "old/a.dll" with an existing old folder returns <program folder>/old.
        if (info.isDir())
            return QDir::cleanPath(path);
        if (info.dir().exists())
            return QDir::cleanPath(info.absolutePath());
    }
    if (fallback == StartFolder::Backups)
        return BackupFolder();
    const QString data = vl::ProgramPath(QStringLiteral("data"));
    return QFileInfo(data).isDir() ? data : vl::ProgramFolder();
}

void ChooseFileInto(QLineEdit *box, vl::FileDialogRequest request, StartFolder fallback)
{
    const QString folder = DialogStartFolder(box, fallback);
    // For example, a save request with fileName "b.dll" and folder /home/u/Documents becomes
    // "/home/u/Documents/b.dll". Other requests get the folder alone.
    request.fileName = request.mode == vl::FileDialogRequest::Save && !request.fileName.isEmpty()
                           ? folder + QLatin1Char('/') + request.fileName
                           : folder;
    // A cancelled dialog returns nothing, so the box keeps its text.
    if (const auto path = vl::FileDialog(request))
        box->setText(*path);
}

}  // namespace kv
