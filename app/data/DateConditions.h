#pragma once
// Conditions on stored dates that the account set's indexes serve.
//
// Dates are stored as ISO text: "2024-03-07" for dates, "2024-03-07 09:30:00" for date-times
// (the driver writes a bound QDate / QDateTime so; dates in other forms, from older versions, are
// rewritten once when the file is upgraded, see NormaliseStoredDates in Schema.h). Each customer's
// birthday month and day is kept beside the birth date, in Acustom.birthMonthDay ("03-07"), by
// whatever writes the birth date (MonthDayOf below). The indexes are on these plain columns:
//     ix_prompt_rq         prompt(rq)
//     ix_acustom_monthday  Acustom(birthMonthDay) where birthday_prompt='Y'
//     ix_acustom_lunar     Acustom(birthLunarMonthDay) where birthday_prompt='Y' and birthLunar='Y'
// so a condition written as below is answered from the index (about a millisecond for 100,000
// rows) instead of reading every row, and any other tool that opens the file can use them too.
//
// Rules for the index to be used:
//   - compare the bare column (alias allowed): a.rq, never trim(rq) or a function of it;
//   - bind the values these functions give, in their order;
//   - for birthdays keep the term birthday_prompt='Y' as written, it selects the index.
//
// Usage (today's reminders of one kind, today's birthdays):
//     const QDate today = QDate::currentDate();
//     cn.exec("select ... from prompt as a where a.tag=1 and " + kv::DayCondition("a.rq"),
//             kv::DayValues(today));
//     cn.exec("select ... from Acustom where " + kv::BirthdayCondition(), kv::MonthDayValues(today));
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kv {

// "<column>>=? and <column><?": the rows dated on one day, at any time of it (the ISO text of a
// day and of every moment in it sorts from that day up to the next one). Bind DayValues.
// `column` is the reminder date (rq or a.rq).
inline QString DayCondition(const QString &column = QStringLiteral("rq"))
{
    return QStringLiteral("%1>=? and %1<?").arg(column);
}

// "birthday_prompt='Y' and birthMonthDay=?": the customers who want a birthday reminder and were
// born on this month and day of any year (29 February only in leap years, since only then is
// there such a day). Bind MonthDayValues. `table` is an alias of Acustom when the statement reads
// several tables ("b." for "ACustom b").
inline QString BirthdayCondition(const QString &table = QString())
{
    return QStringLiteral("%1birthday_prompt='Y' and %1birthMonthDay=?").arg(table);
}

// "birthday_prompt='Y' and birthLunarMonthDay in (?,...) and birthLunar='Y'": the customers who
// want a birthday reminder and keep their birthday by the lunar calendar, whose lunar month and
// day is one of `keys` keys (bind the keys, LunarKeysOn in app/reminder/LunarCalendar.h).
inline QString LunarBirthdayCondition(qsizetype keys)
{
    QStringList marks;
    for (qsizetype i = 0; i < keys; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("birthday_prompt='Y' and birthLunarMonthDay in (") + marks.join(QLatin1Char(','))
        + QStringLiteral(") and birthLunar='Y'");
}

// "(birthLunar is null or birthLunar<>'Y')": a birthday kept by the Gregorian calendar (the
// flag came later: Null on customers saved before it). Added to BirthdayCondition.
inline QString GregorianBirthdayTerm() { return QStringLiteral("(birthLunar is null or birthLunar<>'Y')"); }

// The day and the next one.
inline QVariantList DayValues(const QDate &day) { return {day, day.addDays(1)}; }

// The value of Acustom.birthMonthDay for a birth date: "MM-dd", or Null for no date. Every write
// of birthDate writes this with it.
inline QVariant MonthDayOf(const QDate &birthDate)
{
    return birthDate.isValid() ? QVariant(birthDate.toString(QStringLiteral("MM-dd"))) : QVariant(QMetaType(QMetaType::QString));
}

inline QVariantList MonthDayValues(const QDate &day) { return {MonthDayOf(day)}; }

}  // namespace kv
