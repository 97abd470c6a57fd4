/*
 * Builds ODBC and engine-file connection strings, and opens, names and drops the connections the
 * library owns. The ODBC driver name is resolved from a value set in the process, then the
 * environment, then a built-in default. OpenOdbcConnection snapshots the sockets around db.open()
 * so that StatementWatch can later find the connection's socket, and it marks slow failures as
 * time-outs. Every failed open removes its named connection again, and DropLibraryConnection
 * forgets the sockets before closing and removing.
 */
#include "syscom/server/SqlServerLink.h"

#include "syscom/server/ServerTimeLimits.h"

#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace vl {

namespace {

QString &chosenDriver()
{
    static QString name;
    return name;
}

// An ODBC attribute value with ; { } or blanks at its ends goes in braces.
QString odbcValue(const QString &value)
{
    // A value gets braces when it has outer blanks or any of ; { } =, and each } inside is
    // doubled. For example, p;w} becomes {p;w}}}.
    static const QString special = QStringLiteral(";{}=");
    bool needsBraces = value != value.trimmed();
    for (QChar c : value)
        needsBraces = needsBraces || special.contains(c);
    if (!needsBraces)
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

QString errorOf(const QSqlDatabase &db)
{
    const QString text = describeError(db.lastError());
    return text.isEmpty() ? QStringLiteral("无法连接到数据库。") : text;
}

}  // namespace

QString SqlServerOdbcDriver()
{
    if (!chosenDriver().isEmpty())
        return chosenDriver();
    // VLSYSCOM_ODBC_DRIVER; KELVANTO_ODBC_DRIVER is its older name.
    for (const char *variable : {"VLSYSCOM_ODBC_DRIVER", "KELVANTO_ODBC_DRIVER"}) {
        const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
    }
    return QStringLiteral("FreeTDS");
}

void setSqlServerOdbcDriver(const QString &name)
{
    chosenDriver() = name.trimmed();
}

QString SqlServerConnectionString(const QString &password, const QString &user, const QString &database,
                                  const QString &server)
{
    QString host = server.trimmed();
    QString port;
    // The split is at the last comma or colon. "db1,1433" gives host db1 and port 1433, while
    // ":1433" (sep 0) stays whole as the host. Note that the parameters come in the order
    // password, user, database, server.
    const qsizetype sep = host.lastIndexOf(QRegularExpression(QStringLiteral("[,:]")));
    if (sep > 0) {
        port = host.mid(sep + 1).trimmed();
        host = host.left(sep).trimmed();
    }
    const QString driver = SqlServerOdbcDriver();
    QStringList parts;
    // The driver name always goes in braces and is not escaped by odbcValue.
    parts << QStringLiteral("DRIVER={%1}").arg(driver) << QStringLiteral("SERVER=") + odbcValue(host);
    if (!port.isEmpty())
        parts << QStringLiteral("PORT=") + odbcValue(port);
    parts << QStringLiteral("DATABASE=") + odbcValue(database) << QStringLiteral("UID=") + odbcValue(user)
          << QStringLiteral("PWD=") + odbcValue(password);
    // FreeTDS talks ISO 8859-1 unless told otherwise; Chinese text needs UTF-8.
    if (driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
        parts << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(QLatin1Char(';'));
}

QString EngineFileConnectionString(const QString &path)
{
    return QStringLiteral("Provider=%1;Data Source=%2;Persist Security Info=False")
        .arg(QString::fromLatin1(kSqlCipherDriverName), path);
}

QString NewLibraryConnectionName(const QString &prefix)
{
    static QAtomicInt counter;
    // The counter is shared by all prefixes, so calls give names such as "vlsyscom-main-0" and
    // then "vlsyscom-main-1", unique within the process.
    return QStringLiteral("vlsyscom-%1-%2").arg(prefix).arg(counter.fetchAndAddRelaxed(1));
}

QSqlDatabase OpenOdbcConnection(const QString &connectionString, const QString &name, QString &error)
{
    const int seconds = ConnectTimeLimit();
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!db.isValid()) {
            error = QStringLiteral("ODBC 数据库驱动（QODBC）不可用。");
        } else {
            db.setDatabaseName(connectionString);
            // A server that does not answer must not hold the program for long.
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds));
            // The snapshot is taken just before open, so the sockets opened by db.open() are the
            // ones attributed to this connection.
            const SocketSnapshot sockets;
            QElapsedTimer clock;
            clock.start();
            opened = db.open();
            if (opened) {
                sockets.rememberNewSocketsOf(name);
            } else {
                error = errorOf(db);
                // The driver gave up waiting for the server: say so first.
                const QString state = db.lastError().nativeErrorCode();
                // A failure that took at least 90% of the limit counts as a time-out; with 15 s,
                // that is 13500 ms or more. So does any native code in the ODBC time-out class
                // HYT.
                if (clock.elapsed() >= seconds * 900LL || state.startsWith(QLatin1String("HYT")))
                    error = kConnectTimeoutText + QStringLiteral("：") + error;
            }
        }
    }
    // The handle is fetched again by name because the local one went out of scope with the block.
    if (opened)
        return QSqlDatabase::database(name, false);
    // Removed only now that no handle of it is left: one still held makes Qt complain on the
    // error output.
    QSqlDatabase::removeDatabase(name);
    return {};
}

QSqlDatabase OpenEngineFile(const QString &path, const QString &name, QString &error)
{
    // The engine driver is registered before addDatabase looks it up by name.
    registerSqlCipherDriver();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kSqlCipherDriverName), name);
        db.setDatabaseName(path);
        // No key: a plain file of the engine. A keyed account set does not open this way.
        db.setConnectOptions(QStringLiteral("KV_PLAINTEXT"));
        // Returning the handle from inside the block skips the removeDatabase below.
        if (db.open())
            return db;
        error = errorOf(db);
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

void DropLibraryConnection(const QString &name)
{
    if (name.isEmpty() || !QSqlDatabase::contains(name))
        return;
    // The sockets are forgotten first, so a later connection reusing this name never inherits
    // them. The scoped handle is released before removeDatabase.
    ForgetConnectionSockets(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace vl
