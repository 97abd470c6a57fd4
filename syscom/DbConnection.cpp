/*
 * Wraps one named Qt SQL connection on an account-set file opened through the SqlCipher driver,
 * and keeps a user-facing error text after each open or statement. exec prepares, binds the values
 * in order and runs a statement, setting or clearing that text; scalar builds on it. Transaction
 * begins a transaction on a connection and rolls it back on destruction unless commit succeeded,
 * writing any failure into that connection's error.
 */
#include "syscom/DbConnection.h"

#include "syscom/SqlCipherDriver.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QSqlError>

#include <utility>

namespace vl {

namespace {
QString nextConnectionName()
{
    // The counter is shared by all threads, so every connection gets a distinct name in Qt's
    // connection registry.
    static QAtomicInt counter;
    return QStringLiteral("kv-connection-%1").arg(counter.fetchAndAddRelaxed(1));
}
}  // namespace

namespace {

// SQLite gives up waiting for another connection's lock (after the busy timeout) with these.
bool isLockedError(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // Only the low byte, the primary result code, is compared, so an extended code such as 261
    // (256 + 5) still counts as busy.
    if (code == 5 || code == 6)  // SQLITE_BUSY, SQLITE_LOCKED
        return true;
    // A missing or non-numeric native code reads as 0, so the message texts are checked as well.
    for (const QString &text : {error.databaseText(), error.driverText()}) {
        if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked"))
            || text.contains(QLatin1String("database schema is locked")))
            return true;
    }
    return false;
}

}  // namespace

QString describeError(const QSqlError &error)
{
    const QString driver = error.driverText().trimmed();
    const QString database = error.databaseText().trimmed();
    QString text;
    // A driver text that already contains the database text is used alone; otherwise both are
    // joined, e.g. "Unable to fetch row (disk I/O error)".
    if (database.isEmpty() || driver.contains(database))
        text = driver;
    else if (driver.isEmpty())
        text = database;
    else
        text = driver + QLatin1String(" (") + database + QLatin1Char(')');
    if (isLockedError(error))
        return QStringLiteral("另一个程序实例正在使用此帐套，请稍后再试。") + QLatin1Char('\n') + text;
    return text;
}

DbConnection::DbConnection(const QString &path, const QString &key, const QString &options)
    : m_name(nextConnectionName()), m_path(path), m_key(key), m_options(options)
{
    registerSqlCipherDriver();
    m_db = QSqlDatabase::addDatabase(QString::fromLatin1(kSqlCipherDriverName), m_name);
    open();
}

void DbConnection::open()
{
    m_db.setDatabaseName(m_path);
    m_db.setPassword(m_key);
    m_db.setConnectOptions(m_options);
    if (m_db.open())
        m_error.clear();
    else
        m_error = describeError(m_db.lastError());
}

// Empties the name of `other`, whose destructor then skips cleanup, so the registered connection
// is removed only once.
DbConnection::DbConnection(DbConnection &&other) noexcept
    : m_name(std::exchange(other.m_name, QString())), m_path(other.m_path), m_key(other.m_key),
      m_options(other.m_options), m_db(std::exchange(other.m_db, QSqlDatabase())), m_error(other.m_error)
{
}

DbConnection::~DbConnection()
{
    if (m_name.isEmpty())
        return;  // moved away
    // The handle is dropped before removeDatabase, because Qt expects no live QSqlDatabase on a
    // name when removing it.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool DbConnection::inTransaction() const
{
    if (!isOpen())
        return false;
    // SQLite leaves autocommit mode while any transaction is open, including one begun by a plain
    // BEGIN statement.
    auto *handle = static_cast<sqlite3 *>(m_db.driver()->handle().value<void *>());
    return handle && sqlite3_get_autocommit(handle) == 0;
}

bool DbConnection::reopen()
{
    m_db.close();
    open();
    return isOpen();
}

QSqlQuery DbConnection::query() const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    return q;
}

QSqlQuery DbConnection::exec(const QString &sql, std::initializer_list<QVariant> values)
{
    return exec(sql, QVariantList(values));
}

QSqlQuery DbConnection::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = query();
    // Keeps the error text from the failed open, since that failure is why the statement cannot
    // run.
    if (!isOpen()) {
        // Keep the reason the file did not open: that is why the statement cannot run.
        if (m_error.isEmpty())
            m_error = QStringLiteral("数据库连接未打开。");
        return q;
    }
    if (!q.prepare(sql)) {
        m_error = describeError(q.lastError());
        return q;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        m_error.clear();
    else
        m_error = describeError(q.lastError());
    return q;
}

QVariant DbConnection::scalar(const QString &sql, std::initializer_list<QVariant> values)
{
    QSqlQuery q = exec(sql, values);
    // Gives an invalid QVariant when the statement failed or returned no row.
    if (q.isActive() && q.next())
        return q.value(0);
    return {};
}

Transaction::Transaction(DbConnection &connection) : m_connection(connection)
{
    m_active = connection.database().transaction();
    if (!m_active)
        connection.setError(describeError(connection.database().lastError()));
}

Transaction::~Transaction()
{
    // Leaving scope without a successful commit undoes the work.
    if (m_active)
        m_connection.database().rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (!m_connection.database().commit()) {
        m_connection.setError(describeError(m_connection.database().lastError()));
        return false;
    }
    m_active = false;
    return true;
}

}  // namespace vl
