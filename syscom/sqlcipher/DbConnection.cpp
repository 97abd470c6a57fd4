#include "syscom/sqlcipher/DbConnection.h"

#include "syscom/files/FailureText.h"
#include "syscom/sqlcipher/ServerAccountSet.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include "syscom/sqlcipher/LibPq.h"
#include <sqlite3.h>

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace vl {

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kv-connection-%1").arg(counter.fetchAndAddRelaxed(1));
}

// What a kept connection must find unchanged to be used again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 mtimeNs = -1;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// True when the file a connection has open is no longer the file at its path (another instance
// replaced it by a restore, or it was removed): SQLite compares the inode it opened with the one
// the path names now. A connection that cannot tell counts as moved.
bool fileMoved(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    auto *handle = static_cast<sqlite3 *>(db.driver()->handle().value<void *>());
    int moved = 1;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return true;
    return moved != 0;
}

void closeAndRemove(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

PGconn *serverHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// A kept server connection is used again while libpq still counts it as connected (a server
// that restarted meanwhile has closed it).
bool serverConnectionAlive(const QString &name)
{
    // A server connection exists: Qt's driver has loaded libpq.
    PGconn *conn = serverHandle(QSqlDatabase::database(name, false));
    const libpq::Functions *pq = conn ? libpq::Load() : nullptr;
    return pq && pq->status(conn) == CONNECTION_OK;
}

// "?N" placeholders (the N-th value, as SQLite reads them) rewritten as plain "?" with the values
// repeated in order, for the server's driver, which knows only "?". A plain "?" takes the value
// after the highest number so far, as in SQLite. Quoted text and names are left alone.
void numberPlaceholders(QString &sql, QVariantList &values)
{
    if (!sql.contains(QRegularExpression(QStringLiteral("\\?[0-9]"))))
        return;
    QString out;
    QVariantList ordered;
    int highest = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c != QLatin1Char('?')) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql[end].isDigit())
            ++end;
        const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : highest + 1;
        highest = std::max(highest, number);
        ordered << values.value(number - 1);
        out += QLatin1Char('?');
        i = end - 1;
    }
    sql = out;
    values = ordered;
}

}  // namespace

namespace {

// The connections one thread keeps open between handlers. Connections belong to the thread that
// opened them (a Qt SQL rule), so each thread has its own.
class WarmPool
{
public:
    ~WarmPool() { closeAll(); }

    // The name of a kept connection for `key` whose file is unchanged, or an empty string. Kept
    // connections whose file changed are closed on the way.
    QString take(const QString &key, const QString &path)
    {
        const bool server = IsServerUri(path);
        const FileStamp now = server ? FileStamp{} : stampOf(path);
        for (qsizetype i = m_idle.size() - 1; i >= 0; --i) {  // the last one kept is the freshest
            if (m_idle[i].key != key)
                continue;
            const Idle idle = m_idle.takeAt(i);
            if (server ? serverConnectionAlive(idle.name)
                       : (idle.stamp == now && now.inode != 0 && !fileMoved(QSqlDatabase::database(idle.name, false))))
                return idle.name;
            closeAndRemove(idle.name);
        }
        return QString();
    }

    // `stamp` is the file at the path when the connection was let go (its own file then).
    void keep(const QString &name, const QString &key, const FileStamp &stamp)
    {
        m_idle.append({name, key, stamp});
        while (m_idle.size() > kMaxIdle)
            closeAndRemove(m_idle.takeFirst().name);
    }

    void closeAll()
    {
        while (!m_idle.isEmpty())
            closeAndRemove(m_idle.takeLast().name);
    }

private:
    // Two are enough for a handler that opens a second connection inside the first (a new
    // record number while a save runs).
    static constexpr qsizetype kMaxIdle = 2;
    struct Idle {
        QString name;
        QString key;
        FileStamp stamp;
    };
    QList<Idle> m_idle;
};

WarmPool &warmPool()
{
    thread_local WarmPool pool;
    return pool;
}

QString poolKey(const QString &path, const QString &key, const QString &options)
{
    return path + QLatin1Char('\n') + key + QLatin1Char('\n') + options;
}

}  // namespace

