#pragma once
// The data routines every form shares: connections to the account set in use, record numbers
// from the counter table, rights, and the rows behind a drop-down list. Widget-free: the filling
// of a combo box itself is in app/lookup/LookupCombos.h.
#include "syscom/sqlcipher/DbConnection.h"

#include <QList>
#include <optional>
#include <QSqlQuery>
#include <QVariant>
#include <QString>

namespace kv {

// A connection to the account set in use (DataPath). Check isOpen(); errorText() tells why not.
// The caller uses it and lets it go, as always; the connection itself stays open for the next
// handler of the thread (vl::Reuse::Warm), so the data it read stays decrypted in its cache.
vl::DbConnection OpenClientConnection();
// The same connection; kept as a name of its own for the callers that use it.
inline vl::DbConnection OpenConnection() { return OpenClientConnection(); }

// The next number of `counter` ('CustomLb', 'ACustomOperation', 'prompt'; names compared
// without regard to case). The counter row is created at 0 when missing, so its first number
// is 1. The increment and the read-back run in one write transaction, so a second program
// instance cannot hand out the same number. On failure returns an empty string and sets
// `errText`: the caller must report it and insert nothing.
QString GetNewId(const QString &counter, QString &errText);
// The same on a connection of the caller's: inside the caller's transaction when one is open
// (so the number and the rows that use it are committed together), else in its own.
QString GetNewId(vl::DbConnection &cn, const QString &counter, QString &errText);

// Every user has full rights (level 2).
inline int GetRight(const QString &functionKey)
{
    Q_UNUSED(functionKey);
    return 2;
}

// The connection one call of a store works on: the caller's, when the store was made on one (to
// run inside the caller's transaction), else a fresh connection to the account set in use for the
// length of the call. A connection that did not open makes the call's first statement fail with
// the reason, so the store reports it through its errorText() like any other failure.
//
// Usage in a store method:
//   CallConnection cn(m_given);          // m_given: the caller's connection or nullptr
//   QSqlQuery q = cn->exec(...);
class CallConnection
{
public:
    explicit CallConnection(vl::DbConnection *given) : m_given(given)
    {
        if (!given)
            m_own.emplace();
    }
    vl::DbConnection &operator*() { return m_own ? m_own->cn : *m_given; }
    vl::DbConnection *operator->() { return &**this; }

private:
    struct Own {
        vl::DbConnection cn = OpenClientConnection();
    };
    vl::DbConnection *m_given;
    std::optional<Own> m_own;
};

// cn.exec for a list of values made at run time (the column lists of TableColumns.h): prepares
// `sql`, binds `values` in order and runs it. On failure cn.errorText() tells why and the query
// is inactive.
QSqlQuery ExecValues(vl::DbConnection &cn, const QString &sql, const QVariantList &values);

// One choice of a drop-down list: the text shown and the number behind it.
struct Choice {
    QString text;
    int value = 0;
};

// The choices `sql` reads on `cn`: text = `textField`, value = `valueField` as an integer, in the
// order of the rows. False with `errText` set when the query fails.
bool ReadChoices(vl::DbConnection &cn, const QString &sql, const QString &valueField, const QString &textField,
                 QList<Choice> &out, QString &errText);

}  // namespace kv
