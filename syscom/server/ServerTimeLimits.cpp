/*
 * Holds the connect and statement time limits, and lets a statement on an ODBC connection be cut
 * off by shutting its sockets down. SocketSnapshot compares the process's socket list before and
 * after a connection opens, then stores the new connected stream sockets in a registry keyed by
 * connection name and guarded by a mutex. StatementWatch reads that entry and starts a thread that
 * waits for the limit; if the object is not destroyed in time, the thread shuts those sockets
 * down. ForgetConnectionSockets removes an entry when its connection is dropped.
 */
#include "syscom/server/ServerTimeLimits.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstdlib>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vl {
namespace {

constexpr int kDefaultConnectSeconds = 15;
constexpr int kDefaultStatementSeconds = 30;

// Zero, the starting value, or any value below zero reads as the default. The setters store the
// number as given.
std::atomic<int> connectLimit{0};
std::atomic<int> statementLimit{0};

// One socket: its descriptor and the inode behind it, so a descriptor number reused for
// another file is never touched.
struct Socket {
    int fd = -1;
    ino_t inode = 0;
    bool operator==(const Socket &other) const = default;
};

// Lists the process's descriptors through /proc/self/fd. Entries that are not whole numbers, such
// as "." and "..", are skipped, and so is the descriptor of the listing itself. Only sockets are
// kept.
QList<Socket> openSockets()
{
    QList<Socket> sockets;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return sockets;
    while (const dirent *entry = ::readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st {};
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(fds) && ::fstat(int(fd), &st) == 0
            && S_ISSOCK(st.st_mode))
            sockets.append({int(fd), st.st_ino});
    }
    ::closedir(fds);
    return sockets;
}

bool isConnectedStream(int fd)
{
    int type = 0;
    socklen_t length = sizeof type;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // Keeps only stream sockets that have a peer, so datagram and unconnected sockets are never
    // registered or shut down.
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM
        && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0;
}

// The descriptor must still be a socket with the remembered inode. Otherwise, for example when the
// number was reused by a file, it is left alone.
bool stillSame(const Socket &socket)
{
    struct stat st {};
    return ::fstat(socket.fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == socket.inode;
}

QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QList<Socket>> &registry()
{
    static QHash<QString, QList<Socket>> sockets;
    return sockets;
}

QList<Socket> socketsOf(const QString &connection)
{
    QMutexLocker locker(&registryLock());
    return registry().value(connection);
}

// The busy pointer is set only in a GUI application and only on its main thread; other threads and
// console programs get no cursor change.
bool hasWidgetThreadCursor()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

int ConnectTimeLimit()
{
    const int seconds = connectLimit.load();
    return seconds > 0 ? seconds : kDefaultConnectSeconds;
}

void setConnectTimeLimit(int seconds) { connectLimit = seconds; }

int StatementTimeLimit()
{
    const int seconds = statementLimit.load();
    return seconds > 0 ? seconds : kDefaultStatementSeconds;
}

void setStatementTimeLimit(int seconds) { statementLimit = seconds; }

struct SocketSnapshot::Data {
    QList<Socket> before;
};

SocketSnapshot::SocketSnapshot() : d(std::make_unique<Data>()) { d->before = openSockets(); }
SocketSnapshot::~SocketSnapshot() = default;

// For example, with sockets 3 and 5 before and 3, 5 and 9 after, where 9 is a connected TCP
// socket, the connection is registered with socket 9. When nothing new appears, the old entry is
// removed, so no watch is kept for that name.
void SocketSnapshot::rememberNewSocketsOf(const QString &connection) const
{
    QList<Socket> added;
    for (const Socket &socket : openSockets()) {
        if (!d->before.contains(socket) && isConnectedStream(socket.fd))
            added.append(socket);
    }
    QMutexLocker locker(&registryLock());
    if (added.isEmpty())
        registry().remove(connection);
    else
        registry().insert(connection, added);
}

void ForgetConnectionSockets(const QString &connection)
{
    QMutexLocker locker(&registryLock());
    registry().remove(connection);
}

struct StatementWatch::Data {
    int seconds = 0;
    QList<Socket> sockets;
    bool busyCursor = false;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> timedOut{false};
    std::thread watcher;
};

// With no known sockets, no thread starts and nothing is shown, so the destructor has nothing to
// join.
StatementWatch::StatementWatch(const QSqlDatabase &connection) : d(std::make_unique<Data>())
{
    d->sockets = socketsOf(connection.connectionName());
    if (d->sockets.isEmpty())
        return;
    d->seconds = StatementTimeLimit();
    if (hasWidgetThreadCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        d->busyCursor = true;
    }
    Data *data = d.get();
    d->watcher = std::thread([data]() {
        std::unique_lock<std::mutex> lock(data->lock);
        // The predicate makes the wait return true as soon as done is set, even if that happens
        // before waiting begins. Only a full timeout falls through to the shutdown.
        if (data->finished.wait_for(lock, std::chrono::seconds(data->seconds), [data]() { return data->done; }))
            return;
        // The statement's call is blocked on the socket: shutting it down makes the call
        // return with the connection lost.
        data->timedOut = true;
        for (const Socket &socket : std::as_const(data->sockets)) {
            if (stillSame(socket))
                ::shutdown(socket.fd, SHUT_RDWR);
        }
    });
}

StatementWatch::~StatementWatch()
{
    // Joining before Data is freed keeps the raw Data pointer captured by the thread valid for the
    // thread's whole run.
    if (d->watcher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(d->lock);
            d->done = true;
        }
        d->finished.notify_all();
        d->watcher.join();
    }
    if (d->busyCursor)
        QGuiApplication::restoreOverrideCursor();
}

bool StatementWatch::timedOut() const { return d->timedOut; }

QString StatementWatch::timeoutText(const QString &driverText) const
{
    // With 30 seconds and empty driver text, the result is only the head, "查询超时（超过 30 秒）".
    // Non-empty driver text is trimmed and appended after the colon.
    const QString head = QStringLiteral("%1（超过 %2 秒）").arg(kQueryTimeoutText).arg(d->seconds);
    return driverText.trimmed().isEmpty() ? head : head + QStringLiteral("：") + driverText.trimmed();
}

}  // namespace vl
