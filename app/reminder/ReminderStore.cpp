#include "app/reminder/ReminderStore.h"

#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/NumberIndex.h"
#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace kv {

ReminderTarget TargetOf(bool allCustomers, qint64 customerId)
{
    if (allCustomers)
        return {ReminderKind::AllCustomers, 0};
    if (customerId == 0)
        return {ReminderKind::NoCustomer, 0};
    return {ReminderKind::OneCustomer, customerId};
}

namespace {

// The one-off reminders dated from one day up to (not including) another, at any time of day
// (served by the index on rq); a repeating reminder's own date is one of its occurrences.
QString oneOffCondition()
{
    return QStringLiteral(" and a.rq>=? and a.rq<? and a.id not in (select prompt_id from promptRepeat)");
}

// The block of a listed reminder: about one customer, about all, about nobody.
int blockOf(const Reminder &r)
{
    if (r.khid != 0)
        return 0;
    return r.customer == kAllCustomers ? 1 : 2;
}

// The engine here takes no "order by" inside a branch of a "union all", so the blocks are read
// one after the other, in their order, on one connection. Reminders of one customer come by
// date (equal dates by number), the other two blocks in the order they were entered.
const QString kOneCustomer = QStringLiteral(
    "select a.id,b.id,a.rq,b.number1,b.name1,a.content,a.rowVersion from prompt a inner join Acustom b on a.khid=b.id"
    " where a.khid<>0 and a.tag=0%1 order by a.rq,a.id");
const QString kWithoutCustomer
    = QStringLiteral("select a.id,a.rq,a.content,a.rowVersion from prompt a where a.tag=?%1 order by a.id");

}  // namespace

Outcome ReminderStore::read(const QString &condition, const QVariantList &values, ReminderList &out)
{
    out.clear();
    {
        QSqlQuery q = m_cn.exec(kOneCustomer.arg(condition), values);
        if (!q.isActive())
            return fail();
        while (q.next()) {
            out.append(Reminder{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDate(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                q.value(6).toLongLong()});
        }
    }
    for (const ReminderKind kind : {ReminderKind::AllCustomers, ReminderKind::NoCustomer}) {
        QSqlQuery q = m_cn.exec(kWithoutCustomer.arg(condition), QVariantList{int(kind)} + values);
        if (!q.isActive()) {
            out.clear();
            return fail();
        }
        const QString customer = kind == ReminderKind::AllCustomers ? kAllCustomers : kNoCustomer;
        while (q.next())
            out.append(Reminder{q.value(0).toLongLong(), 0, q.value(1).toDate(), QString(), customer, q.value(2).toString(),
                                q.value(3).toLongLong()});
    }
    return Outcome::Done;
}

Reminder ReminderList::at(int i) const
{
    return Reminder{id(i), khid(i), rq(i), number1(i), customer(i), content(i), m_rows[size_t(i)].rowVersion};
}

void ReminderList::sortByDate(int first)
{
    // An invalid date's day number is the lowest there is.
    std::sort(m_rows.begin() + first, m_rows.end(), [](const Row &a, const Row &b) {
        return a.rq != b.rq ? a.rq.toJulianDay() < b.rq.toJulianDay() : a.id < b.id;
    });
}

void ReminderList::clear()
{
    m_rows.clear();
    m_ends.clear();
    m_texts.clear();
}

namespace {

// The number and name of every customer, in order of number, read as stored (UTF-8) straight
// into the list's texts; a reminder refers to them there.
class CustomerNames
{
public:
    // Reads them; the query, when it fails, for its error.
    bool read(vl::DbConnection &cn, QSqlQuery &q, ReminderList &list)
    {
        q = cn.exec(QStringLiteral("select ID,number1,name1 from Acustom order by ID"));
        if (!q.isActive())
            return false;
        const vl::CurrentRow row(q);
        while (q.next()) {
            m_ids.push_back(row.integer(0));
            const quint32 number1 = list.addText(row.text(1));
            list.addText(row.text(2));
            if (m_ids.size() == 1)
                m_firstText = number1;
        }
        if (q.lastError().isValid())
            return false;
        m_index = std::make_unique<NumberIndex>(m_ids);
        return true;
    }

    // The text of customer `id`'s number (its name's is the next one); false when there is no
    // such customer.
    bool find(qint64 id, quint32 &number1) const
    {
        const int found = m_index->find(id);
        if (found < 0)
            return false;
        number1 = m_firstText + 2 * quint32(found);
        return true;
    }

private:
    std::vector<qint64> m_ids;
    quint32 m_firstText = 0;
    std::unique_ptr<NumberIndex> m_index;
};

// A stored reminder date: "2024-03-07" or "2024-3-7", possibly with a time after it, read digit
// by digit; any other form through the driver's reading of the value.
QDate storedDate(const QSqlQuery &q, const vl::CurrentRow &row, int column)
{
    const QByteArrayView text = row.text(column);
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9' && digits < 4) {
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits;
        } else if (c == '-' && part < 2 && digits > 0) {
            ++part;
            digits = 0;
        } else {
            break;
        }
    }
    const bool whole = part == 2 && digits > 0 && (i == text.size() || text[i] == ' ' || text[i] == 'T');
    if (whole && QDate::isValid(parts[0], parts[1], parts[2]))
        return QDate(parts[0], parts[1], parts[2]);
    return q.value(column).toDate();
}

}  // namespace

