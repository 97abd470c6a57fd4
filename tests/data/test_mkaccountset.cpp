// The account-set maker: a run killed half-way leaves nothing under the account set's name, so
// the next run (which never replaces an existing file) makes a complete one. Its copy
// (--copy SOURCE TARGET): the whole account set arrives, a target that holds one is replaced only
// with --replace, a copy killed half-way leaves the target as it was; the server variant
// (support/TestEngine.h) copies to and from the test server.
#include "app/data/AccountSet.h"
#include "support/AccountSetContents.h"
#include "support/PrivatePostgres.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString maker() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mkaccountset"); }

// True when `path` opens with the account-set key and holds every table of an account set.
bool complete(const QString &path)
{
    for (const QString &table : kvtest::kBusinessTables + kvtest::kKeptTables) {
        if (kv::FindTable(path, table) != kv::TableCheck::Present)
            return false;
    }
    return true;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runMaker(const QStringList &args)
{
    QProcess p;
    p.start(maker(), args);
    Run run;
    if (!p.waitForFinished(120000))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The account sets of a test: files in a temporary folder and, in the server variant, databases
// on the test server; all removed at the end.
class Places
{
public:
    ~Places()
    {
        for (const QString &uri : m_databases)
            kvtest::DropServerDatabase(uri);
    }
    // A file name or an empty server database.
    QString empty(bool server)
    {
        if (server) {
            m_databases << kvtest::NewServerDatabase();
            return m_databases.last();
        }
        return m_dir.filePath(QStringLiteral("帐套%1.dll").arg(++m_files));
    }
    QString accountSet(bool server, int customers, const QString &tag)
    {
        const QString path = empty(server);
        QString err;
        if (!kv::CreateAccountSetAt(path, kv::AccountSetContent::Delivered, err) || !kvtest::addBusinessRows(path, customers, tag))
            qWarning("account set %s not made: %s", qPrintable(path), qPrintable(err));
        return path;
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QStringList m_databases;
    int m_files = 0;
};

// Adds `customers` customers (with a record and a reminder each) in a few statements, for a copy
// that lasts a while.
bool addManyCustomers(const QString &path, int customers)
{
    vl::DbConnection cn(path, kv::DbPassword);
    vl::Transaction tx(cn);
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1000 union all select i+1 from n where i<%1) ")
                                .arg(1000 + customers - 1);
    return cn.exec(numbers + QStringLiteral("insert into Acustom(ID,number1,name1,address,bz) select i,'K'||i,'客户'||i,"
                                            "'华兴路'||i||'号',? from n"),
                   {QString(300, QChar(u'备'))})
               .isActive()
        && cn.exec(numbers + QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,nr,je) select i,i,"
                                            "'2024-03-07 15:30:12','拜访'||i,12.5 from n"))
               .isActive()
        && cn.exec(numbers + QStringLiteral("insert into prompt(id,content,rq,khid,tag) select i,'回访'||i,'2024-03-08',i,0 from n"))
               .isActive()
        && cn.exec(QStringLiteral("update idtable set maxid=? where tablename in ('CustomLb','ACustomOperation','prompt')"),
                   {1000 + customers})
               .isActive()
        && tx.commit();
}

}  // namespace

class TestMkAccountSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void killedRunLeavesNoFileAndTheNextRunMakesOne()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("帐套.dll"));
        QProcess run;
        run.start(maker(), {target});
        QVERIFY(run.waitForStarted());
        // Killed as soon as it has put anything into the folder.
        QElapsedTimer waited;
        waited.start();
        while (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()
               && run.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::usleep(200);
        run.kill();
        run.waitForFinished();
        if (QFileInfo::exists(target))
            QVERIFY2(complete(target), "a killed run left an incomplete account set");

        QProcess again;
        again.start(maker(), {QStringLiteral("--keep"), target});
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitCode(), 0);
        QVERIFY(complete(target));
    }

    // Each way between a file and the engine of the variant (a file, or the test server).
    void copy_data()
    {
        QTest::addColumn<bool>("serverSource");
        QTest::addColumn<bool>("serverTarget");
        const bool server = kvtest::OnServer();
        QTest::newRow(server ? "file to server" : "file to file") << false << server;
        QTest::newRow(server ? "server to file" : "file to file again") << server << false;
    }
    void copy()
    {
        QFETCH(bool, serverSource);
        QFETCH(bool, serverTarget);
        Places places;
        const QString source = places.accountSet(serverSource, 12, QStringLiteral("甲"));
        const kvtest::Contents copied = kvtest::contents(source);
        const QString target = places.accountSet(serverTarget, 3, QStringLiteral("乙"));
        const kvtest::Contents old = kvtest::contents(target);

        Run refused = runMaker({QStringLiteral("--copy"), source, target});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("已经")) && refused.err.contains(QStringLiteral("(add --replace to replace it)")),
                 qPrintable(refused.err));
        QCOMPARE(kvtest::contents(target), old);

        Run replaced = runMaker({QStringLiteral("--copy"), QStringLiteral("--replace"), source, target});
        QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
        QCOMPARE(replaced.out, QStringLiteral("copied %1 to %2\n").arg(source, target));
        QCOMPARE(kvtest::contents(target), copied);

        const QString fresh = places.empty(serverTarget);
        Run made = runMaker({QStringLiteral("--copy"), source, fresh});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        QCOMPARE(kvtest::contents(fresh), copied);
        // A customer added to the copy takes the number after the source's last one.
        vl::DbConnection cn(fresh, kv::DbPassword);
        QCOMPARE(kv::GetNewId(cn, QStringLiteral("CustomLb")).value_or(0), 12 * 2 + 1);
    }

    void copyRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("source missing") << "source missing" << "帐套文件“%1”不存在。";
        QTest::newRow("source no account set") << "source no account set" << "不是帐套（没有表 ACustomOperation）。";
        QTest::newRow("server unreachable") << "server unreachable" << "无法连接目标服务器帐套“%1”：";
        QTest::newRow("usage") << "usage" << "usage: mkaccountset";
    }
    void copyRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        Places places;
        QString source = places.accountSet(false, 1, QStringLiteral("甲"));
        QString target = places.empty(false);
        QStringList args{QStringLiteral("--copy"), source, target};
        if (kind == QLatin1String("source missing")) {
            args[1] = places.folder() + QStringLiteral("/没有.dll");
            words = words.arg(args[1]);
        } else if (kind == QLatin1String("source no account set")) {
            vl::DbConnection cn(target, kv::DbPassword, QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec(QStringLiteral("create table cssz(id integer)")).isActive());
            args = QStringList{QStringLiteral("--copy"), target, places.empty(false)};
        } else if (kind == QLatin1String("server unreachable")) {
            args[2] = QStringLiteral("postgresql://kvtest@127.0.0.1:%1/kv").arg(kvtest::freeLoopbackPort());
            words = words.arg(args[2]);
        } else {
            args.removeLast();
        }
        const Run run = runMaker(args);
        QCOMPARE(run.exitCode, kind == QLatin1String("usage") ? 2 : 1);
        QVERIFY2(run.err.contains(words), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFileInfo::exists(args.value(2)) || kind == QLatin1String("source no account set"));
    }

    // Killed while it copies (it has said how far it has come): the account set it was replacing
    // is there as it was, and the next run copies it whole.
    void killedCopyLeavesTheTargetAsItWas()
    {
        const bool server = kvtest::OnServer();
        Places places;
        const QString source = places.accountSet(false, 2, QStringLiteral("甲"));
        QVERIFY(addManyCustomers(source, 60000));
        const QString target = places.accountSet(server, 3, QStringLiteral("乙"));
        const kvtest::Contents old = kvtest::contents(target);
        const QByteArray oldBytes = server ? QByteArray() : kvtest::fileBytes(target);

        QProcess run;
        run.start(maker(), {QStringLiteral("--copy"), QStringLiteral("--replace"), source, target});
        QVERIFY(run.waitForStarted());
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("copying: ") && run.state() == QProcess::Running && waited.elapsed() < 60000) {
            run.waitForReadyRead(100);
            out += run.readAllStandardOutput();
        }
        QVERIFY2(out.contains("copying: "), out.constData());
        run.kill();
        run.waitForFinished();
        QCOMPARE(kvtest::contents(target), old);
        if (!server)
            QCOMPARE(kvtest::fileBytes(target), oldBytes);

        const Run again = runMaker({QStringLiteral("--copy"), QStringLiteral("--replace"), source, target});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(kvtest::rowCount(target, QStringLiteral("Acustom")), 60002);
    }
};

QTEST_GUILESS_MAIN(TestMkAccountSet)
#include "test_mkaccountset.moc"
