#include "app/customer/CategoryStore.h"

#include "app/data/Dbms.h"
#include "app/data/NumberIndex.h"
#include "app/data/SqlDialect.h"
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
        vl::RowStream row(q);
        while (row.next()) {
            customers.push_back(row.integer(0));
            out.addName(row.text(1));
        }
        if (q.lastError().isValid())
            return fail(vl::describeError(q.lastError()));
    }
    QSqlQuery q = m_cn.exec(QStringLiteral(
        "select customclass_id,custom_id from ACustomAndClass order by customclass_id,custom_id"));
    if (!q.isActive())
        return fail();
    out.reserve(int(customers.size()));
    const NumberIndex index(customers);
    vl::RowStream row(q);
    while (row.next()) {
        const qint64 customer = row.integer(1);
        const int name = index.find(customer);
        if (name >= 0)  // a membership left by a deleted customer is skipped
            out.append(row.integer(0), customer, name);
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
        // The parent stays until this save ends (see remove).
        if (!m_cn.exec(QStringLiteral("select id from CustomLb where id=?") + sql::KeepRowsShared(m_cn), {parentId}).isActive())
            return fail();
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
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    // A user filing a customer or adding a sub-category under it holds the category until that
    // save ends (shared); the deletion waits for it and then sees what it filed.
    if (!m_cn.exec(QStringLiteral("select id from CustomLb where id=?") + sql::KeepRowsForChange(m_cn), {id}).isActive())
        return fail();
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
        return tx.commit() ? Outcome::Done : fail();
    return existsOr(id, Outcome::InUse);
}

}  // namespace kv
