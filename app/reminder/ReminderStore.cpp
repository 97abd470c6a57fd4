#include "app/reminder/ReminderStore.h"

#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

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

// The reminders dated `day`, at any time of that day (served by an index).
QString dueOnCondition() { return QStringLiteral(" and ") + DayCondition(QStringLiteral("a.rq")); }

// The engine here takes no "order by" inside a branch of a "union all", so the blocks are read
// one after the other, in their order, on one connection. Reminders of one customer come by
// date (equal dates by number), the other two blocks in the order they were entered.
const QString kOneCustomer = QStringLiteral(
    "select a.id,b.id,a.rq,b.number1,b.name1,a.content from prompt a inner join Acustom b on a.khid=b.id"
    " where a.khid<>0 and a.tag=0%1 order by a.rq,a.id");
const QString kWithoutCustomer = QStringLiteral("select a.id,a.rq,a.content from prompt a where a.tag=?%1 order by a.id");

}  // namespace

Outcome ReminderStore::read(const QString &condition, const QVariantList &values, QList<Reminder> &out)
{
    out.clear();
    {
        QSqlQuery q = m_cn.exec(kOneCustomer.arg(condition), values);
        if (!q.isActive())
            return fail();
        while (q.next()) {
            out.append(Reminder{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDate(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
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
            out.append(Reminder{q.value(0).toLongLong(), 0, q.value(1).toDate(), QString(), customer, q.value(2).toString()});
    }
    return Outcome::Done;
}

Outcome ReminderStore::all(QList<Reminder> &out)
{
    // One pass over the table in stored order, sorted here: walking the date index and looking up
    // each row costs a shop with 100,000 reminders about twice as long as reading the table once.
    out.clear();
    QSqlQuery q = m_cn.exec(QStringLiteral("select a.id,a.tag,a.khid,a.rq,a.content,b.id,b.number1,b.name1"
                                           " from prompt a left join Acustom b on a.khid=b.id"));
    if (!q.isActive())
        return fail();
    QList<Reminder> blocks[3];
    while (q.next()) {
        if (q.value(1).isNull())  // of no kind: listed in no block
            continue;
        const int tag = q.value(1).toInt();
        const qint64 khid = q.value(2).toLongLong();
        if (tag == int(ReminderKind::OneCustomer)) {
            if (khid == 0 || q.value(5).isNull())  // about a customer who no longer exists
                continue;
            blocks[0].append(Reminder{q.value(0).toLongLong(), khid, q.value(3).toDate(), q.value(6).toString(),
                                      q.value(7).toString(), q.value(4).toString()});
        } else if (tag == int(ReminderKind::AllCustomers) || tag == int(ReminderKind::NoCustomer)) {
            blocks[tag].append(Reminder{q.value(0).toLongLong(), 0, q.value(3).toDate(), QString(),
                                        tag == int(ReminderKind::AllCustomers) ? kAllCustomers : kNoCustomer,
                                        q.value(4).toString()});
        }
    }
    if (q.lastError().isValid())
        return fail(vl::describeError(q.lastError()));
    const auto byId = [](const Reminder &a, const Reminder &b) { return a.id < b.id; };
    // By the date itself (a date stored as 2024-3-7 takes its place among the others; a missing
    // one comes first), equal dates by number.
    std::sort(blocks[0].begin(), blocks[0].end(), [](const Reminder &a, const Reminder &b) {
        const qint64 da = a.rq.isValid() ? a.rq.toJulianDay() : std::numeric_limits<qint64>::min();
        const qint64 db = b.rq.isValid() ? b.rq.toJulianDay() : std::numeric_limits<qint64>::min();
        return da != db ? da < db : a.id < b.id;
    });
    std::sort(blocks[1].begin(), blocks[1].end(), byId);
    std::sort(blocks[2].begin(), blocks[2].end(), byId);
    out.reserve(blocks[0].size() + blocks[1].size() + blocks[2].size());
    for (QList<Reminder> &block : blocks)
        out.append(std::move(block));
    return Outcome::Done;
}

Outcome ReminderStore::dueOn(const QDate &day, QList<Reminder> &out) { return read(dueOnCondition(), DayValues(day), out); }

Outcome ReminderStore::checkCustomer(const ReminderTarget &target)
{
    if (target.kind != ReminderKind::OneCustomer)
        return Outcome::Done;
    const QVariant count = m_cn.scalar(QStringLiteral("select count(*) from Acustom where ID=?"), {target.khid});
    if (!count.isValid())
        return fail();
    return count.toLongLong() == 0 ? Outcome::Dangling : Outcome::Done;
}

Outcome ReminderStore::add(const QString &content, const QDate &rq, const ReminderTarget &target, qint64 *newId)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome customer = checkCustomer(target); customer != Outcome::Done)
        return customer;
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("prompt"));
    if (!id)
        return fail();
    if (!m_cn.exec(QStringLiteral("insert into prompt(id,content,khid,rq,tag) values(?,?,?,?,?)"),
                   {*id, content, target.khid, rq, int(target.kind)})
             .isActive()
        || !tx.commit())
        return fail();
    if (newId)
        *newId = *id;
    return Outcome::Done;
}

Outcome ReminderStore::change(qint64 id, const QString &content, const QDate &rq, const ReminderTarget &target)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome customer = checkCustomer(target); customer != Outcome::Done)
        return customer;
    const QSqlQuery q = m_cn.exec(QStringLiteral("update prompt set content=?,rq=?,khid=?,tag=? where id=?"),
                                  {content, rq, target.khid, int(target.kind), id});
    if (!q.isActive())
        return fail();
    if (q.numRowsAffected() == 0)  // deleted meanwhile (by a second program instance)
        return Outcome::Gone;
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome ReminderStore::remove(qint64 id)
{
    if (!m_cn.exec(QStringLiteral("delete from prompt where id=?"), {id}).isActive())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
