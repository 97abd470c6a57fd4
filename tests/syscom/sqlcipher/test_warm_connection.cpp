// The connection a handler opens is kept warm for the next one, and that must never show: another
// program instance's commits are seen at the next action, a replaced file is never read or written
// through a connection to the old one, nothing of one handler's work stays on the connection, and
// a copy or replacement of the file waits until no connection of the process is open on it.
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/maintenance/AccountSetFiles.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// When set, this program acts as a second program instance: it adds one customer to the account
// set named by the variable and ends.
const char *const kWriterVariable = "KV_TEST_SECOND_INSTANCE";

int runSecondInstance(const QString &path)
{
    vl::DbConnection cn(path, kv::DbPassword);
    return cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1) values(9001,'K9001','另一实例')")).isActive() ? 0 : 1;
}

// When set, this program acts as a second instance that has the account set open while the first
// restores a backup over it. Its handler's connection is in use ("busy": the restore happens in
// the middle of a handler) or kept warm between two handlers ("idle") while it waits for a line
// on its input; then its next action reads and saves, the one after it reads again, and it
// prints what it saw.
const char *const kPeerVariable = "KV_TEST_RESTORE_PEER";
const char *const kPeerModeVariable = "KV_TEST_RESTORE_PEER_MODE";

int customerCount(vl::DbConnection &cn);

bool waitForGo()
{
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

int runPeer(const QString &path, const QString &mode)
{
    kv::DataPath = path;
    {
        auto cn = kv::OpenClientConnection();
        std::printf("ready %d\n", customerCount(cn));
        std::fflush(stdout);
        if (mode == QLatin1String("busy") && !waitForGo())
            return 2;
    }
    if (mode == QLatin1String("idle") && !waitForGo())
        return 2;
    int seen = 0;
    bool saved = false;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        seen = customerCount(cn);
        saved = cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1) values(777,'K777','恢复后保存')")).isActive();
        error = cn.errorText();
    }
    auto cn = kv::OpenClientConnection();
    const QString readBack = cn.scalar(QStringLiteral("select name1 from Acustom where ID=777")).toString();
    std::printf("seen %d saved %d read %s%s\n", seen, saved ? 1 : 0, qPrintable(readBack), qPrintable(error));
    return 0;
}

int customerCount(vl::DbConnection &cn) { return cn.scalar(QStringLiteral("select count(*) from Acustom")).toInt(); }

bool makeAccountSet(const QString &path, int customers)
{
    QString err;
    if (!kv::CreateAccountSetFile(path, kv::AccountSetContent::Empty, err))
        return false;
    vl::DbConnection cn(path, kv::DbPassword);
    for (int i = 1; i <= customers; ++i) {
        if (!cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1) values(?,?,?)"),
                     {i, QStringLiteral("K%1").arg(i), QStringLiteral("客户%1").arg(i)})
                 .isActive())
            return false;
    }
    return true;
}

}  // namespace

class TestWarmConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_file = 0;

    // A new account set with `customers` customers, made the one in use.
    QString useNewAccountSet(int customers)
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.dll").arg(++m_file));
        if (!makeAccountSet(path, customers))
            return QString();
        kv::DataPath = path;
        return path;
    }

