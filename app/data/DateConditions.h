#pragma once
// Conditions on stored dates that the account set's indexes serve.
//
// Dates are stored as text ("2024-03-07", "2024-03-07 09:30:00"; rows written by older versions
// may hold short forms such as "2024-3-7"). year(), month() and day() read every such form, and
// the account set carries indexes on exactly these expressions:
//     ix_prompt_day        prompt(year(rq), month(rq), day(rq))
//     ix_acustom_birthday  Acustom(month(birthDate), day(birthDate)) where birthday_prompt='Y'
// so a condition written as below is answered from the index (about a millisecond for 100,000
// rows) instead of reading the date of every row (about half a second), and finds exactly the
// rows the functions find, whatever form a date is stored in.
//
// Rules for the index to be used:
//   - write the function over the bare column (alias allowed): year(a.rq), never year(trim(rq));
//   - compare with "=" against bound whole numbers (int), never text: '3' is not 3;
//   - for birthdays keep the term birthday_prompt='Y' as written, it selects the index.
//
// Usage (today's reminders of one kind, today's birthdays):
//     const QDate today = QDate::currentDate();
//     cn.exec("select ... from prompt as a where a.tag=1 and " + kv::DayCondition("a.rq"),
//             {today.year(), today.month(), today.day()});
//     cn.exec("select ... from Acustom where " + kv::BirthdayCondition(),
//             {today.month(), today.day()});
// or bind the values with kv::DayValues(today) / kv::MonthDayValues(today) on a QSqlQuery.
#include <QDate>
#include <QString>
#include <QVariantList>

namespace kv {

// "year(<column>)=? and month(<column>)=? and day(<column>)=?": the rows dated on one day, at
// any time of it. Bind year, month, day (DayValues). `column` is the reminder date (rq or a.rq).
inline QString DayCondition(const QString &column = QStringLiteral("rq"))
{
    return QStringLiteral("year(%1)=? and month(%1)=? and day(%1)=?").arg(column);
}

// "birthday_prompt='Y' and month(birthDate)=? and day(birthDate)=?": the customers who want a
// birthday reminder and were born on this month and day of any year (29 February only in leap
// years, since only then is there such a day). Bind month, day (MonthDayValues). `table` is an
// alias of Acustom when the statement reads several tables ("b." for "ACustom b").
inline QString BirthdayCondition(const QString &table = QString())
{
    return QStringLiteral("%1birthday_prompt='Y' and month(%1birthDate)=? and day(%1birthDate)=?").arg(table);
}

inline QVariantList DayValues(const QDate &day) { return {day.year(), day.month(), day.day()}; }
inline QVariantList MonthDayValues(const QDate &day) { return {day.month(), day.day()}; }

}  // namespace kv
