#include "app/reminder/ReminderStore.h"

#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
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

namespace {

// The number and name of every customer, in order of number, as stored (UTF-8); each becomes a
// QString once, when the first reminder about that customer asks for it.
class CustomerNames
{
public:
    // Reads them; the query, when it fails, for its error.
    bool read(vl::DbConnection &cn, QSqlQuery &q)
    {
        q = cn.exec(QStringLiteral("select ID,number1,name1 from Acustom order by ID"));
        if (!q.isActive())
            return false;
        while (q.next()) {
            m_ids.push_back(vl::CurrentInteger(q, 0));
            for (const int column : {1, 2}) {
                m_text.append(vl::CurrentText(q, column));
                m_ends.push_back(quint32(m_text.size()));
            }
        }
        if (q.lastError().isValid())
            return false;
        m_shown.resize(m_ids.size());
        return true;
    }

    // The number and name of customer `id`; false when there is no such customer.
    bool find(qint64 id, QString &number1, QString &name1)
    {
        const auto at = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
        if (at == m_ids.cend() || *at != id)
            return false;
        Shown &shown = m_shown[size_t(at - m_ids.cbegin())];
        if (!shown.made) {
            const size_t field = 2 * size_t(at - m_ids.cbegin());
            shown = {text(field), text(field + 1), true};
        }
        number1 = shown.number1;
        name1 = shown.name1;
        return true;
    }

private:
    QString text(size_t field) const
    {
        const quint32 begin = field == 0 ? 0 : m_ends[field - 1];
        return QString::fromUtf8(m_text.constData() + begin, qsizetype(m_ends[field] - begin));
    }
    struct Shown {
        QString number1, name1;
        bool made = false;
    };
    std::vector<qint64> m_ids;
    std::vector<quint32> m_ends;  // two fields per customer
    QByteArray m_text;
    std::vector<Shown> m_shown;
};

// A stored reminder date: "2024-03-07" or "2024-3-7", possibly with a time after it, read digit
// by digit; any other form through the driver's reading of the value.
QDate storedDate(const QSqlQuery &q, int column)
{
    const QByteArrayView text = vl::CurrentText(q, column);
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

Outcome ReminderStore::all(QList<Reminder> &out)
{
    // Two narrow scans joined here: every reminder in stored order (sorted afterwards), and the
    // number and name of every customer from the index on (ID, number1, name1); a reminder about
    // one customer finds its customer by a binary search in the numbers. Joining in SQL looks
    // each customer up in the wide customer table, and walking the date index looks each
    // reminder up: either takes several times as long on a shop with 100,000 reminders. Values
    // are read straight from the statement.
    out.clear();
    CustomerNames customers;
    {
        QSqlQuery q;
        if (!customers.read(m_cn, q))
            return q.isActive() ? fail(vl::describeError(q.lastError())) : fail();
    }
    QSqlQuery q = m_cn.exec(QStringLiteral("select id,tag,khid,rq,content from prompt"));
    if (!q.isActive())
        return fail();
    QList<Reminder> blocks[3];
    while (q.next()) {
        if (q.isNull(1))  // of no kind: listed in no block
            continue;
        const qint64 tag = vl::CurrentInteger(q, 1);
        Reminder r{vl::CurrentInteger(q, 0), 0, QDate(), QString(), QString(), QString()};
        if (tag == int(ReminderKind::OneCustomer)) {
            r.khid = vl::CurrentInteger(q, 2);
            if (r.khid == 0 || !customers.find(r.khid, r.number1, r.customer))  // about a customer who no longer exists
                continue;
        } else if (tag == int(ReminderKind::AllCustomers) || tag == int(ReminderKind::NoCustomer)) {
            r.customer = tag == int(ReminderKind::AllCustomers) ? kAllCustomers : kNoCustomer;
        } else {
            continue;
        }
        r.rq = storedDate(q, 3);
        if (!q.isNull(4))
            r.content = QString::fromUtf8(vl::CurrentText(q, 4));
        blocks[tag].append(std::move(r));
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
    if (!m_cn.exec(kReminderTable.insertSql(), {*id, content, rq, target.khid, int(target.kind)})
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
    const QSqlQuery q = m_cn.exec(kReminderTable.updateSql(), {content, rq, target.khid, int(target.kind), id});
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
    if (!m_cn.exec(kReminderTable.deleteSql(), {id}).isActive())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