Outcome ReminderStore::all(ReminderList &out)
{
    // Two narrow scans joined here: every reminder in order of number, and the number and name
    // of every customer from the index on (ID, number1, name1); a reminder about one customer
    // finds its customer by its number (NumberIndex). Joining in SQL looks each customer up in
    // the wide customer table, and walking the date index looks each reminder up: either takes
    // several times as long on a shop with 100,000 reminders. Values are read straight from the
    // statement into the list; only the first block needs sorting (by date), the other two come
    // in order of number as read.
    out.clear();
    const quint32 noText = out.addText(QByteArrayView());
    const quint32 kindText[3] = {noText, out.addText(kAllCustomers), out.addText(kNoCustomer)};
    CustomerNames customers;
    {
        QSqlQuery q;
        if (!customers.read(m_cn, q, out)) {
            out.clear();
            return q.isActive() ? fail(vl::describeError(q.lastError())) : fail();
        }
    }
    QSqlQuery q = m_cn.exec(QStringLiteral("select id,tag,khid,rq,content,rowVersion from prompt order by id"));
    if (!q.isActive()) {
        out.clear();
        return fail();
    }
    std::vector<ReminderList::Row> others[2];  // about all customers, about nobody
    const vl::CurrentRow row(q);
    while (q.next()) {
        if (row.isNull(1))  // of no kind: listed in no block
            continue;
        const qint64 tag = row.integer(1);
        if (tag < int(ReminderKind::OneCustomer) || tag > int(ReminderKind::NoCustomer))
            continue;
        ReminderList::Row r{row.integer(0), 0, QDate(), noText, kindText[tag], noText};
        if (tag == int(ReminderKind::OneCustomer)) {
            r.khid = row.integer(2);
            if (r.khid == 0 || !customers.find(r.khid, r.number1))  // about a customer who no longer exists
                continue;
            r.customer = r.number1 + 1;
        }
        r.rq = storedDate(q, row, 3);
        r.content = out.addText(row.text(4));
        r.rowVersion = row.integer(5);
        if (tag == int(ReminderKind::OneCustomer))
            out.append(r);
        else
            others[tag - 1].push_back(r);
    }
    if (q.lastError().isValid()) {
        out.clear();
        return fail(vl::describeError(q.lastError()));
    }
    // By the date itself: a date stored as 2024-3-7 takes its place among the others.
    out.sortByDate(0);
    for (const std::vector<ReminderList::Row> &block : others) {
        for (const ReminderList::Row &r : block)
            out.append(r);
    }
    return Outcome::Done;
}

Outcome ReminderStore::dueOn(const QDate &day, ReminderList &out) { return dueBetween(day, day, out); }

