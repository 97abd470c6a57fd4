#pragma once
// Time limits on database servers: how long opening a connection may take and how long one
// statement may run, so that a server that stops answering (stopped, or cut off by the
// network) cannot hold the client program for as long as it stays silent.
//
// A statement on a server connection the library opened runs under a watch: when its time is
// up, the watch shuts the connection's network socket down, the driver's call returns at once
// with the connection lost, and the statement is reported as timed out ("查询超时"). The
// connection cannot be used any more; the client links again.
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace vl {

// The texts a time-out is reported with, followed by the driver's own text.
inline const QString kQueryTimeoutText = QStringLiteral("查询超时");
inline const QString kConnectTimeoutText = QStringLiteral("连接超时");

// Seconds opening a server connection may take (default 15).
VLSYSCOM_EXPORT int ConnectTimeLimit();
// Zero or less restores the default.
VLSYSCOM_EXPORT void setConnectTimeLimit(int seconds);

// Seconds one statement may run on a server connection the library opened (default 30).
VLSYSCOM_EXPORT int StatementTimeLimit();
// Zero or less restores the default.
VLSYSCOM_EXPORT void setStatementTimeLimit(int seconds);

// The network sockets of this process, to tell which ones opening a connection added.
class SocketSnapshot
{
public:
    SocketSnapshot();  // the sockets open now
    ~SocketSnapshot();
    // Records the connected stream sockets opened since this snapshot as those of `connection`.
    void rememberNewSocketsOf(const QString &connection) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Forgets the sockets of a connection that is closed.
void ForgetConnectionSockets(const QString &connection);

// Watches one statement on `connection` for as long as the object lives; shows the busy pointer
// meanwhile. Watches nothing on a connection whose sockets the library does not know (a file
// database, a connection a client opened itself).
class StatementWatch
{
public:
    explicit StatementWatch(const QSqlDatabase &connection);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // The time ran out and the connection was cut.
    bool timedOut() const;
    // "查询超时（超过 N 秒）：" + `driverText`.
    QString timeoutText(const QString &driverText) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

}  // namespace vl
