#pragma once
// What falls due on a span of days, birthdays and reminders together, by day: the upcoming days
// of today's window and the reminders announced while the program runs.
#include "app/data/Store.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

struct DueItem {
    enum Kind { Birthday, Reminder };
    Kind kind = Reminder;
    QDate day;
    qint64 id = 0;    // the customer's ID for a birthday, the reminder's number for a reminder
    qint64 khid = 0;  // the customer a reminder is about (0 for all customers and for nobody)
    QString number1;  // the customer's code
    QString customer;  // the customer's name, or 全部客户 / 无 for a reminder
    QString text;     // the reminder's message, or what the birthday is (DueItem::birthdayText)
    int age = 0;      // the age a birthday turns; 0 when the birth year is not known

    // A key that names the item on its day, for remembering what was announced: "b12", "r7".
    QString key() const { return (kind == Birthday ? QStringLiteral("b") : QStringLiteral("r")) + QString::number(id); }
};

// "生日", "生日，满30岁", "生日（农历七月十五），满30岁".
QString BirthdayText(const QString &lunarKey, int age);

// A store on the caller's connection (app/data/Store.h).
class DueStore : public Store
{
public:
    using Store::Store;

    // Every birthday and reminder due from `from` to `to` (both included; at most 366 days), by
    // day; on each day the birthdays (by customer number) first, then the reminders in their
    // three blocks (BirthdayStore::between, ReminderStore::dueBetween).
    Outcome between(const QDate &from, const QDate &to, QList<DueItem> &out);
};

}  // namespace kv
