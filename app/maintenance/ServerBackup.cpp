/*
 * Server backup goes straight through TransferAccountSet into the target file. Server restore
 * first makes a checked copy of the backup in a temporary folder, requiring the customer and
 * settings tables. It then transfers that copy into the server, and the temporary folder is
 * removed when the function returns.
 */
#include "app/maintenance/ServerBackup.h"

#include "app/data/AccountSet.h"
#include "app/data/AccountSetTransfer.h"
#include "app/maintenance/CopyFolders.h"

#include <QTemporaryDir>

namespace kv {

namespace {

// Progress of a task in two halves as one: the first half's work, then the second's.
CopyProgress half(const CopyProgress &progress, int which)
{
    if (!progress)
        return {};
    return [progress, which](qint64 done, qint64 total) {
        // For example, with which 1, done 250 and total 1000, part is 250 and the report is 1250
        // of 2000. A zero total counts the half as complete.
        const qint64 part = total > 0 ? done * 1000 / total : 1000;
        progress(which * 1000 + part, 2000);
    };
}

}  // namespace

bool BackupServerAccountSet(const QString &uri, const QString &target, QString &errText, const CopyProgress &progress)
{
    // A copy killed half-way leaves its temporary file there: start-up looks for it.
    RememberCopyFolder(target);
    TransferOptions options;
    options.replace = true;
    options.progress = progress;
    return TransferAccountSet(uri, target, options, errText) == TransferResult::Done;
}

bool RestoreServerAccountSet(const QString &source, const QString &uri, QString &errText, const CopyProgress &progress,
                             vl::CopyFailure *failure)
{
    QTemporaryDir aside;
    if (!aside.isValid()) {
        errText = QStringLiteral("无法建立临时文件夹：") + aside.errorString();
        return false;
    }
    const QString checked = aside.filePath(QStringLiteral("restore.dll"));
    vl::AccountSetCopyOptions check;
    check.requiredTables = {QStringLiteral("ACustom"), QStringLiteral("cssz")};
    check.progress = half(progress, 0);
    if (!vl::CopyAccountSet(source, checked, DbPassword, errText, check, failure))
        return false;
    TransferOptions options;
    options.replace = true;
    options.progress = half(progress, 1);
    return TransferAccountSet(checked, uri, options, errText) == TransferResult::Done;
}

}  // namespace kv
