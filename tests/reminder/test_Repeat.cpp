// The days a repeating reminder falls on: end-of-month monthly reminders, 29 February yearly
// ones, weekly and every-N-days ones far from their first date, the last day of a rule, and how
// a rule reads.
#include "app/reminder/Repeat.h"

#include <QTest>

// Registers kv::RepeatRule with Qt's meta-type system, so it can be a QTest column type and be
// read back by QFETCH.
Q_DECLARE_METATYPE(kv::RepeatRule)

class TestRepeat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a first date, a rule, a span whose two ends both count, and the days expected
    // in it. A monthly rule keeps the first date's day and falls on a short month's last day: from
    // 31 January 2024 that is 29 February, 30 April and 30 June.
    void occurrences_data()
    {
        using kv::Repeat;
        QTest::addColumn<QDate>("first");
        QTest::addColumn<kv::RepeatRule>("rule");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<QDate>>("days");
        QTest::newRow("monthly on the 31st, leap year")
            << QDate(2024, 1, 31) << kv::RepeatRule{Repeat::Monthly, 1, {}} << QDate(2024, 1, 1) << QDate(2024, 6, 30)
            << QList<QDate>{{2024, 1, 31}, {2024, 2, 29}, {2024, 3, 31}, {2024, 4, 30}, {2024, 5, 31}, {2024, 6, 30}};
        QTest::newRow("monthly on the 31st, common-year February")
            << QDate(2022, 12, 31) << kv::RepeatRule{Repeat::Monthly, 1, {}} << QDate(2023, 2, 1) << QDate(2023, 3, 31)
            << QList<QDate>{{2023, 2, 28}, {2023, 3, 31}};
        // The clamp does not carry over: a rule started on 30 January falls on 28 February 2023,
        // then back on the 30th in March.
        QTest::newRow("monthly on the 30th keeps the 30th after February")
            << QDate(2023, 1, 30) << kv::RepeatRule{Repeat::Monthly, 1, {}} << QDate(2023, 2, 1) << QDate(2023, 3, 31)
            << QList<QDate>{{2023, 2, 28}, {2023, 3, 30}};
        // Months are stepped from the first date, not from the last occurrence: from 30 November
        // 2020, every three months reaches February 2024, clamped to the 29th, then 30 May.
        QTest::newRow("every 3 months, years later")
            << QDate(2020, 11, 30) << kv::RepeatRule{Repeat::Monthly, 3, {}} << QDate(2024, 1, 1) << QDate(2024, 12, 31)
            << QList<QDate>{{2024, 2, 29}, {2024, 5, 30}, {2024, 8, 30}, {2024, 11, 30}};
        QTest::newRow("yearly on 29 February, common years")
            << QDate(2024, 2, 29) << kv::RepeatRule{Repeat::Yearly, 1, {}} << QDate(2024, 1, 1) << QDate(2028, 12, 31)
            << QList<QDate>{{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}, {2027, 2, 28}, {2028, 2, 29}};
        // From Monday 1 January, every two weeks gives 1, 15 and 29 January and 12 February; a
        // span starting on 10 January drops the first, and the until date itself still counts.
        QTest::newRow("weekly, every 2 weeks, until a day")
            << QDate(2024, 1, 1) << kv::RepeatRule{Repeat::Weekly, 2, {2024, 2, 12}} << QDate(2024, 1, 10)
            << QDate(2024, 12, 31) << QList<QDate>{{2024, 1, 15}, {2024, 1, 29}, {2024, 2, 12}};
        // From 1 January 2000 to 5 March 2024 is 8830 days, a multiple of 10, so the span's first
        // day falls on 5 March.
        QTest::newRow("every 10 days, far from the first")
            << QDate(2000, 1, 1) << kv::RepeatRule{Repeat::EveryNDays, 10, {}} << QDate(2024, 3, 1) << QDate(2024, 3, 31)
            << QList<QDate>{{2024, 3, 5}, {2024, 3, 15}, {2024, 3, 25}};
        QTest::newRow("not before its first date")
            << QDate(2024, 3, 15) << kv::RepeatRule{Repeat::EveryNDays, 1, {}} << QDate(2024, 3, 1) << QDate(2024, 3, 16)
            << QList<QDate>{{2024, 3, 15}, {2024, 3, 16}};
        // An until date before the span leaves nothing; a default-built rule is a one-off on its
        // first date only.
        QTest::newRow("ended before the span") << QDate(2024, 1, 1) << kv::RepeatRule{Repeat::Weekly, 1, {2024, 1, 31}}
                                               << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QList<QDate>{};
        QTest::newRow("one-off") << QDate(2024, 2, 3) << kv::RepeatRule{} << QDate(2024, 2, 1) << QDate(2024, 2, 29)
                                 << QList<QDate>{{2024, 2, 3}};
    }

    void occurrences()
    {
        QFETCH(QDate, first);
        QFETCH(kv::RepeatRule, rule);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<QDate>, days);
        QCOMPARE(kv::OccurrencesBetween(first, rule, from, to), days);
    }

    // A rule that does not repeat reads as an empty string; an interval of 1 leaves the number
    // out, and an until date follows a comma in ISO form.
    void texts_data()
    {
        using kv::Repeat;
        QTest::addColumn<kv::RepeatRule>("rule");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << kv::RepeatRule{} << QString();
        QTest::newRow("yearly") << kv::RepeatRule{Repeat::Yearly, 1, {}} << QStringLiteral("每年");
        QTest::newRow("every 2 months until") << kv::RepeatRule{Repeat::Monthly, 2, {2025, 6, 30}}
                                              << QStringLiteral("每2个月，至2025-06-30");
        QTest::newRow("weekly") << kv::RepeatRule{Repeat::Weekly, 1, {}} << QStringLiteral("每周");
        QTest::newRow("every 3 days") << kv::RepeatRule{Repeat::EveryNDays, 3, {}} << QStringLiteral("每3天");
    }

    void texts()
    {
        QFETCH(kv::RepeatRule, rule);
        QFETCH(QString, text);
        QCOMPARE(kv::RepeatText(rule), text);
    }
};

QTEST_GUILESS_MAIN(TestRepeat)
#include "test_Repeat.moc"
