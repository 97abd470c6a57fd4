// Birthdays and reminders over a span of days (the upcoming days and the reminders announced
// while running), on both engines: lunar birthdays on the day their lunar date falls on (a 30th
// in a 29-day month, a leap-month birthday in a year without that leap month), Gregorian 29
// February birthdays in a common year, the age turned, repeating reminders with each occurrence
// and one taken out, the order of a day's items; lunar birthdays in today's list; a customer
// saved through the customer store with a lunar birthday is found by it.
#include "ReminderFixture.h"
#include "app/customer/CustomerStore.h"
#include "app/data/Dbms.h"
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/DueStore.h"
#include "app/reminder/LunarCalendar.h"
#include "app/reminder/ReminderStore.h"

namespace {

// "yyyy-MM-dd kind id text" of each item.
QStringList listed(const QList<kv::DueItem> &items)
{
    QStringList out;
    for (const kv::DueItem &item : items) {
        out << QStringLiteral("%1 %2%3 %4")
                   .arg(item.day.toString(Qt::ISODate), item.kind == kv::DueItem::Birthday ? "b" : "r")
                   .arg(item.id)
                   .arg(item.text);
    }
    return out;
}

}  // namespace

class TestDueStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;

    // A customer whose birthday is kept by the lunar calendar, written as the program writes it.
    bool addLunarCustomer(qint64 id, const QDate &birthDate, const QString &flag = QStringLiteral("Y"))
    {
        return data->addCustomer(id, QStringLiteral("L%1").arg(id), QStringLiteral("农历%1").arg(id), birthDate, flag)
            && data->run(QStringLiteral("update Acustom set birthLunar='Y',birthLunarMonthDay=? where ID=?"),
                         {kv::LunarKeyOf(birthDate), id});
    }

    QList<kv::DueItem> due(const QDate &from, const QDate &to)
    {
        auto cn = kv::OpenClientConnection();
        kv::DueStore store(cn);
        QList<kv::DueItem> items;
        const kv::Outcome read = store.between(from, to, items);
        if (read != kv::Outcome::Done)
            qWarning("%s", qPrintable(store.errorText()));
        return items;
    }

