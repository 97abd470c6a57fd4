/*
 * Reads and edits the cssz lookup lists on the caller's connection, and converts their sl order
 * values to and from text. add and change run checkName inside the same transaction as their
 * insert or update. A failed query returns fail(), while Duplicate and Gone come back as outcomes.
 */
#include "app/lookup/LookupStore.h"

#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace kv {

namespace C = LookupColumn;

QString LookupListCaption(int lx)
{
    static const QString captions[kLookupListCount] = {
        QStringLiteral("重要度"),   QStringLiteral("友好度"),   QStringLiteral("满意度"),   QStringLiteral("拜访类型"),
        QStringLiteral("负责人"),   QStringLiteral("客户来源"), QStringLiteral("业务类型"), QStringLiteral("洽谈结果"),
    };
    // A list number out of range, negative included, gives an empty caption instead of reading
    // past the table.
    return lx >= 0 && lx < kLookupListCount ? captions[lx] : QString();
}

std::optional<double> ParseLookupOrder(const QString &text)
{
    // QString::toDouble alone would also take "inf" and "nan"; the pattern keeps to plain numbers.
    static const QRegularExpression plainNumber(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!plainNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A text such as "1e400" fits the pattern but gives no finite number, so it is rejected here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatLookupOrder(const QVariant &sl)
{
    // NULL and invalid values show as empty; a stored value that is not numeric is shown as its
    // own text.
    if (sl.isNull() || !sl.isValid())
        return QString();
    bool ok = false;
    const double value = sl.toDouble(&ok);
    if (!ok)
        return sl.toString();
    // Fifteen significant digits in the shortest form: 2.0 becomes "2", 2.5 stays "2.5" and 0.1
    // stays "0.1".
    return QString::number(value, 'g', 15);
}

Outcome LookupStore::entries(int lx, QList<LookupEntry> &out)
{
    out.clear();
    QSqlQuery q = m_cn.exec(kLookupTable.selectSql({C::id, C::mc, C::sl}) + QStringLiteral(" where ") + C::lx
                                + QStringLiteral("=? order by ") + C::sl + QStringLiteral(", ") + C::id,
                            {lx});
    if (!q.isActive())
        return fail();
    const RowReader row(q);
    while (q.next())
        out.append(LookupEntry{row.number(C::id), row.text(C::mc), row.value(C::sl)});
    return Outcome::Done;
}

// Any count above zero means Duplicate; an invalid result means the query itself failed.
Outcome LookupStore::checkName(int lx, const QString &name, qint64 exceptId)
{
    const QVariant count = m_cn.scalar(QStringLiteral("select count(*) as sl from cssz where mc=? and lx=? and id<>?"),
                                       {name.trimmed(), lx, exceptId});
    if (!count.isValid())
        return fail();
    return count.toLongLong() > 0 ? Outcome::Duplicate : Outcome::Done;
}

Outcome LookupStore::add(int lx, const QString &name, double sl, qint64 *newId)
{
    // One transaction: a second program instance cannot slip the same name in between.
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome free = checkName(lx, name); free != Outcome::Done)
        return free;
    // No id: the database numbers the entry.
    QSqlQuery q = m_cn.exec(kLookupTable.insertSql({C::mc, C::sl, C::lx}), {name.trimmed(), sl, lx});
    if (!q.isActive())
        return fail();
    const qint64 id = m_cn.lastInsertId(q).toLongLong();
    if (!tx.commit())
        return fail();
    if (newId)
        *newId = id;
    return Outcome::Done;
}

Outcome LookupStore::change(qint64 id, int lx, const QString &name, double sl)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (const Outcome free = checkName(lx, name, id); free != Outcome::Done)
        return free;
    QSqlQuery q = m_cn.exec(kLookupTable.updateSql({C::mc, C::sl}), {name.trimmed(), sl, id});
    if (!q.isActive())
        return fail();
    // Zero affected rows means no row has this id any more; this is checked before the commit.
    if (q.numRowsAffected() == 0)  // removed meanwhile (by a second program instance)
        return Outcome::Gone;
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome LookupStore::remove(qint64 id)
{
    // Deleting an id that no longer exists still gives Done.
    if (!m_cn.exec(kLookupTable.deleteSql(), {id}).isActive())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
