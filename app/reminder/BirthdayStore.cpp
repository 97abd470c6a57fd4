/*
 * Finds the customers whose birthday falls on one day or on a span of days. Each lookup runs two
 * kinds of query through select, which appends rows to the output: a Gregorian month-and-day
 * condition and a condition on lunar keys. read serves a single day, with an optional LIKE filter.
 * on with a non-blank filter ranks customers with CustomerFinder and keeps that day's birthdays in
 * rank order. between first maps every day of the span to its Gregorian and lunar keys, then
 * queries by range and turns each customer row into one occurrence per matching day.
 */
#include "app/reminder/BirthdayStore.h"

#include "app/data/DateConditions.h"
#include "app/data/TableColumns.h"
#include "app/lookup/CustomerFinder.h"
#include "app/reminder/LunarCalendar.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace kv {

namespace C = CustomerColumn;

namespace {

// One pattern is bound to all six LIKE placeholders, so read puts six copies in filterValues. They
// come before the birthday condition's values because this text comes first in the SQL. The
// trailing " and " joins the condition that follows.
const QString kFilter = QStringLiteral(
    "(jm like ? escape '\\' or name1 like ? escape '\\' or address like ? escape '\\'"
    " or tel1 like ? escape '\\' or tel2 like ? escape '\\' or tel3 like ? escape '\\') and ");
const QString kGregorian = QStringLiteral(" and ") + GregorianBirthdayTerm();
// The argument is the number of placeholders; every caller binds exactly that many keys after any
// filter values.
QString lunarCondition(qsizetype keys) { return LunarBirthdayCondition(keys); }
// Bound values per statement stay well under the engine's limit.
constexpr qsizetype kKeysPerStatement = 400;

// Used by read's stable_sort to merge the Gregorian and lunar results by id; rows with equal ids
// keep their query order.
bool byId(const BirthdayCustomer &a, const BirthdayCustomer &b) { return a.id < b.id; }

}  // namespace

// Gives 0 for an invalid date, a birth year of 1900 or earlier, or a result that is not positive.
// For example, born 1990-03-15 with day 2024-03-15 gives 34. A lunar birthday subtracts the lunar
// years of both dates instead.
int AgeTurned(const QDate &birthDate, bool lunar, const QDate &day)
{
    if (!birthDate.isValid() || birthDate.year() <= 1900)
        return 0;
    const int age = lunar ? LunarOf(day).year - LunarOf(birthDate).year : day.year() - birthDate.year();
    return age > 0 ? age : 0;
}

// A null filter makes read add no LIKE terms at all.
Outcome BirthdayStore::on(const QDate &day, QList<BirthdayCustomer> &out) { return read(day, nullptr, out); }

// A whitespace-only filter still goes to read as a filter, so the six LIKE terms apply with the
// pattern made from it.
Outcome BirthdayStore::on(const QDate &day, const QString &filter, QList<BirthdayCustomer> &out)
{
    if (filter.trimmed().isEmpty())
        return read(day, &filter, out);
    // A filter is matched as the quick search matches a keyword, and the birthdays listed in its order.
    QList<qint64> ranked;
    CustomerFinder finder(m_cn);
    // The finder's error text becomes this store's error.
    if (finder.rank(filter, ranked) != Outcome::Done)
        return fail(finder.errorText());
    QList<BirthdayCustomer> today;
    // The day's birthdays without any filter, then kept only where the ranked ids say.
    if (const Outcome read = on(day, today); read != Outcome::Done)
        return read;
    QHash<qint64, qsizetype> rowOf;
    for (qsizetype i = 0; i < today.size(); ++i)
        rowOf.insert(today[i].id, i);
    out.clear();
    // The output follows the ranked order. Ranked ids with no birthday that day are dropped, and
    // birthday customers the finder did not rank are left out.
    for (const qint64 id : ranked) {
        if (const auto row = rowOf.constFind(id); row != rowOf.cend())
            out.append(today[*row]);
    }
    return Outcome::Done;
}

// Rows are appended, not replacing out, so several queries can fill one list. lunarKey is set only
// when birthLunar is 'Y', and between relies on that to tell a lunar birthday from a Gregorian
// one.
Outcome BirthdayStore::select(const QString &condition, const QVariantList &values, QList<BirthdayCustomer> &out)
{
    const QString sql = kCustomerTable.selectSql({C::ID, C::number1, C::name1, C::jm, C::birthDate, C::address, C::tel1,
                                                  C::tel2, C::yb, C::lxr, C::birthLunar, C::birthLunarMonthDay})
        + QStringLiteral(" where ") + condition;
    QSqlQuery q = m_cn.exec(sql, values);
    // Fails before appending anything, so rows from an earlier select stay in out.
    if (!q.isActive())
        return fail();
    const RowReader row(q);
    while (q.next()) {
        const bool lunar = row.text(C::birthLunar) == QLatin1String("Y");
        out.append(BirthdayCustomer{row.number(C::ID), row.text(C::number1), row.text(C::name1), row.text(C::jm),
                                    row.value(C::birthDate).toDate(), row.text(C::address), row.text(C::tel1),
                                    row.text(C::tel2), row.text(C::yb), row.text(C::lxr),
                                    lunar ? row.text(C::birthLunarMonthDay) : QString()});
    }
    return Outcome::Done;
}

