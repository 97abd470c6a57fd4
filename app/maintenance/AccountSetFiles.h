#pragma once
// The file work behind backup, restore and clearing: which file is copied where, the copies
// themselves and the emptying of the business tables. No widgets here; the dialogs call these.
#include "app/data/Store.h"

#include "syscom/sqlcipher/AccountSetCopy.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// Pages copied so far and pages in all, reported while a copy runs.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

class AccountSetFiles
{
public:
    // "帐本2024年01月05日备份": the name the save dialog suggests for a backup made on `day`.
    static QString suggestedBackupName(const QDate &day);

    // The file a backup copies: the default account set, as start-up finds it (AccountSetPath).
    static QString backupSource();

    // The automatic backup made before clearing at `when`, in the program folder:
    // 客户管理数据备份_bak + date (yyyy-M-d) + time (hhmmss) + .dll. The date is written with
    // hyphens whatever the locale, so it never holds a character a file name cannot.
    static QString automaticBackupPath(const QDateTime &when);

    // Copies the account set `source` to `target` (replacing an existing file) and proves the
    // copy whole (vl::CopyAccountSet). Refuses a target that is the source file itself under
    // whatever spelling. On failure `errText` describes why, `failure` tells whether the source
    // is damaged, and the target is as it was. A server account set is written into the same
    // kind of file (ServerBackup.h).
    static bool backup(const QString &source, const QString &target, QString &errText, const CopyProgress &progress = {},
                       vl::CopyFailure *failure = nullptr);

    // Replaces the account set `target` by a copy of the backup `source` proved whole (it opens
    // with the key, holds ACustom and cssz, and every page and index checks out). On failure the
    // target is as it was. A server account set's rows are replaced in one transaction
    // (ServerBackup.h).
    static bool restore(const QString &source, const QString &target, QString &errText, const CopyProgress &progress = {},
                        vl::CopyFailure *failure = nullptr);

    // The tables clearing empties, in the order it empties them.
    static const QStringList &businessTables();

    // Empties the business tables of the account set open on `cn` in one transaction: either all
    // of them are emptied or, on failure, none (Failed, cn.errorText() says why). Lookup lists,
    // the user, the navigation tables, reminder types and the record-number counters are kept.
    static Outcome clearBusinessTables(vl::DbConnection &cn);
};

}  // namespace kv
