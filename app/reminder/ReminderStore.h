#pragma once
// Reminders (table prompt): dated messages about one customer, about all customers, or about
// nobody in particular.
#include "app/data/Store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace kv {

// prompt.tag
enum class ReminderKind { OneCustomer = 0, AllCustomers = 1, NoCustomer = 2 };

// Whom a reminder is about: a customer (khid) for OneCustomer, else khid 0.
struct ReminderTarget {
    ReminderKind kind = ReminderKind::NoCustomer;
    qint64 khid = 0;
};

// What the reminder form's customer controls choose: "全部客户" ticked means all customers,
// even with a customer shown; otherwise a customer number other than 0 means that customer, and
// 0 (no customer chosen) means nobody.
ReminderTarget TargetOf(bool allCustomers, qint64 customerId);

// The customer column of reminders about all customers and about nobody.
inline const QString kAllCustomers = QStringLiteral("全部客户");
inline const QString kNoCustomer = QStringLiteral("无");

// One listed reminder.
struct Reminder {
    qint64 id = 0;
    qint64 khid = 0;   // 0 unless the reminder is about one customer
    QDate rq;
    QString number1;   // the customer's code; empty for all customers and for nobody
    QString customer;  // the customer's name, kAllCustomers or kNoCustomer
    QString content;
};

// A store on the caller's connection (app/data/Store.h).
class ReminderStore : public Store
{
public:
    using Store::Store;

    // Every reminder in three blocks: those about one customer, ordered by date, equal dates by
    // number (a short stored date such as 2024-3-7 by the date it names; a reminder whose
    // customer no longer exists is left out), then those for all customers, then those about
    // nobody, each of the last two in the order they were entered.
    Outcome all(QList<Reminder> &out);
    // The same three blocks for the reminders dated `day`, whatever their time of day.
    Outcome dueOn(const QDate &day, QList<Reminder> &out);

    // A new reminder numbered from the counter 'prompt'; the number and the row are committed
    // together. `newId` receives the number. Dangling when the customer of a reminder about one
    // customer does not exist (such a reminder would be saved but never listed).
    Outcome add(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId = nullptr);
    // Rewrites reminder `id`: Gone when it no longer exists, Dangling as for add.
    Outcome change(qint64 id, const QString &content, const QDate &rq, const ReminderTarget &target);
    Outcome remove(qint64 id);

private:
    // The three blocks, each narrowed by `condition` (on prompt a) with its bound values.
    Outcome read(const QString &condition, const QVariantList &values, QList<Reminder> &out);
    // Dangling when `target` names a customer that does not exist, else Done (or Failed).
    Outcome checkCustomer(const ReminderTarget &target);
};

}  // namespace kv
