#pragma once
// An in-process Qt SQL driver over SQLCipher: every account set is one encrypted SQLite file.
//
// Connect options (QSqlDatabase::setConnectOptions, separated by ';'):
//   KV_CREATE    create the file when it does not exist (the account-set tool only);
//   KV_READONLY  open read-only;
//   KV_PLAINTEXT allow an empty key, i.e. a plain SQLite file (tools and tests only).
// The key is the connection's password. Opening fails, with a clear error text, for a missing
// file, a file that is not a database, a database keyed with another key, and when SQLCipher is
// not really the engine in use (a silently unencrypted file must never be written).
//
// Each connection knows the functions the stored SQL relies on: year(), month(), day() and
// format() over stored dates, and "select top N ..." is accepted as "select ... limit N".
#include "syscom/VlSysComExport.h"

#include <QByteArrayView>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlResult>

struct sqlite3;

namespace vl {

inline constexpr const char *kSqlCipherDriverName = "KVSQLCIPHER";

// The key clause handed to sqlite3_key for a passphrase: a raw 256-bit key derived from it.
// Opening with a raw key skips SQLCipher's slow key derivation (about 0.1 s per connection),
// which matters because every handler opens its own connection.
VLSYSCOM_EXPORT QByteArray SqlCipherKey(const QString &passphrase);

// Keys a freshly opened handle the way every account set is keyed. Anyone opening a file
// through the C API (the backup copy) must key it with this, or the file will not open.
// Returns an SQLite result code.
VLSYSCOM_EXPORT int KeyAccountSetHandle(::sqlite3 *db, const QString &passphrase);

// Registers on a handle the functions stored SQL and the account set's indexes use (year(),
// month(), day(), format(), now()). The driver does this on every connection it opens; anyone
// opening a file through the C API and writing to it, or checking its indexes, must do it too.
VLSYSCOM_EXPORT void RegisterAccountSetFunctions(::sqlite3 *db);

class SqlCipherResult;

// Reading the current row of a forward-only query of this driver straight from its statement,
// without a QVariant or a QString per value, for filling large lists: the column's text as stored
// (UTF-8; empty for Null) and the column as a whole number. A query on a server account set
// (Qt's QPSQL driver) is read the same way from the rows the server sent. Valid until the query moves on;
// empty / 0 when the query is not standing on a row (or after last()).
VLSYSCOM_EXPORT QByteArrayView CurrentText(const QSqlQuery &query, int column);
VLSYSCOM_EXPORT qint64 CurrentInteger(const QSqlQuery &query, int column);

// The same reading for every row of one large query, with the statement found once: made after
// the query ran, it reads the row the query stands on after each next(); the query must outlive
// it. Null is told apart from an empty text by isNull().
class VLSYSCOM_EXPORT CurrentRow
{
public:
    explicit CurrentRow(const QSqlQuery &query);
    QByteArrayView text(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

protected:
    const QSqlQuery *m_query;
    const SqlCipherResult *m_result;  // null for a query of another driver
};

// Every row of one large query, for filling large lists: next() moves the query on (for this
// driver straight on its statement, without the per-row work of QSqlQuery::next()), and the
// row is read as with CurrentRow. At the end or after a failed step, next() is false and the
// query's lastError() tells which.
class VLSYSCOM_EXPORT RowStream : public CurrentRow
{
public:
    explicit RowStream(QSqlQuery &query);
    bool next();

private:
    QSqlQuery *m_stream;
};

// Reading a stored date-time asks the C library for the local time zone, and without TZ set it
// looks at /etc/localtime again for every value (a third of the time of reading a large list).
// Call first thing in main, before any thread starts: sets TZ to ":/etc/localtime" when TZ is
// not set (the same zone, read once); a TZ the user set is kept.
VLSYSCOM_EXPORT void CacheLocalTimeZone();

// The page cache a connection to a file of `fileBytes` gets, in KiB: room for the whole file
// (so a full scan of a large customer table decrypts each page once, not on every scan), at
// least 32 MiB and at most 256 MiB or a quarter of the memory. Pages are cached only as they are
// read.
VLSYSCOM_EXPORT qint64 PageCacheKiB(qint64 fileBytes);

// The SQLite result code (extended) of an error this driver reported, or 0 for an error of
// another driver or one without a code.
VLSYSCOM_EXPORT int SqliteCodeOf(const QSqlError &error);

// Registers the driver under kSqlCipherDriverName (once per process).
VLSYSCOM_EXPORT void registerSqlCipherDriver();

class VLSYSCOM_EXPORT SqlCipherDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit SqlCipherDriver(QObject *parent = nullptr);
    ~SqlCipherDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password,
              const QString &host, int port, const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tablename) const override;
    QSqlIndex primaryIndex(const QString &tablename) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;

    // Finalises every statement of this connection; queries a caller still holds go inactive.
    // The connection stays open, holding no lock on the file.
    void finishStatements();
    // How many connections of this process are open on the file now at `path`, or were opened
    // under that path (a file since replaced still counts until its connections close).
    static int openCount(const QString &path);

private:
    friend class SqlCipherResult;
    bool execSimple(const char *sql, QSqlError::ErrorType type, const QString &what);

    ::sqlite3 *m_db = nullptr;
    mutable QList<SqlCipherResult *> m_results;
};

}  // namespace vl
