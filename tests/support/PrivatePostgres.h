#pragma once
// A private PostgreSQL server for tests: initdb into a temporary folder, started on the loopback
// interface at a free port, stopped (and its folder removed) when the object goes away. Run as
// root, the server runs as the unprivileged user "nobody", as PostgreSQL requires.
//
// A server that outlives the program that started it (ctest starts one for a whole run, see
// tests/support/kv_test_server.cpp): keepRunning() before the object goes, and later
// PrivatePostgres::stopFolder(folder()).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

// A TCP port on 127.0.0.1 that nothing listens on right now.
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

class PrivatePostgres
{
public:
    static constexpr const char *kUser = "kvtest";
    static constexpr const char *kPassword = "s3cret-pw";
    static constexpr const char *kDatabase = "postgres";

    PrivatePostgres() = default;
    ~PrivatePostgres()
    {
        if (m_keep) {
            m_dir.setAutoRemove(false);
            return;
        }
        stop();
    }
    PrivatePostgres(const PrivatePostgres &) = delete;
    PrivatePostgres &operator=(const PrivatePostgres &) = delete;

    // Starts the server; false with error() when it could not.
    bool start()
    {
        const QString bin = binFolder();
        if (bin.isEmpty())
            return fail(QStringLiteral("PostgreSQL server programs not found under /usr/lib/postgresql"));
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        m_bin = bin;
        m_port = freeLoopbackPort();
        // The server refuses to run as root: its files belong to "nobody" and it runs as that user.
        const QString root = m_dir.path();
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile pw(root + QStringLiteral("/pwfile"));
        if (!pw.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the password file"));
        pw.write(kPassword);
        pw.close();
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody)
                return fail(QStringLiteral("no user nobody"));
            m_runAs = QStringLiteral("nobody");
            if (::chown(QFile::encodeName(root).constData(), nobody->pw_uid, nobody->pw_gid) != 0
                || ::chown(QFile::encodeName(pw.fileName()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return fail(QStringLiteral("cannot hand the folder to nobody"));
        }
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                  QStringLiteral("--pwfile=") + pw.fileName(), QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
            return false;
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), root + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                  QStringLiteral("-h 127.0.0.1 -p %1 -k %2 -F").arg(m_port).arg(root), QStringLiteral("start")}))
            return false;
        m_running = true;
        return true;
    }

    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"),
                                       QStringLiteral("-w"), QStringLiteral("stop")});
    }

    // Leaves the server running, and its folder in place, when the object goes.
    void keepRunning() { m_keep = true; }
    QString folder() const { return m_dir.path(); }
    // Stops a server that keepRunning() left in `folder` and removes the folder.
    static bool stopFolder(const QString &folder)
    {
        PrivatePostgres pg;
        pg.m_bin = binFolder();
        if (::geteuid() == 0)
            pg.m_runAs = QStringLiteral("nobody");
        pg.m_workDir = folder;
        const bool stopped = pg.run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), folder + QStringLiteral("/data"),
                                                              QStringLiteral("-m"), QStringLiteral("fast"),
                                                              QStringLiteral("-w"), QStringLiteral("stop")});
        QDir(folder).removeRecursively();
        return stopped;
    }

    int port() const { return m_port; }
    // The server in the form "host,port" that the connection services take.
    QString server() const { return QStringLiteral("127.0.0.1,%1").arg(m_port); }
    QString error() const { return m_error; }

private:
    static QString binFolder()
    {
        QDir base(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString bin = base.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }

    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList full;
        QString exe = m_bin + QLatin1Char('/') + program;
        if (!m_runAs.isEmpty()) {
            full << QStringLiteral("-u") << m_runAs << QStringLiteral("--") << exe << args;
            exe = QStringLiteral("runuser");
        } else {
            full = args;
        }
        p.setWorkingDirectory(m_workDir.isEmpty() ? m_dir.path() : m_workDir);
        p.start(exe, full);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()));
        return true;
    }

    bool fail(const QString &text)
    {
        m_error = text;
        return false;
    }

    QTemporaryDir m_dir;
    QString m_workDir;  // stopFolder(): the folder of a server started earlier
    QString m_bin;
    QString m_runAs;
    QString m_error;
    int m_port = 0;
    bool m_running = false;
    bool m_keep = false;
};

}  // namespace kvtest
