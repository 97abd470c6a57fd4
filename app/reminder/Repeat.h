#pragma once
// Repeating reminders: the days on which a reminder falls, from its first date (prompt.rq) by
// its rule (promptRepeat), up to an optional last day.
//
// Each occurrence is counted from the first date, never from the previous occurrence, so a
// monthly reminder of 31 January falls on 28 (29) February, 31 March, 30 April, 31 May: in a
// month without its day it falls on the month's last day and comes back to its day afterwards.
// A yearly reminder of 29 February falls on 28 February in a common year.
#include <QDate>
#include <QList>
#include <QString>

namespace kv {

// promptRepeat.repeatKind
enum class Repeat { None = 0, Yearly = 1, Monthly = 2, Weekly = 3, EveryNDays = 4 };

struct RepeatRule {
    Repeat kind = Repeat::None;
    int every = 1;  // every N years, months, weeks or days
    QDate until;  // the last day an occurrence may fall on; invalid for ever

    bool repeats() const { return kind != Repeat::None; }
    bool operator==(const RepeatRule &) const = default;
};

// The occurrence `n` (0 is the first date itself).
QDate NthOccurrence(const QDate &first, const RepeatRule &rule, qint64 n);
// The occurrences from `from` to `to` (both included), in order.
QList<QDate> OccurrencesBetween(const QDate &first, const RepeatRule &rule, const QDate &from, const QDate &to);

// The first occurrence on or after `day`; when the rule ended before it, the last occurrence.
QDate OccurrenceFrom(const QDate &first, const RepeatRule &rule, const QDate &day);

// How a rule reads in the lists: "每年", "每2个月", "每周", "每3天", with "，至2025-06-30" when
// it ends; empty for no repeat.
QString RepeatText(const RepeatRule &rule);

}  // namespace kv
