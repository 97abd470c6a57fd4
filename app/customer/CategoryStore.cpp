#include "app/customer/CategoryStore.h"

#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QHash>
#include <QSqlQuery>

namespace kv {

Outcome CategoryStore::categories(QList<CategoryRow> &out)
{
    out.clear();
    QSqlQuery q = m_cn.exec(QStringLiteral("select id,parentid,code,mc from CustomLb order by id"));
    if (!q.isActive())
        return fail();
    while (q.next())
        out.append(CategoryRow{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                               q.value(3).toString()});
    return Outcome::Done;
}

Outcome CategoryStore::memberships(QList<Membership> &out)
{
    out.clear();
    // Two narrow scans joined here: every customer's name from the index on (ID, name1), and the
    // memberships in order from the index on (customclass_id, custom_id). Looking each customer
    // up in the table instead reads a page of the table per customer and takes several times as
    // long.
    QHash<qint64, QString> names;
    QSqlQuery customers = m_cn.exec(QStringLiteral("select ID,name1 from Acustom"));
    if (!customers.isActive())
        return fail();
    while (customers.next())
        names.insert(customers.value(0).toLongLong(), customers.value(1).toString());
    QSqlQuery q = m_cn.exec(QStringLiteral(
        "select customclass_id,custom_id from ACustomAndClass order by customclass_id,custom_id"));
    if (!q.isActive())
        return fail();
    while (q.next()) {
        const qint64 customer = q.value(1).toLongLong();
        if (const auto name = names.constFind(customer); name != names.cend())
            out.append(Membership{q.value(0).toLongLong(), customer, *name});
    }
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
    if (!m_cn.exec(QStringLiteral("insert into customLb(parentId,id,mc) values(?,?,?)"), {parentId, *id, name}).isActive())
        return fail();
    if (!tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome CategoryStore::rename(qint64 id, const QString &name)
{
    QSqlQuery q = m_cn.exec(QStringLiteral("update customLb set mc=? where id=?"), {name, id});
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
