#pragma once
// Reminders (table prompt): dated messages about one customer, about all customers, or about
// nobody in particular.
#include "app/data/Store.h"
#include "app/reminder/Repeat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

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
    qint64 rowVersion = 0;  // the row's version when it was read (kRowVersion)
};

// Listed reminders, held compactly for lists of any size: one small row per reminder, and every
// text (the customers' codes and names, the messages) kept once, as stored (UTF-8), in one buffer;
// a text becomes a QString only when asked for (a list asks for the rows it paints).
class ReminderList
{
public:
    struct Row {
        qint64 id;
        qint64 khid;
        QDate rq;
        quint32 number1, customer, content;  // texts, as addText() numbered them
        qint64 rowVersion = 0;                // the row's version when it was read
    };

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    Reminder at(int i) const;
    qint64 id(int i) const { return m_rows[size_t(i)].id; }
    qint64 khid(int i) const { return m_rows[size_t(i)].khid; }
    QDate rq(int i) const { return m_rows[size_t(i)].rq; }
    QString number1(int i) const { return text(m_rows[size_t(i)].number1); }
    QString customer(int i) const { return text(m_rows[size_t(i)].customer); }
    QString content(int i) const { return text(m_rows[size_t(i)].content); }

    // Keeps a text; the number returned stands for it in a row. Texts are numbered in the order
    // they were added.
    quint32 addText(QByteArrayView utf8)
    {
        m_texts.append(utf8.data(), size_t(utf8.size()));
        m_ends.push_back(quint32(m_texts.size()));
        return quint32(m_ends.size() - 1);
    }
    quint32 addText(const QString &text) { return addText(QByteArrayView(text.toUtf8())); }
    void append(const Row &row) { m_rows.push_back(row); }
    void append(const Reminder &r)
    {
        append(Row{r.id, r.khid, r.rq, addText(r.number1), addText(r.customer), addText(r.content), r.rowVersion});
    }
    // Orders the rows from `first` on by date (a missing one first), equal dates by number.
    void sortByDate(int first);
    void clear();

private:
    QString text(quint32 t) const
    {
        const quint32 begin = t == 0 ? 0 : m_ends[t - 1];
        return QString::fromUtf8(m_texts.data() + begin, qsizetype(m_ends[t] - begin));
    }
    std::vector<Row> m_rows;
    std::vector<quint32> m_ends;  // where each text ends in m_texts
    std::string m_texts;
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
    Outcome all(ReminderList &out);
    // The same three blocks for the reminders due on `day`: those dated that day, whatever their
    // time of day, and the occurrences of repeating reminders that fall on it.
    Outcome dueOn(const QDate &day, ReminderList &out);
    // The reminders due from `from` to `to` (both included): every one-off reminder dated in the
    // span and every occurrence of a repeating one that falls in it (but those taken out), each
    // occurrence with its own day as its date. The three blocks as above, each by date (reminders
    // of one customer of the same day by their time, the others by number).
    Outcome dueBetween(const QDate &from, const QDate &to, ReminderList &out);

    // A new reminder numbered from the counter 'prompt'; the number and the row are committed
    // together. `newId` receives the number. Dangling when the customer of a reminder about one
    // customer does not exist (such a reminder would be saved but never listed). A reminder
    // that repeats gets its rule beside it; a one-off reminder is one prompt row, nothing more.
    // Refused for a repeating reminder without a date.
    Outcome add(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId = nullptr,
                const RepeatRule &repeat = {});
    // Rewrites reminder `id`, read at version `rowVersion`: Gone when it no longer exists,
    // Changed when another user saved it since, Dangling as for add. Its rule becomes `repeat`.
    Outcome change(qint64 id, qint64 rowVersion, const QString &content, const QDate &rq, const ReminderTarget &target,
                   const RepeatRule &repeat = {});
    // Removes reminder `id` with every occurrence.
    Outcome remove(qint64 id);

    // The rule of reminder `id` (Repeat::None for a one-off reminder).
    Outcome repeatOf(qint64 id, RepeatRule &out);
    // Takes the occurrence of repeating reminder `id` on `day` out; the others stay.
    Outcome removeOccurrence(qint64 id, const QDate &day);
    // Changes one occurrence only: it is taken out of reminder `id` (read at `rowVersion`) and
    // a one-off reminder with the new values takes its place; `newId` receives its number.
    Outcome changeOccurrence(qint64 id, qint64 rowVersion, const QDate &day, const QString &content, const QDate &rq,
                             const ReminderTarget &target, qint64 *newId = nullptr);

private:
    // The three blocks, each narrowed by `condition` (on prompt a) with its bound values.
    Outcome read(const QString &condition, const QVariantList &values, ReminderList &out);
    // Dangling when `target` names a customer that does not exist, else Done (or Failed).
    Outcome checkCustomer(const ReminderTarget &target);
    // Appends the occurrences from `from` to `to` of every repeating reminder to `blocks`.
    Outcome readOccurrences(const QDate &from, const QDate &to, std::vector<Reminder> (&blocks)[3]);
    // Writes the rule of reminder `id` (none removes it), in the caller's transaction.
    bool writeRepeat(qint64 id, const RepeatRule &repeat);
    // Inserts a new prompt row, in the caller's transaction.
    Outcome insert(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId);
};

}  // namespace kv