namespace {

// SQLite gives up waiting for another connection's lock (after the busy timeout) with these.
bool isLockedError(const QSqlError &error)
{
    const int code = SqliteCodeOf(error) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return true;
    for (const QString &text : {error.databaseText(), error.driverText()}) {
        if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked"))
            || text.contains(QLatin1String("database schema is locked")))
            return true;
    }
    return false;
}

bool containsChinese(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
}

}  // namespace

void CloseIdleConnections() { warmPool().closeAll(); }

int OpenConnectionCount(const QString &path) { return SqlCipherDriver::openCount(path); }

bool CloseConnectionsTo(const QString &path, QString &errText)
{
    CloseIdleConnections();
    const int open = OpenConnectionCount(path);
    if (open == 0)
        return true;
    errText = QStringLiteral("帐套“%1”仍有 %2 个连接处于打开状态，请关闭正在使用它的窗口后重试。").arg(path).arg(open);
    return false;
}

QString describeError(const QSqlError &error)
{
    const QString driver = error.driverText().trimmed();
    const QString database = error.databaseText().trimmed();
    QString text;
    if (database.isEmpty() || driver.contains(database))
        text = driver;
    else if (driver.isEmpty())
        text = database;
    else
        text = driver + QLatin1String(" (") + database + QLatin1Char(')');
    if (isLockedError(error))
        return FailureText(Failure::Locked, text);
    // The account-set driver's own texts (opening, a damaged file) are in Chinese already; the
    // engine's words come after the sentence for their kind. Other engines' texts stand as given.
    const int code = SqliteCodeOf(error);
    if (code == 0 || IsWorded(text) || containsChinese(text))
        return text;
    return FailureText(FailureOfSqlite(code), text);
}

DbConnection::DbConnection(const QString &path, const QString &key, const QString &options, Reuse reuse)
    : m_path(path), m_key(key), m_options(options), m_reuse(reuse)
{
    registerSqlCipherDriver();
    if (m_reuse == Reuse::Warm && takeWarm())
        return;
    m_name = nextConnectionName();
    m_server = IsServerUri(path);
    m_db = QSqlDatabase::addDatabase(m_server ? QStringLiteral("QPSQL") : QString::fromLatin1(kSqlCipherDriverName), m_name);
    open();
}

bool DbConnection::takeWarm()
{
    const QString name = warmPool().take(poolKey(m_path, m_key, m_options), m_path);
    if (name.isEmpty())
        return false;
    m_name = name;
    m_server = IsServerUri(m_path);
    m_db = QSqlDatabase::database(name, false);
    if (!m_db.isOpen()) {
        closeAndRemove(name);
        m_name.clear();
        m_db = QSqlDatabase();
        return false;
    }
    m_wasWarm = true;
    return true;
}

void DbConnection::open()
{
    if (m_server) {
        openServer();
        return;
    }
    m_db.setDatabaseName(m_path);
    m_db.setPassword(m_key);
    m_db.setConnectOptions(m_options);
    if (m_db.open())
        m_error.clear();
    else
        m_error = describeError(m_db.lastError());
}

void DbConnection::openServer()
{
    if (!m_db.isValid()) {
        m_error = QStringLiteral("本机没有安装 PostgreSQL 的 Qt 驱动（libqt6sql6-psql），无法打开服务器帐套。");
        return;
    }
    const ServerAddress address = ParseServerUri(m_path);
    if (!address.error.isEmpty()) {
        m_error = address.error;
        return;
    }
    m_db.setHostName(address.host);
    m_db.setPort(address.port);
    m_db.setUserName(address.user);
    m_db.setDatabaseName(address.database);
    // Without a password libpq looks in ~/.pgpass (or PGPASSFILE) itself.
    m_db.setPassword(address.password.isEmpty() ? RememberedServerPassword(m_path) : address.password);
    QStringList options{QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeout),
                        QStringLiteral("application_name=Kelvanto")};
    options += address.options;
    m_db.setConnectOptions(options.join(QLatin1Char(';')));
    QElapsedTimer attempt;
    attempt.start();
    if (!m_db.open()) {
        m_error = DescribeServerFailure(m_path, describeError(m_db.lastError()), attempt.elapsed());
        return;
    }
    m_error.clear();
    // Date-times the driver sends carry a zone: the server reads them in this computer's zone, as
    // they are shown. Notices (an index that already exists, say) are not errors.
    QString setup = QStringLiteral("set client_min_messages to warning");
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_/+-]+$"));
    if (zoneName.match(zone).hasMatch())
        setup += QStringLiteral("; set time zone '%1'").arg(zone);
    QSqlQuery q(m_db);
    if (!q.exec(setup))
        q.exec(QStringLiteral("set client_min_messages to warning"));
}

