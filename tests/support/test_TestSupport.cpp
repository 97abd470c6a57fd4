// The test support fails fast: a failing assertion inside a scripted modal dialog ends its test
// instead of leaving the dialog open until the time-out, and a dialog that never appears is a
// failure, not a pass.
#include "support/TestSupport.h"

#include <QProcess>

class TestTestSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void modalFailuresAreReportedAndEndTheirTest()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(KV_MODAL_PROBE), {});
        QVERIFY(probe.waitForStarted());
        // A hang would last until the ctest time-out; a minute is far beyond any fast failure.
        const bool ended = probe.waitForFinished(60000);
        if (!ended)
            probe.kill();
        QVERIFY2(ended, "the probe hung on a failing modal dialog");
        const QString out = QString::fromUtf8(probe.readAll());
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ModalProbe::assertionInsideModalFails()")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ModalProbe::dialogThatNeverAppears() a modal dialog was expected but never appeared")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ModalProbe::unscriptedModalFails() an unscripted modal dialog stayed open: forgotten \"无人应答\"")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : ModalProbe::laterFunctionStillRuns()")), qPrintable(out));
        QCOMPARE(probe.exitCode(), 3);
    }

    void cleanupCheckSeesAnOpenConnection()
    {
        QVERIFY(kvtest::openConnections().isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("left-open"));
            QCOMPARE(kvtest::openConnections(), QStringList{QStringLiteral("left-open")});
        }
        QSqlDatabase::removeDatabase(QStringLiteral("left-open"));
        QVERIFY(kvtest::openConnections().isEmpty());
    }
};

QTEST_MAIN(TestTestSupport)
#include "test_TestSupport.moc"
