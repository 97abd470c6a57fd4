#include "app/customer/CategoryStore.h"

#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace kv {

Outcome CategoryStore::categories(QList<CategoryRow> &out)
{
    out.clear();
    namespace C = CategoryColumn;
    QSqlQuery q = m_cn.exec(kCategoryTable.selectSql() + QStringLiteral(" order by ") + C::id);
    if (!q.isActive())
        return fail();
    const RowReader row(q);
    while (q.next())
        out.append(CategoryRow{row.number(C::id), row.number(C::parentid), row.text(C::code), row.text(C::mc)});
    return Outcome::Done;
}

namespace {

// Finds a customer's position among customer numbers read in ascending order: through a table
// by number when the numbers are dense enough (they are handed out by a counter), else by a
// binary search.
class CustomerIndex
{
public:
    explicit CustomerIndex(const std::vector<qint64> &ids) : m_ids(ids)
    {
        if (ids.empty())
            return;
        m_first = ids.front();
        const qint64 span = ids.back() - m_first + 1;
        if (span <= 4 * qint64(ids.size()) + 1024) {
            m_slots.assign(size_t(span), -1);
            for (size_t i = 0; i < ids.size(); ++i)
                m_slots[size_t(ids[i] - m_first)] = qint32(i);
        }
    }
    // The position of customer `id`, or -1.
    int find(qint64 id) const
    {
        if (!m_slots.empty()) {
            const qint64 at = id - m_first;
            return at >= 0 && at < qint64(m_slots.size()) ? m_slots[size_t(at)] : -1;
        }
        const auto at = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
        return at != m_ids.cend() && *at == id ? int(at - m_ids.cbegin()) : -1;
    }

private:
    const std::vector<qint64> &m_ids;
    qint64 m_first = 0;
    std::vector<qint32> m_slots;
};

}  // namespace

Outcome CategoryStore::memberships(MembershipList &out)
{
    out.clear();
    // Two narrow scans joined here: every customer's number and name, in order of number, from
    // the index on (ID, name1), and the memberships in tree order from the index on
    // (customclass_id, custom_id); each membership finds its customer's name by its number.
    // Looking each customer up in the table instead reads a page of the table per membership
    // and takes several times as long. Values are read straight from the statement: no
    // QVariant and no QString per row.
    std::vector<qint64> customers;
    {
        QSqlQuery q = m_cn.exec(QStringLiteral("select ID,name1 from Acustom order by ID"));
        if (!q.isActive())
            return fail();
        while (q.next()) {
            customers.push_back(vl::CurrentInteger(q, 0));
            out.addName(vl::CurrentText(q, 1));
        }
        if (q.lastError().isValid())
            return fail(vl::describeError(q.lastError()));
    }
    QSqlQuery q = m_cn.exec(QStringLiteral(
        "select customclass_id,custom_id from ACustomAndClass order by customclass_id,custom_id"));
    if (!q.isActive())
        return fail();
    out.reserve(int(customers.size()));
    const CustomerIndex index(customers);
    while (q.next()) {
        const qint64 customer = vl::CurrentInteger(q, 1);
        const int name = index.find(customer);
        if (name >= 0)  // a membership left by a deleted customer is skipped
            out.append(vl::CurrentInteger(q, 0), customer, name);
    }
    if (q.lastError().isValid())
        return fail(vl::describeError(q.lastError()));
    return Outcome::Done;
}

Outcome CategoryStore::existsOr(qint64 id, Outcome whenPresent, Outcome whenAbsent)
{
    const QVariant count = m_cn.scalar(QStringLiteral("select count(*) from CustomLb where id=?"), {id});
    if (!count.isValid())
        return fail();
    return count.toLongLong() > 0 ? whenPresent : whenAbsent;
}

Outcome CategoryStore::add(qint64 parentId, const QString &name, qint64 &newId)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (parentId != 0) {
        const Outcome parent = existsOr(parentId, Outcome::Done, Outcome::Dangling);
        if (parent != Outcome::Done)
            return parent;
    }
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("customLb"));
    if (!id)
        return fail();
    namespace C = CategoryColumn;
    if (!m_cn.exec(kCategoryTable.insertSql({C::parentid, C::id, C::mc}), {parentId, *id, name}).isActive())
        return fail();
    if (!tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome CategoryStore::rename(qint64 id, const QString &name)
{
    QSqlQuery q = m_cn.exec(kCategoryTable.updateSql({CategoryColumn::mc}), {name, id});
    if (!q.isActive())
        return fail();
    return q.numRowsAffected() > 0 ? Outcome::Done : Outcome::Gone;
}

Outcome CategoryStore::remove(qint64 id)
{
    // The emptiness test and the delete are one statement, so a sub-category or a customer
    // filed by another program instance in between keeps the category.
    QSqlQuery q = m_cn.exec(
        QStringLiteral("delete from CustomLb where id=?1"
                       " and not exists(select 1 from CustomLb where parentid=?1)"
                       " and not exists(select 1 from ACustomAndClass as b join Acustom as a on a.ID=b.custom_id"
                       " where b.customclass_id=?1)"),
        {id});
    if (!q.isActive())
        return fail();
    if (q.numRowsAffected() > 0)
        return Outcome::Done;
    return existsOr(id, Outcome::InUse);
}

}  // namespace kv
