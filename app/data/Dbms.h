#pragma once
// The data routines every form shares: connections to the account set in use, record numbers
// from the counter table, rights, and the rows behind a drop-down list. Widget-free: the filling
// of a combo box itself is in app/lookup/LookupCombos.h.
#include "app/data/Store.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv {

// A connection to the account set in use (DataPath). Check isOpen(); errorText() tells why not.
// The caller uses it and lets it go, as always; the connection itself stays open for the next
// handler of the thread (vl::Reuse::Warm), so the data it read stays decrypted in its cache.
vl::DbConnection OpenClientConnection();

// The next number of `counter` ('CustomLb', 'ACustomOperation', 'prompt'; names compared
// without regard to case) on `cn`: inside the caller's transaction when one is open (so the
// number and the rows that use it are committed together), else in a transaction of its own.
// The counter row is created at 0 when missing, so its first number is 1. The increment and the
// read-back run in one write transaction, so a second program instance cannot hand out the same
// number. Nothing on failure, with cn.errorText() telling why: the caller reports it and inserts
// nothing.
std::optional<qint64> GetNewId(vl::DbConnection &cn, const QString &counter);

// Every user has full rights (level 2).
inline int GetRight(const QString &functionKey)
{
    Q_UNUSED(functionKey);
    return 2;
}

// One choice of a drop-down list: the text shown and the number behind it.
struct Choice {
    QString text;
    int value = 0;
};

// The choices `sql` reads on `cn`: text = `textField`, value = `valueField` as an integer, in the
// order of the rows. Failed, with cn.errorText() telling why, when the query fails.
Outcome ReadChoices(vl::DbConnection &cn, const QString &sql, const QString &valueField, const QString &textField,
                    QList<Choice> &out);

}  // namespace kv
