#pragma once
// An account set kept on a PostgreSQL server instead of in a file. Such an account set is named
// by a libpq connection URI where a file would be named by its path:
//     postgresql://user@host:port/dbname[?sslmode=require&...]
// The program never stores a server's password: libpq reads it from ~/.pgpass (or the file
// PGPASSFILE names) by itself, and a password the user typed at start-up is kept in this
// process's memory only (RememberServerPassword).
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QStringList>

namespace vl {

// True when `path` is a server account set's URI (postgresql:// or postgres://), not a file.
VLSYSCOM_EXPORT bool IsServerUri(const QString &path);

// What a connection to a server account set is made of.
struct ServerAddress {
    QString user;
    QString host;      // empty: libpq's default (the local socket)
    int port = -1;     // -1: libpq's default
    QString database;  // empty: libpq's default (the user's name)
    QString password;  // only when the URI itself carries one
    QStringList options;  // "key=value" query parameters, for libpq (sslmode=..., ...)
    QString error;     // why the URI cannot be used; empty when it can
};
VLSYSCOM_EXPORT ServerAddress ParseServerUri(const QString &uri);

// The URI without a password, for messages and settings.
VLSYSCOM_EXPORT QString WithoutPassword(const QString &uri);

// Keeps `password` in memory for connections to `uri` made by this process; an empty password
// forgets it.
VLSYSCOM_EXPORT void RememberServerPassword(const QString &uri, const QString &password);
VLSYSCOM_EXPORT QString RememberedServerPassword(const QString &uri);

// Whether the server of `uri` asks for a password that neither ~/.pgpass nor this process's
// memory gives, or refuses the one given: one more connection attempt, made only after a
// connection failed (libpq's own messages are translated, so the reason is not read from them).
VLSYSCOM_EXPORT bool ServerWantsPassword(const QString &uri);

// The sentence a user reads when a connection to `uri` failed: what is wrong (the server does not
// answer, or not in time; it wants a password; it refuses the user or the password; the database
// does not exist), then "服务器的回答：" and `serverText`, the driver's own words.
// `elapsedMs` is how long the failed attempt took (one that used up the time limit is a time-out).
// Makes up to three short connection attempts of its own to tell the reasons apart.
VLSYSCOM_EXPORT QString DescribeServerFailure(const QString &uri, const QString &serverText, qint64 elapsedMs);

// Seconds a connection attempt to a server may take before it is given up (an unreachable
// host answers within this, not after the system's minute-long TCP timeout).
inline constexpr int kServerConnectTimeout = 5;

}  // namespace vl
