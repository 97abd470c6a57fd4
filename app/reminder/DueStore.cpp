/*
 * Merges a span's birthday occurrences and due reminders into one DueItem list. Each kind is read
 * by its own store on the same connection. A failure in either store ends the call with that
 * store's error text.
 */
#include "app/reminder/DueStore.h"

#include "app/reminder/BirthdayStore.h"
#include "app/reminder/LunarCalendar.h"
#include "app/reminder/ReminderStore.h"

#include <algorithm>

namespace kv {

// For example, key "07-15" with age 30 gives "生日（农历七月十五），满30岁". An empty or unparsable key adds
// nothing, and an age of 0 adds no age.
QString BirthdayText(const QString &lunarKey, int age)
{
    QString text = QStringLiteral("生日");
    int month = 0, day = 0;
    bool leap = false;
    if (!lunarKey.isEmpty() && ParseLunarKey(lunarKey, month, leap, day))
        text += QStringLiteral("（") + LunarText(month, leap, day) + QStringLiteral("）");
    if (age > 0)
        text += QStringLiteral("，满%1岁").arg(age);
    return text;
}

Outcome DueStore::between(const QDate &from, const QDate &to, QList<DueItem> &out)
{
    out.clear();
    QList<BirthdayOccurrence> birthdays;
    {
        BirthdayStore store(m_cn);
        if (store.between(from, to, birthdays) != Outcome::Done)
            return fail(store.errorText());
    }
    ReminderList reminders;
    {
        ReminderStore store(m_cn);
        if (store.dueBetween(from, to, reminders) != Outcome::Done)
            return fail(store.errorText());
    }
    out.reserve(birthdays.size() + reminders.size());
    for (const BirthdayOccurrence &b : birthdays) {
        out.append(DueItem{DueItem::Birthday, b.day, b.customer.id, b.customer.id, b.customer.number1, b.customer.name1,
                           BirthdayText(b.customer.lunarKey, b.age), b.age});
    }
    for (int i = 0; i < reminders.size(); ++i) {
        out.append(DueItem{DueItem::Reminder, reminders.rq(i), reminders.id(i), reminders.khid(i), reminders.number1(i),
                           reminders.customer(i), reminders.content(i), 0});
    }
    // By day; on a day birthdays first, each kind in the order read.
    std::stable_sort(out.begin(), out.end(), [](const DueItem &a, const DueItem &b) {
        // Birthday is declared before Reminder, so it sorts first on a shared day; stable_sort
        // keeps each kind's read order.
        return a.day != b.day ? a.day < b.day : a.kind < b.kind;
    });
    return Outcome::Done;
}

}  // namespace kv