Outcome ReminderStore::dueBetween(const QDate &from, const QDate &to, ReminderList &out)
{
    out.clear();
    ReminderList oneOff;
    if (const Outcome o = read(oneOffCondition(), {from, to.addDays(1)}, oneOff); o != Outcome::Done)
        return o;
    std::vector<Reminder> blocks[3];
    for (int i = 0; i < oneOff.size(); ++i) {
        const Reminder r = oneOff.at(i);
        blocks[blockOf(r)].push_back(r);
    }
    if (const Outcome o = readOccurrences(from, to, blocks); o != Outcome::Done)
        return o;
    // Reminders of one customer come by date and, on one day, by their time as read; the other
    // two blocks by date and number.
    std::stable_sort(blocks[0].begin(), blocks[0].end(), [](const Reminder &a, const Reminder &b) { return a.rq < b.rq; });
    for (int block : {1, 2}) {
        std::sort(blocks[block].begin(), blocks[block].end(), [](const Reminder &a, const Reminder &b) {
            return a.rq != b.rq ? a.rq < b.rq : a.id < b.id;
        });
    }
    for (const std::vector<Reminder> &block : blocks) {
        for (const Reminder &r : block)
            out.append(r);
    }
    return Outcome::Done;
}

Outcome ReminderStore::readOccurrences(const QDate &from, const QDate &to, std::vector<Reminder> (&blocks)[3])
{
    QSet<QPair<qint64, qint64>> skipped;  // reminder and day
    {
        QSqlQuery q = m_cn.exec(QStringLiteral("select prompt_id,rq from promptSkip where rq>=? and rq<=?"), {from, to});
        if (!q.isActive())
            return fail();
        while (q.next())
            skipped.insert({q.value(0).toLongLong(), q.value(1).toDate().toJulianDay()});
    }
    QSqlQuery q = m_cn.exec(
        QStringLiteral("select a.id,a.tag,a.khid,a.rq,a.content,a.rowVersion,r.repeatKind,r.everyN,r.untilDate,"
                       "b.number1,b.name1 from promptRepeat r inner join prompt a on a.id=r.prompt_id"
                       " left join Acustom b on b.ID=a.khid and a.tag=0"
                       " where a.rq<? and (r.untilDate is null or r.untilDate>=?)"),
        {to.addDays(1), from});
    if (!q.isActive())
        return fail();
    while (q.next()) {
        const int tag = q.value(1).toInt();
        if (q.value(1).isNull() || tag < 0 || tag > 2)
            continue;
        Reminder r{q.value(0).toLongLong(), 0, QDate(), QString(), tag == 1 ? kAllCustomers : kNoCustomer,
                   q.value(4).toString(), q.value(5).toLongLong()};
        if (tag == int(ReminderKind::OneCustomer)) {
            r.khid = q.value(2).toLongLong();
            if (r.khid == 0 || q.value(9).isNull())  // about a customer who no longer exists
                continue;
            r.number1 = q.value(9).toString();
            r.customer = q.value(10).toString();
        }
        const RepeatRule rule{Repeat(q.value(6).toInt()), q.value(7).toInt(), q.value(8).toDate()};
        for (const QDate &day : OccurrencesBetween(q.value(3).toDate(), rule, from, to)) {
            if (skipped.contains({r.id, day.toJulianDay()}))
                continue;
            r.rq = day;
            blocks[tag].push_back(r);
        }
    }
    return Outcome::Done;
}

Outcome ReminderStore::repeatOf(qint64 id, RepeatRule &out)
{
    out = RepeatRule();
    QSqlQuery q = m_cn.exec(QStringLiteral("select repeatKind,everyN,untilDate from promptRepeat where prompt_id=?"), {id});
    if (!q.isActive())
        return fail();
    if (q.next())
        out = RepeatRule{Repeat(q.value(0).toInt()), q.value(1).toInt(), q.value(2).toDate()};
    return Outcome::Done;
}

bool ReminderStore::writeRepeat(qint64 id, const RepeatRule &repeat)
{
    if (!m_cn.exec(kReminderRepeatTable.deleteSql(), {id}).isActive())
        return false;
    if (!repeat.repeats())
        return true;
    const QVariant until = repeat.until.isValid() ? QVariant(repeat.until) : QVariant(QMetaType(QMetaType::QDate));
    return m_cn.exec(kReminderRepeatTable.insertSql(), {id, int(repeat.kind), qMax(1, repeat.every), until}).isActive();
}

