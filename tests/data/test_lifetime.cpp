// The program ends when its last window closes, but not when one window closes and the same
// handler shows the next (a restart after choosing another account set).
#include "app/main/Startup.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

class TestLifetime : public QObject
{
    Q_OBJECT

    // Runs the application's event loop until the program quits by itself, or until `fallbackMs`
    // when it does not; returns exec()'s exit code (0 = quit by the program, 99 = fallback).
    static int runUntilQuitOr(int fallbackMs)
    {
        QTimer::singleShot(fallbackMs, qApp, [] { QCoreApplication::exit(99); });
        return QCoreApplication::exec();
    }

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void initTestCase() { kv::InstallProgramLifetime(); }

    void lastWindowClosedEndsTheProgram()
    {
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QTimer::singleShot(50, window, &QWidget::close);
        QCOMPARE(runUntilQuitOr(5000), 0);
        QVERIFY(!kv::AnyWindowVisible());
    }

    void windowReplacedInTheSameHandlerKeepsItRunning()
    {
        auto *first = new QWidget;
        first->setAttribute(Qt::WA_DeleteOnClose);
        first->show();
        QWidget *second = nullptr;
        QTimer::singleShot(50, first, [&second, first] {
            first->close();
            second = new QDialog;  // as the login dialog follows the main window on a restart
            second->setAttribute(Qt::WA_DeleteOnClose);
            second->show();
        });
        QCOMPARE(runUntilQuitOr(500), 99);
        QVERIFY(second && second->isVisible());
        second->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestLifetime)
#include "test_lifetime.moc"