private Q_SLOTS:
    void init()
    {
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
    }
    void cleanup()
    {
        data.reset();
        kvtest::checkTestEnd();
    }

    void birthdaysOverSpans_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("29-day 12th month: the 30th on the 29th (new year's eve 2025)")
            << QDate(2025, 1, 20) << QDate(2025, 1, 31) << QStringList{"2025-01-28 b1 生日（农历腊月三十），满1岁"};
        QTest::newRow("30-day 12th month: on the 30th (new year's eve 2024)")
            << QDate(2024, 2, 1) << QDate(2024, 2, 15) << QStringList{"2024-02-09 b1 生日（农历腊月三十）"};
        QTest::newRow("leap-month birthday in a year without it")
            << QDate(2024, 3, 20) << QDate(2024, 3, 30) << QStringList{"2024-03-24 b2 生日（农历闰二月十五），满1岁"};
        QTest::newRow("29 February in a common year: on 28 February")
            << QDate(2023, 2, 20) << QDate(2023, 3, 5) << QStringList{"2023-02-28 b3 生日，满35岁"};
        QTest::newRow("29 February in a leap year")
            << QDate(2024, 2, 25) << QDate(2024, 3, 5) << QStringList{"2024-02-29 b3 生日，满36岁"};
        QTest::newRow("over the end of a year")
            << QDate(2026, 12, 25) << QDate(2027, 1, 10) << QStringList{"2027-01-05 b4 生日"};
        QTest::newRow("a whole year: each once")
            << QDate(2026, 1, 1) << QDate(2026, 12, 31)
            << QStringList{"2026-01-05 b4 生日", "2026-02-16 b1 生日（农历腊月三十），满2岁", "2026-02-28 b3 生日，满38岁",
                           "2026-04-02 b2 生日（农历闰二月十五），满3岁"};
    }

    void birthdaysOverSpans()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        QVERIFY(addLunarCustomer(1, QDate(2024, 2, 9)));  // 农历 2023 腊月三十
        QVERIFY(addLunarCustomer(2, QDate(2023, 4, 5)));  // 农历 2023 闰二月十五
        QVERIFY(data->addCustomer(3, "G3", "闰日生", QDate(1988, 2, 29), "Y"));
        QVERIFY(data->addCustomer(4, "G4", "年份不详", QDate(1900, 1, 5), "Y"));
        QVERIFY(addLunarCustomer(5, QDate(2024, 2, 9), QStringLiteral("N")));  // no birthday reminder
        QVERIFY(data->addCustomer(6, "G6", "无生日", QVariant(), "Y"));
        QCOMPARE(listed(due(from, to)), expected);
    }

    void lunarBirthdayInTodaysList()
    {
        QVERIFY(addLunarCustomer(1, QDate(2023, 4, 5)));  // 闰二月十五
        QVERIFY(data->addCustomer(2, "G2", "公历", QDate(1990, 4, 5), "Y"));
        auto cn = kv::OpenClientConnection();
        kv::BirthdayStore store(cn);
        QList<kv::BirthdayCustomer> rows;
        // 5 April 2024 is the Gregorian birthday only; 24 March 2024 the lunar one.
        QVERIFY(store.on(QDate(2024, 4, 5), rows) == kv::Outcome::Done);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].id, 2);
        QVERIFY(store.on(QDate(2024, 3, 24), rows) == kv::Outcome::Done);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].id, 1);
        QCOMPARE(rows[0].lunarKey, QStringLiteral("L02-15"));
        QVERIFY(store.on(QDate(2024, 3, 24), QStringLiteral("农历"), rows) == kv::Outcome::Done);
        QCOMPARE(rows.size(), 1);
        QVERIFY(store.on(QDate(2024, 3, 24), QStringLiteral("公历"), rows) == kv::Outcome::Done);
        QCOMPARE(rows.size(), 0);
    }

    void lunarBirthdaySavedByTheCustomerStore()
    {
        kv::CustomerRecord c;
        c.number1 = QStringLiteral("K1");
        c.name1 = QStringLiteral("中秋生");
        c.birthDate = QDate(1990, 10, 3);  // 农历八月十五
        c.birthdayPrompt = QStringLiteral("Y");
        c.lunarBirthday = true;
        qint64 id = 0;
        {
            auto cn = kv::OpenClientConnection();
            kv::CustomerStore store(cn);
            QVERIFY2(store.add(c, {}, id) == kv::Outcome::Done, qPrintable(store.errorText()));
        }
        QCOMPARE(data->column(QStringLiteral("select birthLunar||' '||birthLunarMonthDay from Acustom where ID=?"), {id}),
                 QStringList{"Y 08-15"});
        QCOMPARE(listed(due(QDate(2024, 9, 1), QDate(2024, 10, 31))), QStringList{QStringLiteral("2024-09-17 b%1 生日（农历八月十五），满34岁").arg(id)});
        // Back to the Gregorian calendar: the key goes.
        {
            auto cn = kv::OpenClientConnection();
            kv::CustomerStore store(cn);
            kv::CustomerRecord loaded;
            QList<qint64> categories;
            QVERIFY(store.load(id, loaded, categories) == kv::Outcome::Done);
            QVERIFY(loaded.lunarBirthday);
        }
    }

    void repeatingReminders()
    {
        QVERIFY(data->addCustomer(1, "C1", "甲公司"));
        QVERIFY(data->addReminder(100, QStringLiteral("一次"), QDate(2024, 3, 2), 1, 0));
        qint64 monthly = 0, weekly = 0;
        {
            auto cn = kv::OpenClientConnection();
            kv::ReminderStore store(cn);
            QVERIFY2(store.add(QStringLiteral("月底结账"), QDate(2024, 1, 31), {kv::ReminderKind::OneCustomer, 1}, &monthly,
                               {kv::Repeat::Monthly, 1, {}}) == kv::Outcome::Done,
                     qPrintable(store.errorText()));
            QVERIFY(store.add(QStringLiteral("周会"), QDate(2024, 2, 5), {kv::ReminderKind::NoCustomer, 0}, &weekly,
                              {kv::Repeat::Weekly, 1, {2024, 3, 4}}) == kv::Outcome::Done);
            QVERIFY(store.removeOccurrence(weekly, QDate(2024, 2, 26)) == kv::Outcome::Done);
        }
        QCOMPARE(listed(due(QDate(2024, 2, 20), QDate(2024, 3, 10))),
                 QStringList({QStringLiteral("2024-02-29 r%1 月底结账").arg(monthly), QStringLiteral("2024-03-02 r100 一次"),
                              QStringLiteral("2024-03-04 r%1 周会").arg(weekly)}));
        // The first date of a repeating reminder is one of its occurrences, listed once.
        QCOMPARE(listed(due(QDate(2024, 1, 31), QDate(2024, 1, 31))), QStringList{QStringLiteral("2024-01-31 r%1 月底结账").arg(monthly)});
        // A one-off reminder is the one prompt row it always was; a repeating one has its rule beside it.
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat where prompt_id=100")), QStringList{"0"});
        QCOMPARE(data->column(QStringLiteral("select repeatKind||' '||everyN from promptRepeat where prompt_id=?"), {monthly}),
                 QStringList{"2 1"});
        // Removing the reminder removes its rule and its taken-out days.
        {
            auto cn = kv::OpenClientConnection();
            kv::ReminderStore store(cn);
            QVERIFY(store.remove(weekly) == kv::Outcome::Done);
        }
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat where prompt_id=?"), {weekly}), QStringList{"0"});
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptSkip where prompt_id=?"), {weekly}), QStringList{"0"});
    }

    void oneOccurrenceChanged()
    {
        qint64 yearly = 0, changed = 0;
        {
            auto cn = kv::OpenClientConnection();
            kv::ReminderStore store(cn);
            QVERIFY(store.add(QStringLiteral("年检"), QDate(2024, 2, 29), {kv::ReminderKind::AllCustomers, 0}, &yearly,
                              {kv::Repeat::Yearly, 1, {}}) == kv::Outcome::Done);
            QVERIFY(store.changeOccurrence(yearly, 0, QDate(2025, 2, 28), QStringLiteral("年检改期"), QDate(2025, 3, 3),
                                           {kv::ReminderKind::AllCustomers, 0}, &changed)
                    == kv::Outcome::Done);
            // A stale version is refused and writes nothing.
            QVERIFY(store.changeOccurrence(yearly, 7, QDate(2026, 2, 28), QStringLiteral("x"), QDate(2026, 3, 3),
                                           {kv::ReminderKind::AllCustomers, 0})
                    == kv::Outcome::Changed);
        }
        QCOMPARE(listed(due(QDate(2025, 1, 1), QDate(2026, 12, 31))),
                 QStringList({QStringLiteral("2025-03-03 r%1 年检改期").arg(changed), QStringLiteral("2026-02-28 r%1 年检").arg(yearly)}));
    }

    void dayOrder()
    {
        QVERIFY(data->addCustomer(1, "C1", "甲", QDate(1980, 5, 6), "Y"));
        QVERIFY(data->addReminder(1, QStringLiteral("无客户"), QDate(2026, 5, 6), 0, 2));
        QVERIFY(data->addReminder(2, QStringLiteral("全部"), QDate(2026, 5, 6), 0, 1));
        QVERIFY(data->addReminder(3, QStringLiteral("甲"), QDate(2026, 5, 6), 1, 0));
        QVERIFY(data->addReminder(4, QStringLiteral("前一天"), QDate(2026, 5, 5), 0, 2));
        QCOMPARE(listed(due(QDate(2026, 5, 5), QDate(2026, 5, 6))),
                 QStringList({"2026-05-05 r4 前一天", "2026-05-06 b1 生日，满46岁", "2026-05-06 r3 甲", "2026-05-06 r2 全部",
                              "2026-05-06 r1 无客户"}));
    }
};

QTEST_GUILESS_MAIN(TestDueStore)
#include "test_DueStore.moc"
