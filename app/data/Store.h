#pragma once
// The one shape of a store (a class that reads and writes some tables of the account set) and the
// one result its calls give.
//
// A store works on a connection its caller opened and keeps no connection of its own, so several
// stores can share one connection and join the caller's transaction:
//   auto cn = kv::OpenClientConnection();
//   kv::CustomerStore customers(cn);
//   switch (customers.update(id, record, categories)) {
//   case kv::Outcome::Done: ...
//   case kv::Outcome::Gone: ...                               // the form words what the user reads
//   case kv::Outcome::Failed: report(customers.errorText());  // the engine's description
//   }
// A connection that did not open makes the first call fail with its reason, like any other
// failure. A store words nothing for the user: the sentences are the forms' own.
#include <QString>

namespace vl {
class DbConnection;
}

namespace kv {

enum class Outcome {
    Done,       // the call did what it was asked (a read: the rows are in the out-parameter)
    Gone,       // the row the call names does not exist (any more): nothing written
    Dangling,   // a row the new data would refer to (a parent, a customer) does not exist: nothing written
    Duplicate,  // another row already holds the name or code: nothing written
    InUse,      // other rows still need the row: nothing removed
    Refused,    // a value to check against the stored one (a password) does not match: nothing written
    Changed,    // another user saved the row since the caller read it: nothing written
    Failed,     // the engine refused: errorText() tells why
};

class Store
{
public:
    explicit Store(vl::DbConnection &connection) : m_cn(connection) {}

    // The engine's description of the last Failed outcome.
    QString errorText() const { return m_error; }

protected:
    // Failed, keeping the connection's description of the statement that failed.
    Outcome fail();
    // Failed with `engineText` (a query's own error).
    Outcome fail(const QString &engineText);
    // After a save that changed no row of `table`: Gone when row `id` no longer exists, else
    // Changed (another user saved it since it was read), Failed when that cannot be read.
    Outcome goneOrChanged(const QString &table, const QString &key, qint64 id);

    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
