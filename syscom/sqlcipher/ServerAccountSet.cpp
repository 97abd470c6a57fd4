#include "syscom/sqlcipher/ServerAccountSet.h"

#include "syscom/sqlcipher/LibPq.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QUrl>
#include <QUrlQuery>

namespace vl {

namespace {

QMutex passwordsLock;
QHash<QString, QString> &passwords()
{
    static QHash<QString, QString> map;
    return map;
}

// The form a URI is remembered under: the same server, user and database, whatever the spelling.
QString passwordKey(const QString &uri)
{
    const ServerAddress a = ParseServerUri(uri);
    return a.user + QLatin1Char('@') + a.host.toLower() + QLatin1Char(':') + QString::number(a.port)
        + QLatin1Char('/') + a.database;
}

}  // namespace

bool IsServerUri(const QString &path)
{
    const QString p = path.trimmed();
    return p.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || p.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerAddress ParseServerUri(const QString &uri)
{
    ServerAddress a;
    if (!IsServerUri(uri)) {
        a.error = QStringLiteral("“%1”不是服务器帐套地址（postgresql://用户@主机:端口/数据库）。").arg(uri);
        return a;
    }
    const QUrl url(uri.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        a.error = QStringLiteral("服务器帐套地址“%1”无法识别：%2").arg(WithoutPassword(uri), url.errorString());
        return a;
    }
    a.user = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    a.host = url.host(QUrl::FullyDecoded);
    a.port = url.port(-1);
    a.database = url.path(QUrl::FullyDecoded);
    if (a.database.startsWith(QLatin1Char('/')))
        a.database.remove(0, 1);
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        // Settings that would reach around the URI's own parts are not taken from its query.
        const QString key = item.first.toLower();
        if (key == QLatin1String("password") || key == QLatin1String("passfile"))
            continue;
        a.options << item.first + QLatin1Char('=') + item.second;
    }
    return a;
}

QString WithoutPassword(const QString &uri)
{
    if (!IsServerUri(uri))
        return uri;
    QUrl url(uri.trimmed());
    if (!url.isValid())
        return uri.trimmed();
    url.setPassword(QString());
    return url.toString();
}

void RememberServerPassword(const QString &uri, const QString &password)
{
    QMutexLocker lock(&passwordsLock);
    if (password.isEmpty())
        passwords().remove(passwordKey(uri));
    else
        passwords().insert(passwordKey(uri), password);
}

QString RememberedServerPassword(const QString &uri)
{
    QMutexLocker lock(&passwordsLock);
    return passwords().value(passwordKey(uri));
}

namespace {

// The connection parameters of `uri` for libpq's own calls, as DbConnection gives them to the
// driver (the remembered password, the time limit); `database` replaces the URI's when given.
class LibpqParams
{
public:
    explicit LibpqParams(const QString &uri, const QString &database = QString())
    {
        const ServerAddress a = ParseServerUri(uri);
        add("host", a.host);
        add("port", a.port > 0 ? QString::number(a.port) : QString());
        add("user", a.user);
        add("dbname", database.isEmpty() ? a.database : database);
        add("password", a.password.isEmpty() ? RememberedServerPassword(uri) : a.password);
        add("connect_timeout", QString::number(kServerConnectTimeout));
        for (const QString &option : a.options)
            add(qPrintable(option.section(QLatin1Char('='), 0, 0)), option.section(QLatin1Char('='), 1));
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            m_keyList << m_keys[i].constData();
            m_valueList << m_values[i].constData();
        }
        m_keyList << nullptr;
        m_valueList << nullptr;
    }
    const char *const *keys() const { return m_keyList.constData(); }
    const char *const *values() const { return m_valueList.constData(); }

private:
    void add(const char *key, const QString &value)
    {
        if (!value.isEmpty()) {
            m_keys << key;
            m_values << value.toUtf8();
        }
    }
    QList<QByteArray> m_keys, m_values;
    QList<const char *> m_keyList, m_valueList;
};

}  // namespace