private slots:
    void cleanup()
    {
        vl::CloseIdleConnections();
        kv::DataPath.clear();
    }

    void nextHandlerTakesTheWarmConnection()
    {
        QVERIFY(!useNewAccountSet(3).isEmpty());
        {
            auto cn = kv::OpenClientConnection();
            QVERIFY(cn.isOpen());
            QCOMPARE(customerCount(cn), 3);
        }
        QCOMPARE(vl::OpenConnectionCount(kv::DataPath), 1);  // kept, not closed
        auto cn = kv::OpenClientConnection();
        QVERIFY(cn.wasWarm());
        QCOMPARE(customerCount(cn), 3);
        // A connection opened inside another is a second one; both are kept afterwards.
        {
            auto inner = kv::OpenClientConnection();
            QVERIFY(!inner.wasWarm());
            QCOMPARE(customerCount(inner), 3);
        }
        QCOMPARE(vl::OpenConnectionCount(kv::DataPath), 2);
    }

    void secondInstanceCommitSeenAtNextAction()
    {
        const QString path = useNewAccountSet(2);
        QVERIFY(!path.isEmpty());
        {
            auto cn = kv::OpenClientConnection();
            QCOMPARE(customerCount(cn), 2);
        }
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterVariable), path);
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        auto cn = kv::OpenClientConnection();
        QCOMPARE(customerCount(cn), 3);
        QCOMPARE(cn.scalar(QStringLiteral("select name1 from Acustom where ID=9001")).toString(), QStringLiteral("另一实例"));
    }

    // Another instance restored a backup over the file: the kept connection belongs to the old
    // file and is neither read nor written again.
    void replacedFileIsOpenedAfresh()
    {
        const QString path = useNewAccountSet(2);
        QVERIFY(!path.isEmpty());
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(m_dir.filePath(QStringLiteral("hard.dll"))).constData()) == 0);
        {
            auto cn = kv::OpenClientConnection();
            QCOMPARE(customerCount(cn), 2);
        }
        const QString backup = m_dir.filePath(QStringLiteral("backup.dll"));
        QVERIFY(makeAccountSet(backup, 5));
        QVERIFY(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) == 0);

        auto cn = kv::OpenClientConnection();
        QVERIFY(!cn.wasWarm());
        QCOMPARE(customerCount(cn), 5);
        QVERIFY(cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1) values(100,'K100','新')")).isActive());
        // The replaced file (still reachable through its second name) was not written to.
        vl::DbConnection old(m_dir.filePath(QStringLiteral("hard.dll")), kv::DbPassword);
        QCOMPARE(customerCount(old), 2);
    }

    void restoreWhileAnotherInstanceHasTheSetOpen_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("restored while a handler runs") << QStringLiteral("busy");
        QTest::newRow("restored between two handlers") << QStringLiteral("idle");
    }

    // Another instance (a child process) has the account set open when this one restores a
    // backup over it: its next action shows the restored data and saves into the restored file,
    // and the action after that reads the saved row back from it.
    void restoreWhileAnotherInstanceHasTheSetOpen()
    {
        QFETCH(QString, mode);
        const QString path = useNewAccountSet(2);
        QVERIFY(!path.isEmpty());
        const QString backup = m_dir.filePath(QStringLiteral("peer-backup-%1.dll").arg(mode));
        QVERIFY(makeAccountSet(backup, 5));
        QProcess peer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPeerVariable), path);
        env.insert(QString::fromLatin1(kPeerModeVariable), mode);
        peer.setProcessEnvironment(env);
        peer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(peer.waitForReadyRead(30000));
        QCOMPARE(QString::fromUtf8(peer.readLine()).trimmed(), QStringLiteral("ready 2"));
        QString err;
        QVERIFY2(kv::AccountSetFiles::restore(backup, path, err), qPrintable(err));
        peer.write("go\n");
        QVERIFY(peer.waitForFinished(30000));
        QCOMPARE(peer.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(peer.readAllStandardOutput()).trimmed(), QStringLiteral("seen 5 saved 1 read 恢复后保存"));
        vl::DbConnection cn(path, kv::DbPassword);
        QCOMPARE(customerCount(cn), 6);
        QCOMPARE(cn.scalar(QStringLiteral("select name1 from Acustom where ID=777")).toString(), QStringLiteral("恢复后保存"));
    }

    // Nothing of one handler stays on the connection: no open transaction, no statement that
    // keeps a read lock and so blocks another instance's commit.
    void handlerLeavesNothingBehind()
    {
        const QString path = useNewAccountSet(3);
        QVERIFY(!path.isEmpty());
        QSqlQuery unfinished;
        {
            auto cn = kv::OpenClientConnection();
            unfinished = cn.exec(QStringLiteral("select ID from Acustom"));
            QVERIFY(unfinished.next());
            QVERIFY(cn.database().transaction());
            QVERIFY(cn.exec(QStringLiteral("delete from Acustom")).isActive());
        }
        QVERIFY(!unfinished.isActive());
        vl::DbConnection other(path, kv::DbPassword);
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(other.exec(QStringLiteral("insert into Acustom(ID,number1,name1) values(50,'K50','别的')")).isActive(),
                 qPrintable(other.errorText()));
        QVERIFY2(timer.elapsed() < 5000, "the write waited for a lock the released connection still held");
        auto cn = kv::OpenClientConnection();
        QVERIFY(!cn.inTransaction());
        QCOMPARE(customerCount(cn), 4);  // the delete was rolled back
    }

    // Backup, restore and the backup before clearing copy only when no connection is open.
    void copiesWaitForEveryConnectionToClose_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup (also before clearing)") << false;
        QTest::newRow("restore") << true;
    }

    void copiesWaitForEveryConnectionToClose()
    {
        QFETCH(bool, restore);
        const QString path = useNewAccountSet(4);
        QVERIFY(!path.isEmpty());
        const QString other = m_dir.filePath(QStringLiteral("other%1.dll").arg(m_file));
        if (restore)
            QVERIFY(makeAccountSet(other, 7));
        auto copy = [&](QString &err) {
            return restore ? kv::AccountSetFiles::restore(other, path, err, {})
                           : kv::AccountSetFiles::backup(path, other, err, {});
        };
        QString err;
        {
            auto cn = kv::OpenClientConnection();
            QVERIFY(cn.isOpen());
            QVERIFY(!copy(err));
            QVERIFY2(err.contains(QStringLiteral("连接")), qPrintable(err));
        }
        QCOMPARE(vl::OpenConnectionCount(path), 1);  // kept warm
        QVERIFY2(copy(err), qPrintable(err));
        QCOMPARE(vl::OpenConnectionCount(path), 0);
        auto cn = kv::OpenClientConnection();
        QCOMPARE(customerCount(cn), restore ? 7 : 4);
        vl::DbConnection copied(restore ? path : other, kv::DbPassword);
        QCOMPARE(customerCount(copied), restore ? 7 : 4);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kPeerVariable)) {
        QCoreApplication app(argc, argv);
        return runPeer(qEnvironmentVariable(kPeerVariable), qEnvironmentVariable(kPeerModeVariable));
    }
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        QCoreApplication app(argc, argv);
        return runSecondInstance(qEnvironmentVariable(kWriterVariable));
    }
    QCoreApplication app(argc, argv);
    TestWarmConnection test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_warm_connection.moc"
