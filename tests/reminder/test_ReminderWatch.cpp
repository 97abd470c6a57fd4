// The reminders announced while the program runs, with a fixed clock and a notification
// service of the test's own on a private session bus (ctest runs this under dbus-run-session):
// what is due is announced once, a new day's items after midnight, an item added during the day
// at the next look, nothing twice; 10 minutes / 1 hour / tomorrow put an announcement off and
// bring it back once; the tray icon counts the day's items and asks for today's window.
#include "ReminderFixture.h"
#include "app/reminder/Clock.h"
#include "app/reminder/ReminderWatch.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <memory>

// org.freedesktop.Notifications as a desktop offers it, recording every notification.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        shown.append({summary, body, actions});
        return uint(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

class TestReminderWatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;
    std::unique_ptr<kv::ManualClock> clock;
    FakeNotifications fake;
    QDBusConnection server = QDBusConnection(QString());

    // The user picks `action` on notification `id` (1 for the first shown).
    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        QVERIFY(server.send(signal));
    }

    QStringList bodies() const
    {
        QStringList out;
        for (const auto &n : fake.shown)
            out << n.summary + QLatin1Char('|') + n.body;
        return out;
    }

    // Lets the bus deliver what is under way.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(10);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeNotifications"));
        QVERIFY(server.registerObject(kPath, &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(kService));
    }

    void init()
    {
        clock = std::make_unique<kv::ManualClock>(QDateTime(QDate(2024, 2, 28), QTime(23, 58)));
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
        fake.shown.clear();
        QVERIFY(data->addCustomer(1, "C1", "闰日生", QDate(1988, 2, 29), "Y"));
        QVERIFY(data->addReminder(1, "今天的事", QDate(2024, 2, 28), 0, 2));
        QVERIFY(data->addReminder(2, "明天的事", QDate(2024, 2, 29), 1, 0));
    }

    void cleanup()
    {
        kvtest::checkTestEnd();
        data.reset();
        clock.reset();
    }

    void announcedOnceAndAfterMidnight()
    {
        kv::ReminderWatch watch;
        watch.start();
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(bodies(), QStringList{"今日提醒（1项）|提醒：无 今天的事"});
        QCOMPARE(fake.shown[0].actions,
                 QStringList({"later10", "10分钟后提醒", "later60", "1小时后提醒", "tomorrow", "明天提醒"}));
        QCOMPARE(watch.dueCount(), 1);
        QCOMPARE(watch.tray()->toolTip(), QStringLiteral("今日提醒：1项"));
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 1);

        // Past midnight, with the program still open: the new day's items, once.
        clock->advance(3 * 60);
        watch.check();
        QTRY_COMPARE(fake.shown.size(), 2);
        QCOMPARE(bodies().at(1), QStringLiteral("今日提醒（2项）|生日：闰日生 生日，满36岁\n提醒：闰日生 明天的事"));
        QCOMPARE(watch.tray()->toolTip(), QStringLiteral("今日提醒：2项"));
        watch.check();
        clock->advance(3600);
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 2);

        // A reminder added during the day: it alone, at the next look.
        QVERIFY(data->addReminder(3, "新加的", QDate(2024, 2, 29), 0, 1));
        watch.check();
        QTRY_COMPARE(fake.shown.size(), 3);
        QCOMPARE(bodies().at(2), QStringLiteral("今日提醒（1项）|提醒：全部客户 新加的"));
        QCOMPARE(watch.tray()->toolTip(), QStringLiteral("今日提醒：3项"));
    }

    void putOffFromTheNotification_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("seconds");
        QTest::newRow("10 minutes") << "later10" << 600;
        QTest::newRow("1 hour") << "later60" << 3600;
    }

    void putOffFromTheNotification()
    {
        QFETCH(QString, action);
        QFETCH(int, seconds);
        clock->set(QDateTime(QDate(2024, 2, 28), QTime(9, 0)));
        kv::ReminderWatch watch;
        watch.start();
        QTRY_COMPARE(fake.shown.size(), 1);
        settle();
        invoke(1, action);
        settle();
        clock->advance(seconds - 60);
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 1);
        clock->advance(60);
        watch.check();
        QTRY_COMPARE(fake.shown.size(), 2);
        QCOMPARE(bodies().at(1), bodies().at(0));
        clock->advance(seconds);
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 2);
    }

    void putOffUntilTomorrowFromTheTray()
    {
        clock->set(QDateTime(QDate(2024, 2, 28), QTime(17, 0)));
        kv::ReminderWatch watch;
        watch.start();
        QTRY_COMPARE(fake.shown.size(), 1);
        QAction *tomorrow = watch.tray()->contextMenu()->findChild<QAction *>(QStringLiteral("act_tomorrow"));
        QVERIFY(tomorrow);
        QCOMPARE(tomorrow->text(), QStringLiteral("明天再提醒"));
        tomorrow->trigger();
        clock->set(QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)));
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 1);
        // Tomorrow: the day's own items, and yesterday's put off to it.
        clock->set(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 30)));
        watch.check();
        QTRY_COMPARE(fake.shown.size(), 2);
        QCOMPARE(bodies().at(1),
                 QStringLiteral("今日提醒（3项）|生日：闰日生 生日，满36岁\n提醒：闰日生 明天的事\n提醒：无 今天的事"));
        watch.check();
        settle();
        QCOMPARE(fake.shown.size(), 2);
    }

    void todaySeenAtStartIsNotAnnounced()
    {
        clock->set(QDateTime(QDate(2024, 2, 28), QTime(8, 0)));
        kv::ReminderWatch watch;
        watch.start(true);
        settle();
        QCOMPARE(fake.shown.size(), 0);
        QCOMPARE(watch.dueCount(), 1);
        QVERIFY(data->addReminder(3, "新加的", QDate(2024, 2, 28), 0, 2));
        watch.check();
        QTRY_COMPARE(fake.shown.size(), 1);
        QCOMPARE(bodies().at(0), QStringLiteral("今日提醒（1项）|提醒：无 新加的"));
    }

    void trayOpensTodaysWindow()
    {
        kv::ReminderWatch watch;
        QSignalSpy opened(&watch, &kv::ReminderWatch::openTodayRequested);
        Q_EMIT watch.tray()->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(opened.size(), 1);
        Q_EMIT watch.tray()->activated(QSystemTrayIcon::Context);
        QCOMPARE(opened.size(), 1);
        watch.tray()->contextMenu()->findChild<QAction *>(QStringLiteral("actOpenToday"))->trigger();
        QCOMPARE(opened.size(), 2);
        // Clicking the notification itself.
        watch.start();
        QTRY_COMPARE(fake.shown.size(), 1);
        settle();
        invoke(1, QStringLiteral("default"));
        QTRY_COMPARE(opened.size(), 3);
    }
};

QTEST_MAIN(TestReminderWatch)
#include "test_ReminderWatch.moc"
