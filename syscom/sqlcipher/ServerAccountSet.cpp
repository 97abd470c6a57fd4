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

bool ServerWantsPassword(const QString &uri)
{
    const ServerAddress a = ParseServerUri(uri);
    if (!a.error.isEmpty())
        return false;
    QList<QByteArray> keys, values;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys << key;
            values << value.toUtf8();
        }
    };
    add("host", a.host);
    add("port", a.port > 0 ? QString::number(a.port) : QString());
    add("user", a.user);
    add("dbname", a.database);
    add("password", a.password.isEmpty() ? RememberedServerPassword(uri) : a.password);
    add("connect_timeout", QString::number(kServerConnectTimeout));
    for (const QString &option : a.options)
        add(qPrintable(option.section(QLatin1Char('='), 0, 0)), option.section(QLatin1Char('='), 1));
    QList<const char *> keyList, valueList;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        keyList << keys[i].constData();
        valueList << values[i].constData();
    }
    keyList << nullptr;
    valueList << nullptr;
    const libpq::Functions *pq = libpq::Load();
    if (!pq)  // the connection itself will report that libpq is missing
        return false;
    PGconn *conn = pq->connectdbParams(keyList.constData(), valueList.constData(), 0);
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

}  // namespace vl