bool ServerWantsPassword(const QString &uri)
{
    const ServerAddress a = ParseServerUri(uri);
    if (!a.error.isEmpty())
        return false;
    const libpq::Functions *pq = libpq::Load();
    if (!pq)  // the connection itself will report that libpq is missing
        return false;
    const LibpqParams params(uri);
    PGconn *conn = pq->connectdbParams(params.keys(), params.values(), 0);
    // A password that was given and failed counts only when the refusal is about the password
    // (a missing database is also reported after the password was taken).
    const QString message = conn ? QString::fromUtf8(pq->errorMessage(conn)) : QString();
    const bool wants = conn && pq->status(conn) != CONNECTION_OK
        && (pq->connectionNeedsPassword(conn)
            || (pq->connectionUsedPassword(conn)
                && (message.contains(QLatin1String("password"), Qt::CaseInsensitive) || message.contains(QStringLiteral("密码")))));
    pq->finish(conn);
    return wants;
}

QString DescribeServerFailure(const QString &uri, const QString &serverText, qint64 elapsedMs)
{
    const ServerAddress a = ParseServerUri(uri);
    if (!a.error.isEmpty())
        return a.error;
    const QString server = (a.host.isEmpty() ? QStringLiteral("本机") : a.host)
        + (a.port > 0 ? QLatin1Char(':') + QString::number(a.port) : QString());
    const QString user = a.user.isEmpty() ? QString::fromLocal8Bit(qgetenv("USER")) : a.user;
    QString sentence;
    // The engine's messages may come in any language, so the reason is found by asking libpq,
    // never by reading them. An attempt that used up the time limit needs no second one.
    if (elapsedMs >= kServerConnectTimeout * 1000 - 500) {
        sentence = QStringLiteral("连接服务器 %1 超时：%2 秒内没有回答（服务器没有启动、地址或端口有误，或网络不通）。")
                       .arg(server)
                       .arg(kServerConnectTimeout);
    } else if (const libpq::Functions *pq = libpq::Load(); !pq) {
        sentence = QStringLiteral("无法连接服务器 %1：没有找到 PostgreSQL 客户端库 libpq。").arg(server);
    } else {
        const LibpqParams params(uri);
        const PGPing ping = pq->pingParams(params.keys(), params.values(), 0);
        if (ping == PQPING_NO_RESPONSE) {
            sentence = QStringLiteral("无法连接服务器 %1（服务器没有启动、地址或端口有误，或网络不通）。").arg(server);
        } else if (ping == PQPING_REJECT) {
            sentence = QStringLiteral("服务器 %1 暂时不接受连接（可能正在启动或关闭）。").arg(server);
        } else if (ping == PQPING_NO_ATTEMPT) {
            sentence = QStringLiteral("服务器帐套地址“%1”的参数有误。").arg(WithoutPassword(uri));
        } else {
            // The server answers: the user, the password or the database.
            PGconn *conn = pq->connectdbParams(params.keys(), params.values(), 0);
            const bool needsPassword = conn && pq->connectionNeedsPassword(conn);
            pq->finish(conn);
            // The same user and password on the server's maintenance database tell whether it
            // is the database that is missing.
            const LibpqParams maintenance(uri, QStringLiteral("postgres"));
            PGconn *other = pq->connectdbParams(maintenance.keys(), maintenance.values(), 0);
            const bool otherOpens = other && pq->status(other) == CONNECTION_OK;
            pq->finish(other);
            if (needsPassword)
                sentence = QStringLiteral("服务器 %1 要求用户“%2”的密码（~/.pgpass 中没有）。").arg(server, user);
            else if (otherOpens)
                sentence = QStringLiteral("服务器 %1 上没有数据库“%2”，或用户“%3”无权连接它。").arg(server, a.database, user);
            else
                sentence = QStringLiteral("服务器 %1 拒绝了用户“%2”：用户名或密码有误，或不允许从本机连接。").arg(server, user);
        }
    }
    const QString answer = serverText.trimmed();
    return answer.isEmpty() ? sentence : sentence + QStringLiteral("\n服务器的回答：") + answer;
}

}  // namespace vl
