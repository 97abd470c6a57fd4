// The account-set maker: a run killed half-way leaves nothing under the account set's name, so
// the next run (which never replaces an existing file) makes a complete one.
#include "app/data/AccountSet.h"
#include "support/AccountSetContents.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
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
};

QTEST_GUILESS_MAIN(TestMkAccountSet)
#include "test_mkaccountset.moc"