Outcome BirthdayStore::read(const QDate &day, const QString *filter, QList<BirthdayCustomer> &out)
{
    out.clear();
    QVariantList filterValues;
    QString filterSql;
    if (filter) {
        filterSql = kFilter;
        const QString pattern = ContainsPattern(*filter);
        for (int i = 0; i < 6; ++i)
            filterValues << pattern;
    }
    // The customers with the flag 'Y' born on the month and day of `day` (served by an index),
    // then those whose lunar birthday falls on it.
    if (const Outcome o = select(filterSql + BirthdayCondition() + kGregorian, filterValues + MonthDayValues(day), out);
        o != Outcome::Done)
        return o;
    // There can be more than one key, for the 30th of a short month or for a leap month the year
    // lacks. With no keys the lunar query is skipped.
    const QStringList keys = LunarKeysOn(day);
    if (!keys.isEmpty()) {
        QVariantList values = filterValues;
        for (const QString &key : keys)
            values << key;
        // Clearing here keeps a failed lunar query from returning only the Gregorian half of the
        // result.
        if (const Outcome o = select(filterSql + lunarCondition(keys.size()), values, out); o != Outcome::Done) {
            out.clear();
            return o;
        }
    }
    std::stable_sort(out.begin(), out.end(), byId);
    return Outcome::Done;
}

Outcome BirthdayStore::between(const QDate &from, const QDate &to, QList<BirthdayOccurrence> &out)
{
    out.clear();
    // An invalid or reversed span gives an empty list and Done.
    if (!from.isValid() || !to.isValid() || from > to)
        return Outcome::Done;
    // Which days each Gregorian month and day and each lunar key falls on in the span.
    QHash<QString, QList<QDate>> gregorian;
    QHash<QString, QList<QDate>> lunar;
    // Each day is filed under its "MM-dd" and its lunar keys. For example, 2023-02-28 is filed
    // under both "02-28" and "02-29", so a 29 February birthday lands on it.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        gregorian[day.toString(QStringLiteral("MM-dd"))] << day;
        if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
            gregorian[QStringLiteral("02-29")] << day;
        for (const QString &key : LunarKeysOn(day))
            lunar[key] << day;
    }

    QList<BirthdayCustomer> customers;
    // The month-and-day range of the span (served by the index on birthMonthDay), in two
    // pieces when it runs over the end of a year.
    const QString first = from.toString(QStringLiteral("MM-dd"));
    const QString last = to.toString(QStringLiteral("MM-dd"));
    const QString range = QStringLiteral("birthday_prompt='Y' and birthMonthDay>=? and birthMonthDay<=?") + kGregorian;
    QList<QVariantList> ranges;
    // From 365 days apart, the span covers every month and day. The zero-padded "MM-dd" strings
    // compare in calendar order. For example, 12-20 to 01-10 gives first > last, so two ranges are
    // used: 12-20..12-31 and 01-01..01-10.
    if (from.daysTo(to) >= 365)
        ranges << QVariantList{QStringLiteral("01-01"), QStringLiteral("12-31")};
    else if (first <= last)
        ranges << QVariantList{first, last};
    else
        ranges << QVariantList{first, QStringLiteral("12-31")} << QVariantList{QStringLiteral("01-01"), last};
    // A common-year 28 February in the span brings the 29 February birthdays.
    if (gregorian.contains(QStringLiteral("02-29")))
        ranges << QVariantList{QStringLiteral("02-29"), QStringLiteral("02-29")};
    // Every range appends to one list. A customer can come back twice, for example from a 02-29
    // range inside a full-year range; seen removes those repeats below.
    for (const QVariantList &values : ranges) {
        if (const Outcome o = select(range, values, customers); o != Outcome::Done)
            return o;
    }
    const QStringList keys = lunar.keys();
    // The keys go in chunks of kKeysPerStatement. For example, 900 keys give statements of 400,
    // 400 and 100.
    for (qsizetype i = 0; i < keys.size(); i += kKeysPerStatement) {
        const QStringList part = keys.mid(i, kKeysPerStatement);
        QVariantList values;
        for (const QString &key : part)
            values << key;
        if (const Outcome o = select(lunarCondition(part.size()), values, customers); o != Outcome::Done)
            return o;
    }

    QSet<QPair<qint64, qint64>> seen;  // a customer and a day, once (the ranges may overlap)
    for (const BirthdayCustomer &c : customers) {
        const bool isLunar = !c.lunarKey.isEmpty();
        // A lunar row looks up its key; a Gregorian row looks up its birth date's "MM-dd". A key
        // with no day in the span gives an empty list and no occurrence.
        const QList<QDate> days = isLunar ? lunar.value(c.lunarKey)
                                          : gregorian.value(c.birthDate.toString(QStringLiteral("MM-dd")));
        for (const QDate &day : days) {
            if (seen.contains({c.id, day.toJulianDay()}))
                continue;
            seen.insert({c.id, day.toJulianDay()});
            out.append(BirthdayOccurrence{day, c, AgeTurned(c.birthDate, isLunar, day)});
        }
    }
    // Sorted by day, then by id.
    std::sort(out.begin(), out.end(), [](const BirthdayOccurrence &a, const BirthdayOccurrence &b) {
        return a.day != b.day ? a.day < b.day : a.customer.id < b.customer.id;
    });
    return Outcome::Done;
}

}  // namespace kv
