// kv_test_server start|stop <state folder>
// The PostgreSQL server that the server variants of the tests share for one ctest run (ctest
// runs "start" before them and "stop" after them). "start" starts a private server
// (PrivatePostgres) and writes into the state folder:
//   uri     postgresql://kvtest@127.0.0.1:<port>/postgres, the server's maintenance database
//   pgpass  the password line for it (the tests' PGPASSFILE), mode 0600
//   folder  where the server's own files are, for "stop"
#include "support/PrivatePostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || (args[0] != QLatin1String("start") && args[0] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: kv_test_server start|stop <state folder>\n");
        return 2;
    }
    const QString state = args[1];
    if (args[0] == QLatin1String("stop")) {
        const QByteArray folder = readFile(state + QStringLiteral("/folder"));
        const bool ok = folder.isEmpty() || kvtest::PrivatePostgres::stopFolder(QString::fromLocal8Bit(folder));
        QDir(state).removeRecursively();
        return ok ? 0 : 1;
    }
    // A server left over by an interrupted run goes first.
    const QByteArray old = readFile(state + QStringLiteral("/folder"));
    if (!old.isEmpty())
        kvtest::PrivatePostgres::stopFolder(QString::fromLocal8Bit(old));
    QDir(state).removeRecursively();
    if (!QDir().mkpath(state)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(state));
        return 1;
    }
    kvtest::PrivatePostgres pg;
    if (!pg.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(pg.error()));
        return 1;
    }
    pg.keepRunning();
    const QByteArray port = QByteArray::number(pg.port());
    const QByteArray user = kvtest::PrivatePostgres::kUser;
    if (!writeFile(state + QStringLiteral("/folder"), QFile::encodeName(pg.folder()))
        || !writeFile(state + QStringLiteral("/uri"), "postgresql://" + user + "@127.0.0.1:" + port + "/postgres\n")
        || !writeFile(state + QStringLiteral("/pgpass"),
                      "127.0.0.1:" + port + ":*:" + user + ":" + kvtest::PrivatePostgres::kPassword + "\n")) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(state));
        return 1;
    }
    std::printf("server on 127.0.0.1:%s, files in %s\n", port.constData(), qPrintable(pg.folder()));
    return 0;
}
