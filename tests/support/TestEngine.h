#pragma once
// Which engine a test's account sets live on. ctest runs the tests that touch data twice: on
// encrypted files, and as "<test>_server" on the PostgreSQL server that kv_test_server started
// for the run (environment: KV_TEST_ENGINE=server, KV_TEST_SERVER=<its state folder>,
// PGPASSFILE=<the state folder>/pgpass).
//
// Usage:
//   if (kvtest::OnServer()) ...
//   const QString uri = kvtest::NewServerDatabase();   // an empty database of its own
//   kvtest::DropServerDatabase(uri);
#include "syscom/sqlcipher/DbConnection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QUrl>

#include <unistd.h>

namespace kvtest {

inline bool OnServer() { return qEnvironmentVariable("KV_TEST_ENGINE") == QLatin1String("server"); }

// postgresql://kvtest@127.0.0.1:<port>/postgres, or empty when no test server runs.
inline QString ServerMaintenanceUri()
{
    QFile f(qEnvironmentVariable("KV_TEST_SERVER") + QStringLiteral("/uri"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().trimmed()) : QString();
}

// The URI of database `name` on the test server.
inline QString ServerDatabaseUri(const QString &name)
{
    QUrl url(ServerMaintenanceUri());
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

// Creates a new empty database on the test server and returns its URI (empty on failure, with
// a warning saying why).
inline QString NewServerDatabase()
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("kv_%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
    vl::DbConnection cn(ServerMaintenanceUri(), QString());
    if (!cn.isOpen() || !cn.exec(QStringLiteral("create database ") + name).isActive()) {
        qWarning("no test database %s: %s", qPrintable(name), qPrintable(cn.errorText()));
        return QString();
    }
    return ServerDatabaseUri(name);
}

// Drops the database of `uri` (closing this thread's kept connections to it first).
inline void DropServerDatabase(const QString &uri)
{
    if (uri.isEmpty())
        return;
    vl::CloseIdleConnections();
    const QString name = QUrl(uri).path().mid(1);
    vl::DbConnection cn(ServerMaintenanceUri(), QString());
    if (!cn.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name)).isActive())
        qWarning("test database %s not dropped: %s", qPrintable(name), qPrintable(cn.errorText()));
}

}  // namespace kvtest
