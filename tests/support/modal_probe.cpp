// Not a test of its own: test_TestSupport runs this program and expects both functions to fail
// quickly (an assertion failing inside a modal dialog, a dialog that never appears, a dialog no
// test scripted).
#include "support/TestSupport.h"

#include <QDialog>

class ModalProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void assertionInsideModalFails()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("probeDialog"));
        kvtest::onNextModal([](QWidget *modal) { QCOMPARE(modal->objectName(), QStringLiteral("a wrong name")); });
        dialog.exec();
    }

    void dialogThatNeverAppears()
    {
        kvtest::onNextModal([](QWidget *modal) { modal->close(); }, 200);
        QTest::qWait(50);
    }

    void unscriptedModalFails()
    {
        kvtest::unscriptedModalLimitMs() = 300;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("forgotten"));
        dialog.setWindowTitle(QStringLiteral("无人应答"));
        dialog.exec();
    }

    void laterFunctionStillRuns() { QVERIFY(true); }
};

QTEST_MAIN(ModalProbe)
#include "modal_probe.moc"
