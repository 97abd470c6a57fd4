/*
 * Computes the dates of a repeating reminder by counting steps from its first date. NthOccurrence
 * gives one occurrence. OccurrencesBetween starts near the span with firstStepNear and walks
 * forward step by step. OccurrenceFrom and RepeatText build on these.
 */
#include "app/reminder/Repeat.h"

namespace kv {

QDate NthOccurrence(const QDate &first, const RepeatRule &rule, qint64 n)
{
    // An `every` below 1 is read as 1, and step n lies n×every units after the first date.
    const qint64 steps = n * qMax(1, rule.every);
    switch (rule.kind) {
    case Repeat::None:
        return n == 0 ? first : QDate();
    case Repeat::Yearly:
        return first.addYears(int(steps));  // 29 February becomes 28 February in a common year
    case Repeat::Monthly:
        return first.addMonths(int(steps));  // a day the month lacks becomes its last day
    case Repeat::Weekly:
        return first.addDays(7 * steps);
    case Repeat::EveryNDays:
        return first.addDays(steps);
    }
    return {};
}

namespace {

// A number of steps at which the occurrences are at or before `from` (or the first one).
qint64 firstStepNear(const QDate &first, const RepeatRule &rule, const QDate &from)
{
    const int every = qMax(1, rule.every);
    const qint64 days = first.daysTo(from);
    if (days <= 0)
        return 0;
    switch (rule.kind) {
    case Repeat::Yearly:
        // Yearly and monthly take one step off, so the start falls at or before `from` even when
        // its day of the year or month comes later. For a monthly reminder first dated 31 January
        // 2024, a `from` of 2 May 2024 gives 4−1 = 3 steps, which is 30 April.
        return qMax<qint64>(0, (from.year() - first.year()) / every - 1);
    case Repeat::Monthly:
        return qMax<qint64>(0, ((from.year() - first.year()) * 12 + from.month() - first.month()) / every - 1);
    case Repeat::Weekly:
        return days / (7 * every);
    case Repeat::EveryNDays:
        return days / every;
    case Repeat::None:
        break;
    }
    return 0;
}

}  // namespace

QList<QDate> OccurrencesBetween(const QDate &first, const RepeatRule &rule, const QDate &from, const QDate &to)
{
    QList<QDate> days;
    if (!first.isValid() || from > to)
        return days;
    // The walk stops at the earlier of the rule's last day and `to`.
    const QDate last = rule.until.isValid() && rule.until < to ? rule.until : to;
    if (!rule.repeats()) {
        if (first >= from && first <= last)
            days << first;
        return days;
    }
    // Steps before `from` are skipped, not listed. The loop ends at the first step past the last
    // day, or at an invalid date.
    for (qint64 n = firstStepNear(first, rule, from);; ++n) {
        const QDate day = NthOccurrence(first, rule, n);
        if (!day.isValid() || day > last)
            break;
        if (day >= from)
            days << day;
    }
    return days;
}

QDate OccurrenceFrom(const QDate &first, const RepeatRule &rule, const QDate &day)
{
    if (!first.isValid() || !rule.repeats() || day <= first)
        return first;
    // The occurrences fall at least once a few years (every 999 years at the very most).
    const QList<QDate> next = OccurrencesBetween(first, rule, day, day.addYears(qMax(1, rule.every) + 1));
    if (!next.isEmpty())
        return next.first();
    // Nothing lies ahead. When the rule never ends, or ends before its first date, the first date
    // stands. Otherwise the result is the last occurrence up to the rule's last day, searched for
    // in a window of the same length before that day.
    if (!rule.until.isValid() || rule.until < first)
        return first;
    const QList<QDate> ended = OccurrencesBetween(first, rule, rule.until.addYears(-qMax(1, rule.every) - 1), rule.until);
    return ended.isEmpty() ? first : ended.last();
}

QString RepeatText(const RepeatRule &rule)
{
    const int every = qMax(1, rule.every);
    QString text;
    switch (rule.kind) {
    case Repeat::None:
        return {};
    case Repeat::Yearly:
        text = every == 1 ? QStringLiteral("每年") : QStringLiteral("每%1年").arg(every);
        break;
    case Repeat::Monthly:
        text = every == 1 ? QStringLiteral("每月") : QStringLiteral("每%1个月").arg(every);
        break;
    case Repeat::Weekly:
        text = every == 1 ? QStringLiteral("每周") : QStringLiteral("每%1周").arg(every);
        break;
    case Repeat::EveryNDays:
        text = every == 1 ? QStringLiteral("每天") : QStringLiteral("每%1天").arg(every);
        break;
    }
    if (rule.until.isValid())
        text += QStringLiteral("，至") + rule.until.toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

}  // namespace kv
