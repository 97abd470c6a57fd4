#pragma once
// The one way to open an account set: an encrypted file, or a PostgreSQL server named by a URI
// (postgresql://user@host:port/db, see ServerAccountSet.h). Every handler opens, uses and closes its own
// connection; a connection asked for as Reuse::Warm is, when the handler is done, kept open for
// the next handler of the same thread, so the pages it decrypted stay cached between actions.
// A kept connection is used again only while the file it has open is still the one at its path
// (SQLite compares the inode it opened with the path's) and that file is as it was left (same
// device, inode, size and modification time); otherwise it is closed and a new one opened, so a
// file replaced (another instance restored a backup, even while this connection was in use) or
// written by another program instance is never read through a stale connection.
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>

namespace vl {

enum class Reuse {
    Fresh,  // open the file for this object alone and close it when the object goes
    Warm,   // take a connection this thread kept open, and keep it open afterwards
};

// Closes the connections this thread keeps open for reuse (all of them). Connections in use are
// not touched.
VLSYSCOM_EXPORT void CloseIdleConnections();

// The number of connections of this process open on the file at `path` (the file now at that
// path, or an earlier file a connection opened under that path).
VLSYSCOM_EXPORT int OpenConnectionCount(const QString &path);

// Before a file is copied or replaced: closes the connections kept for reuse and proves that no
// connection of the process is open on `path` any more. False, with a description for the user,
// while one still is.
VLSYSCOM_EXPORT bool CloseConnectionsTo(const QString &path, QString &errText);

class VLSYSCOM_EXPORT DbConnection
{
public:
    // Opens `path` keyed with `key`; see SqlCipherDriver for `options`. A server URI as `path`
    // opens the server's database through Qt's QPSQL driver; `key` and `options` do not apply.
    DbConnection(const QString &path, const QString &key, const QString &options = QString(),
                 Reuse reuse = Reuse::Fresh);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;
    // A connection handed out by a routine (OpenClientConnection) moves to its caller.
    DbConnection(DbConnection &&other) noexcept;
    DbConnection &operator=(DbConnection &&) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    // The driver's description of why opening failed or why the last statement failed; empty
    // after a statement that succeeded.
    QString errorText() const { return m_error; }
    QSqlDatabase database() const { return m_db; }
    const QString &path() const { return m_path; }
    // True for a server account set (PostgreSQL), false for a file.
    bool isServer() const { return m_server; }

    // A query on this connection: forward-only on a file. On a server it keeps its whole result,
    // so another statement can run on the connection while it is read (a forward-only query of
    // the server's driver loses its rows to the next statement).
    QSqlQuery query() const;
    // Prepares and runs `sql` with the values bound in order ("?"; "?N" names the N-th value, on
    // a server too). On failure errorText() tells why and the returned query is inactive.
    // A null QString is bound as NULL on a server and as empty text in a file: bind "" for text.
    QSqlQuery exec(const QString &sql, std::initializer_list<QVariant> values = {});
    QSqlQuery exec(const QString &sql, const QVariantList &values);
    // The first column of the first row of `sql`, or an invalid QVariant on failure or no row.
    QVariant scalar(const QString &sql, std::initializer_list<QVariant> values = {});
    QVariant scalar(const QString &sql, const QVariantList &values);

    // True while a transaction is open on this connection.
    bool inTransaction() const;
    // The number the database gave the row that `insert` (just run on this connection) added to
    // a table with an automatic number (cssz).
    QVariant lastInsertId(const QSqlQuery &insert);

    // Closes the file and opens it again with the same key and options.
    bool reopen();
    // True when this object took a connection another handler had kept open.
    bool wasWarm() const { return m_wasWarm; }

    void setError(const QString &text) { m_error = text; }

private:
    void open();
    void openServer();
    bool takeWarm();
    void release();

    QString m_name;
    QString m_path;
    QString m_key;
    QString m_options;
    QSqlDatabase m_db;
    QString m_error;
    Reuse m_reuse = Reuse::Fresh;
    bool m_server = false;
    bool m_wasWarm = false;
};

// The text a user is shown for a failed statement or connection: the sentence for its kind of
// failure (vl::FailureText: disk full, read-only, locked by another instance, damaged, ...) and
// on the next line the driver's description. The driver's own Chinese texts stand as they are.
VLSYSCOM_EXPORT QString describeError(const class QSqlError &error);

// Rolls back unless commit() succeeded, so every way out of a multi-statement save is safe.
class VLSYSCOM_EXPORT Transaction
{
public:
    explicit Transaction(DbConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();

private:
    DbConnection &m_connection;
    bool m_active = false;
};

}  // namespace vl