DbConnection::DbConnection(DbConnection &&other) noexcept
    : m_name(std::exchange(other.m_name, QString())), m_path(other.m_path), m_key(other.m_key),
      m_options(other.m_options), m_db(std::exchange(other.m_db, QSqlDatabase())), m_error(other.m_error),
      m_reuse(other.m_reuse), m_server(other.m_server), m_wasWarm(other.m_wasWarm)
{
}

DbConnection::~DbConnection()
{
    if (m_name.isEmpty())
        return;  // moved away
    if (m_reuse == Reuse::Warm && m_db.isOpen()) {
        release();
        return;
    }
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// Hands the connection to the next handler of this thread: nothing of this handler's work may
// stay on it, neither an open transaction nor a statement holding a read lock on the file.
void DbConnection::release()
{
    if (inTransaction())
        m_db.rollback();
    if (auto *driver = qobject_cast<SqlCipherDriver *>(m_db.driver()))
        driver->finishStatements();
    // Kept only while the path still names the file this connection has open: a file another
    // instance replaced while this handler ran (a restore) is closed here, so the next handler
    // opens the new one. The stamp is taken after that test; should the file be replaced in
    // between, the next take() finds it moved.
    const bool moved = !m_server && fileMoved(m_db);
    const FileStamp stamp = m_server ? FileStamp{} : stampOf(m_path);
    m_db = QSqlDatabase();
    if (!m_server && (moved || stamp.inode == 0)) {
        closeAndRemove(m_name);
        return;
    }
    warmPool().keep(m_name, poolKey(m_path, m_key, m_options), stamp);
}

bool DbConnection::inTransaction() const
{
    if (!isOpen())
        return false;
    if (m_server) {
        PGconn *conn = serverHandle(m_db);
        const libpq::Functions *pq = conn ? libpq::Load() : nullptr;
        return pq && pq->transactionStatus(conn) != PQTRANS_IDLE && pq->transactionStatus(conn) != PQTRANS_UNKNOWN;
    }
    auto *handle = static_cast<sqlite3 *>(m_db.driver()->handle().value<void *>());
    return handle && sqlite3_get_autocommit(handle) == 0;
}

QVariant DbConnection::lastInsertId(const QSqlQuery &insert)
{
    if (!m_server)
        return insert.lastInsertId();
    // The server gives no row id: the sequence of the table's number went last in this session.
    return scalar(QStringLiteral("select lastval()"));
}

bool DbConnection::reopen()
{
    m_db.close();
    open();
    m_wasWarm = false;
    return isOpen();
}

QSqlQuery DbConnection::query() const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(!m_server);
    return q;
}

QSqlQuery DbConnection::exec(const QString &sql, std::initializer_list<QVariant> values)
{
    return exec(sql, QVariantList(values));
}

QSqlQuery DbConnection::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = query();
    if (!isOpen()) {
        // Keep the reason the file did not open: that is why the statement cannot run.
        if (m_error.isEmpty())
            m_error = QStringLiteral("数据库连接未打开。");
        return q;
    }
    QString text = sql;
    QVariantList bound = values;
    if (m_server) {
        // The server prepares only queries and changes of rows: a statement without values
        // (create table, create index, ...) runs as it is.
        if (values.isEmpty()) {
            if (q.exec(sql))
                m_error.clear();
            else
                m_error = describeError(q.lastError());
            return q;
        }
        numberPlaceholders(text, bound);
    }
    if (!q.prepare(text)) {
        m_error = describeError(q.lastError());
        return q;
    }
    for (const QVariant &v : bound)
        q.addBindValue(v);
    if (q.exec())
        m_error.clear();
    else
        m_error = describeError(q.lastError());
    return q;
}

QVariant DbConnection::scalar(const QString &sql, std::initializer_list<QVariant> values)
{
    return scalar(sql, QVariantList(values));
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(sql, values);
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