Outcome ReminderStore::removeOccurrence(qint64 id, const QDate &day)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    const QVariant exists = m_cn.scalar(QStringLiteral("select count(*) from prompt where id=?"), {id});
    if (!exists.isValid())
        return fail();
    if (exists.toLongLong() == 0)
        return Outcome::Gone;
    if (!m_cn.exec(QStringLiteral("delete from promptSkip where prompt_id=? and rq=?"), {id, day}).isActive()
        || !m_cn.exec(kReminderSkipTable.insertSql(), {id, day}).isActive() || !tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome ReminderStore::changeOccurrence(qint64 id, qint64 rowVersion, const QDate &day, const QString &content,
                                        const QDate &rq, const ReminderTarget &target, qint64 *newId)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    QSqlQuery version = m_cn.exec(QStringLiteral("select rowVersion from prompt where id=?"), {id});
    if (!version.isActive())
        return fail();
    if (!version.next())
        return Outcome::Gone;
    if (version.value(0).toLongLong() != rowVersion)
        return Outcome::Changed;
    version.finish();
    if (const Outcome customer = checkCustomer(target); customer != Outcome::Done)
        return customer;
    if (!m_cn.exec(QStringLiteral("delete from promptSkip where prompt_id=? and rq=?"), {id, day}).isActive()
        || !m_cn.exec(kReminderSkipTable.insertSql(), {id, day}).isActive())
        return fail();
    if (const Outcome o = insert(content, rq, target, newId); o != Outcome::Done)
        return o;
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome ReminderStore::checkCustomer(const ReminderTarget &target)
{
    if (target.kind != ReminderKind::OneCustomer)
        return Outcome::Done;
    const QVariant count = m_cn.scalar(QStringLiteral("select count(*) from Acustom where ID=?"), {target.khid});
    if (!count.isValid())
        return fail();
    return count.toLongLong() == 0 ? Outcome::Dangling : Outcome::Done;
}

Outcome ReminderStore::insert(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId)
{
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("prompt"));
    if (!id)
        return fail();
    if (!m_cn.exec(kReminderTable.insertSql(), {*id, content, rq, target.khid, int(target.kind)}).isActive())
        return fail();
    if (newId)
        *newId = *id;
    return Outcome::Done;
}

Outcome ReminderStore::add(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId,
                           const RepeatRule &repeat)
{
    if (repeat.repeats() && !rq.isValid())  // a repeating reminder counts from its date
        return Outcome::Refused;
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome customer = checkCustomer(target); customer != Outcome::Done)
        return customer;
    qint64 id = 0;
    if (const Outcome o = insert(content, rq, target, &id); o != Outcome::Done)
        return o;
    if ((repeat.repeats() && !writeRepeat(id, repeat)) || !tx.commit())
        return fail();
    if (newId)
        *newId = id;
    return Outcome::Done;
}

Outcome ReminderStore::change(qint64 id, qint64 rowVersion, const QString &content, const QDate &rq,
                              const ReminderTarget &target, const RepeatRule &repeat)
{
    if (repeat.repeats() && !rq.isValid())
        return Outcome::Refused;
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome customer = checkCustomer(target); customer != Outcome::Done)
        return customer;
    const QSqlQuery q
        = m_cn.exec(kReminderTable.updateUnchangedSql(), {content, rq, target.khid, int(target.kind), id, rowVersion});
    if (!q.isActive())
        return fail();
    if (q.numRowsAffected() == 0)  // deleted or saved meanwhile by another user
        return goneOrChanged(QStringLiteral("prompt"), QStringLiteral("id"), id);
    if (!writeRepeat(id, repeat) || !tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome ReminderStore::remove(qint64 id)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (!m_cn.exec(kReminderSkipTable.deleteSql(), {id}).isActive() || !m_cn.exec(kReminderRepeatTable.deleteSql(), {id}).isActive()
        || !m_cn.exec(kReminderTable.deleteSql(), {id}).isActive() || !tx.commit())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
