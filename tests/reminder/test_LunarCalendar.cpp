// The lunar calendar against dates published in Chinese almanacs (new years, festivals, the
// leap second month of 2023, the leap fourth month of 2020, the leap sixth month of 2025, the
// new year's eves of 2024 (腊月三十) and 2025 (腊月廿九, a 29-day twelfth month)), and the rules
// that place a lunar birthday in a year: a missing 30th falls on the 29th, a leap-month birthday
// stays in the ordinary month unless the year has that leap month.
#include "app/reminder/LunarCalendar.h"

#include <QTest>

// Lets LunarDate be a column type of the QTest data rows below.
Q_DECLARE_METATYPE(kv::LunarDate)

class TestLunarCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a Gregorian day with its lunar date as {lunar year, month, leap, day}.
    // knownDates checks the conversion both ways.
    void knownDates_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<kv::LunarDate>("lunar");
        QTest::newRow("2020 new year") << QDate(2020, 1, 25) << kv::LunarDate{2020, 1, false, 1};
        QTest::newRow("2020 leap 4th month") << QDate(2020, 5, 23) << kv::LunarDate{2020, 4, true, 1};
        QTest::newRow("2021 new year") << QDate(2021, 2, 12) << kv::LunarDate{2021, 1, false, 1};
        QTest::newRow("2022 new year") << QDate(2022, 2, 1) << kv::LunarDate{2022, 1, false, 1};
        QTest::newRow("2023 new year") << QDate(2023, 1, 22) << kv::LunarDate{2023, 1, false, 1};
        QTest::newRow("2023 2nd month") << QDate(2023, 2, 20) << kv::LunarDate{2023, 2, false, 1};
        QTest::newRow("2023 leap 2nd month") << QDate(2023, 3, 22) << kv::LunarDate{2023, 2, true, 1};
        QTest::newRow("2023 leap 2nd month, 15th") << QDate(2023, 4, 5) << kv::LunarDate{2023, 2, true, 15};
        QTest::newRow("2023 3rd month") << QDate(2023, 4, 20) << kv::LunarDate{2023, 3, false, 1};
        QTest::newRow("2023 mid-autumn") << QDate(2023, 9, 29) << kv::LunarDate{2023, 8, false, 15};
        // The eve belongs to lunar year 2023. A day before the lunar new year keeps the year of
        // the previous lunar year.
        QTest::newRow("2024 new year's eve") << QDate(2024, 2, 9) << kv::LunarDate{2023, 12, false, 30};
        QTest::newRow("2024 new year") << QDate(2024, 2, 10) << kv::LunarDate{2024, 1, false, 1};
        QTest::newRow("2024 lantern festival") << QDate(2024, 2, 24) << kv::LunarDate{2024, 1, false, 15};
        QTest::newRow("2024 dragon boat") << QDate(2024, 6, 10) << kv::LunarDate{2024, 5, false, 5};
        QTest::newRow("2024 mid-autumn") << QDate(2024, 9, 17) << kv::LunarDate{2024, 8, false, 15};
        // 2024's twelfth month has 29 days, so the last day before the 2025 new year is the 29th.
        QTest::newRow("2025 new year's eve, 29th") << QDate(2025, 1, 28) << kv::LunarDate{2024, 12, false, 29};
        QTest::newRow("2025 new year") << QDate(2025, 1, 29) << kv::LunarDate{2025, 1, false, 1};
        QTest::newRow("2025 leap 6th month") << QDate(2025, 7, 25) << kv::LunarDate{2025, 6, true, 1};
        QTest::newRow("2025 mid-autumn") << QDate(2025, 10, 6) << kv::LunarDate{2025, 8, false, 15};
        QTest::newRow("2026 new year") << QDate(2026, 2, 17) << kv::LunarDate{2026, 1, false, 1};
    }

    void knownDates()
    {
        QFETCH(QDate, day);
        QFETCH(kv::LunarDate, lunar);
        const kv::LunarDate got = kv::LunarOf(day);
        // The dates are compared as text "year Lmonth day" so that a failure prints readable
        // values.
        QCOMPARE(QStringLiteral("%1 %2%3 %4").arg(got.year).arg(got.leap ? "L" : "").arg(got.month).arg(got.day),
                 QStringLiteral("%1 %2%3 %4").arg(lunar.year).arg(lunar.leap ? "L" : "").arg(lunar.month).arg(lunar.day));
        // Round trip: the lunar date must map back to the same Gregorian day.
        QCOMPARE(kv::GregorianOf(lunar), day);
    }

    // LunarMonthLength gives 29 or 30 for a month the year has. It gives 0 for a leap month the
    // year lacks. In this way a row shows whether a year has a given leap month.
    void monthLengths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<int>("length");
        QTest::newRow("2023 12th month") << 2023 << 12 << false << 30;
        QTest::newRow("2024 12th month") << 2024 << 12 << false << 29;
        QTest::newRow("2023 leap 2nd month") << 2023 << 2 << true << 29;
        QTest::newRow("2024 has no leap 2nd month") << 2024 << 2 << true << 0;
        QTest::newRow("2023 has no leap 3rd month") << 2023 << 3 << true << 0;
    }

    void monthLengths()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(int, length);
        QCOMPARE(kv::LunarMonthLength(year, month, leap), length);
    }

    // LunarBirthdayIn places a birthday of lunar month/leap/day in the given lunar year. A 30th in
    // a 29-day month moves to the 29th: the 2024 twelfth month gives 2025-01-28. A leap-month
    // birthday falls in the ordinary month when the year has no such leap month. 2025 has a leap
    // sixth month but no leap fourth, so the leap 4th month, 1st becomes the ordinary 4th month's
    // 1st, 2025-04-28.
    void birthdayInYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("falls");
        QTest::newRow("30th of a 30-day 12th month") << 2023 << 12 << false << 30 << QDate(2024, 2, 9);
        QTest::newRow("30th of a 29-day 12th month: the 29th") << 2024 << 12 << false << 30 << QDate(2025, 1, 28);
        QTest::newRow("leap 2nd month in 2023, which has it") << 2023 << 2 << true << 15 << QDate(2023, 4, 5);
        QTest::newRow("ordinary 2nd month in 2023") << 2023 << 2 << false << 15 << QDate(2023, 3, 6);
        QTest::newRow("leap 2nd month in 2024: the ordinary month") << 2024 << 2 << true << 15 << QDate(2024, 3, 24);
        QTest::newRow("leap 4th month, 1st, in 2025") << 2025 << 4 << true << 1 << QDate(2025, 4, 28);
        QTest::newRow("mid-autumn 2024") << 2024 << 8 << false << 15 << QDate(2024, 9, 17);
    }

    void birthdayInYear()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(int, day);
        QFETCH(QDate, falls);
        // The same day must also come out of LunarKeysOn, so a stored key and the day it is placed
        // on agree.
        QCOMPARE(kv::LunarBirthdayIn(year, month, leap, day), falls);
        // The keys of that day name the birthday: the day finds it.
        QVERIFY2(kv::LunarKeysOn(falls).contains(kv::LunarKey(month, leap, day)), qPrintable(kv::LunarKeysOn(falls).join(u' ')));
    }

    // LunarKeysOn lists every birthday key a day must match: its own "MM-DD" (with a leading L in
    // a leap month) and the keys that fall back onto it. On 2025-01-28, the last day of a 29-day
    // twelfth month with no leap twelfth, that gives 12-29 and 12-30, each plain and leap, which
    // is four keys. A day inside a leap month matches only its leap key. The ordinary month of a
    // year that has the leap month matches only the plain key. The same month in a year without it
    // also takes the L key. An invalid date gives no keys.
    void keysOfADay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("29-day 12th month's last day, no leap 12th")
            << QDate(2025, 1, 28) << QStringList{"12-29", "12-30", "L12-29", "L12-30"};
        QTest::newRow("30-day 12th month's 29th") << QDate(2024, 2, 8) << QStringList{"12-29", "L12-29"};
        QTest::newRow("in a leap month") << QDate(2023, 4, 5) << QStringList{"L02-15"};
        QTest::newRow("ordinary month of a year with its leap month") << QDate(2023, 3, 6) << QStringList{"02-15"};
        QTest::newRow("ordinary month of a year without its leap month") << QDate(2024, 3, 24) << QStringList{"02-15", "L02-15"};
        QTest::newRow("no day") << QDate() << QStringList{};
    }

    void keysOfADay()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, keys);
        QCOMPARE(kv::LunarKeysOn(day), keys);
    }

    // LunarKeyOf turns a birth date into its key and gives a null string for an invalid date.
    // ParseLunarKey reads a key back into month, leap and day. It refuses a thirteenth month and a
    // "/" separator.
    void keysOfBirthDates()
    {
        QCOMPARE(kv::LunarKeyOf(QDate(2023, 4, 5)).toString(), QStringLiteral("L02-15"));
        QCOMPARE(kv::LunarKeyOf(QDate(2024, 9, 17)).toString(), QStringLiteral("08-15"));
        QVERIFY(kv::LunarKeyOf(QDate()).isNull());
        int month = 0, day = 0;
        bool leap = false;
        QVERIFY(kv::ParseLunarKey(QStringLiteral("L04-01"), month, leap, day));
        QCOMPARE(QList<int>({month, leap ? 1 : 0, day}), QList<int>({4, 1, 1}));
        QVERIFY(!kv::ParseLunarKey(QStringLiteral("13-01"), month, leap, day));
        QVERIFY(!kv::ParseLunarKey(QStringLiteral("07/15"), month, leap, day));
    }

    // LunarText names months with 正月, 冬月 and 腊月 where those apply and prefixes a leap month with
    // 闰. Days are written as 初一 to 初十, then 二十, 廿一 and 三十.
    void texts_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("7-15") << 7 << false << 15 << QStringLiteral("农历七月十五");
        QTest::newRow("L4-1") << 4 << true << 1 << QStringLiteral("农历闰四月初一");
        QTest::newRow("12-30") << 12 << false << 30 << QStringLiteral("农历腊月三十");
        QTest::newRow("1-20") << 1 << false << 20 << QStringLiteral("农历正月二十");
        QTest::newRow("11-21") << 11 << false << 21 << QStringLiteral("农历冬月廿一");
        QTest::newRow("10-10") << 10 << false << 10 << QStringLiteral("农历十月初十");
    }

    void texts()
    {
        QFETCH(int, month);
        QFETCH(bool, leap);
        QFETCH(int, day);
        QFETCH(QString, text);
        QCOMPARE(kv::LunarText(month, leap, day), text);
    }
};

QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "test_LunarCalendar.moc"
