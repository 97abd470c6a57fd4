/*
 * Does the file work behind backup, restore and clearing. backup and restore first check whether
 * the account-set side is a server address and hand server cases to ServerBackup. For files they
 * refuse a copy onto the same file, then use vl::CopyAccountSet with the account-set password.
 * restore also requires the ACustom and cssz tables. clearBusinessTables deletes every row of the
 * listed business tables inside one transaction, and the name helpers build backup names from a
 * date.
 */
#include "app/maintenance/AccountSetFiles.h"

#include "app/data/AccountSet.h"
#include "app/maintenance/CopyFolders.h"
#include "app/maintenance/ServerBackup.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QSqlQuery>

namespace kv {

QString AccountSetFiles::suggestedBackupName(const QDate &day)
{
    const QLatin1Char zero('0');
    // Every part is zero-padded, so a year such as 987 is written 0987.
    return QStringLiteral("帐本%1年%2月%3日备份")
        .arg(day.year(), 4, 10, zero)
        .arg(day.month(), 2, 10, zero)
        .arg(day.day(), 2, 10, zero);
}

QString AccountSetFiles::backupSource() { return AccountSetPath(DefaultPath); }

QString AccountSetFiles::automaticBackupPath(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The date is not padded but the time is, and the two run together. For example, 2024-01-05
    // 09:03:07 gives 客户管理数据备份_bak2024-1-5090307.dll.
    const QString date = QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
    const QString time = QStringLiteral("%1%2%3")
                             .arg(t.hour(), 2, 10, QLatin1Char('0'))
                             .arg(t.minute(), 2, 10, QLatin1Char('0'))
                             .arg(t.second(), 2, 10, QLatin1Char('0'));
    return vl::ProgramPath(QStringLiteral("客户管理数据备份_bak") + date + time + QStringLiteral(".dll"));
}

bool AccountSetFiles::backup(const QString &source, const QString &target, QString &errText, const CopyProgress &progress,
                             vl::CopyFailure *failure)
{
    // Tested before the same-file check, since a server address is no file to compare.
    if (vl::IsServerUri(source))
        return BackupServerAccountSet(source, target, errText, progress);
    if (vl::IsSameFile(source, target)) {
        errText = QStringLiteral("备份文件就是正在使用的帐套本身，请另选一个文件名。");
        return false;
    }
    // A copy killed half-way leaves its temporary file there: start-up looks for it.
    RememberCopyFolder(target);
    vl::AccountSetCopyOptions options;
    options.progress = progress;
    // The same account-set password serves both source and target.
    return vl::CopyAccountSet(source, target, DbPassword, errText, options, failure);
}

bool AccountSetFiles::restore(const QString &source, const QString &target, QString &errText, const CopyProgress &progress,
                              vl::CopyFailure *failure)
{
    // restore goes by the target and backup by the source, because in each case that is the side
    // which can be the account set in use.
    if (vl::IsServerUri(target))
        return RestoreServerAccountSet(source, target, errText, progress, failure);
    if (vl::IsSameFile(source, target)) {
        errText = QStringLiteral("备份帐套与当前正在使用的帐套为同一个帐套。");
        return false;
    }
    vl::AccountSetCopyOptions options;
    // A backup lacking either table is refused.
    options.requiredTables = {QStringLiteral("ACustom"), QStringLiteral("cssz")};
    options.progress = progress;
    return vl::CopyAccountSet(source, target, DbPassword, errText, options, failure);
}

const QStringList &AccountSetFiles::businessTables()
{
    static const QStringList tables{QStringLiteral("ACustomAndClass"), QStringLiteral("ACustom"),
                                    QStringLiteral("ACustomOperation"), QStringLiteral("prompt"),
                                    QStringLiteral("CustomLb")};
    return tables;
}

Outcome AccountSetFiles::clearBusinessTables(vl::DbConnection &cn)
{
    // A closed connection fails at once, without starting a transaction.
    if (!cn.isOpen())
        return Outcome::Failed;
    vl::Transaction tx(cn);
    if (!tx.isActive())
        return Outcome::Failed;
    for (const QString &table : businessTables()) {
        // Table names are fixed here, never user text.
        if (!cn.exec(QStringLiteral("delete from ") + table).isActive())
            return Outcome::Failed;  // the transaction rolls back
    }
    // A failed commit is reported as Failed as well.
    return tx.commit() ? Outcome::Done : Outcome::Failed;
}

}  // namespace kv
