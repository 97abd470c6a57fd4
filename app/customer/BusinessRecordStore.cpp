/*
 * Reads and writes the business records of table ACustomOperation through the store's connection,
 * and parses typed amounts. columnValues turns a record into values in the table's declared column
 * order, so add and update bind the same list. add puts the new number in front of it, and update
 * appends the number and version for its optimistic check.
 */
#include "app/customer/BusinessRecordStore.h"

#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace kv {

std::optional<double> ParseAmount(const QString &text)
{
    const QString t = text.trimmed();
    // The longest leading part that is a decimal number: sign, digits, point, exponent.
    static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    // An empty box counts as an amount of 0, not as an error.
    if (t.isEmpty())
        return 0.0;
    const QRegularExpressionMatch m = leading.match(t);
    // Only the start has to be a number: "12.5元" matches "12.5", ".5" matches, and "abc" fails.
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured(0).toDouble(&ok);
    // A number that overflows a double, such as "1e999", is refused rather than stored as
    // infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

namespace B = BusinessRecordColumn;

// A record without an amount is stored as 0.0, so this code never writes a null into the amount
// column.
QVariant amount(const BusinessRecord &r) { return r.je.isValid() && !r.je.isNull() ? QVariant(r.je.toDouble()) : QVariant(0.0); }

// One value per declared column but the key, in the declared order: the date as
// 'yyyy-mm-dd hh:mm:ss', visit type, business type and negotiation result trimmed, the other
// texts as typed.
QVariantList columnValues(const BusinessRecord &r)
{
    QVariantList values;
    for (const QString &column : kBusinessRecordTable.columns) {
        if (column == B::Custom_Id)
            values << r.customerId;
        else if (column == B::rq)
            values << r.rq.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (column == B::manager)
            values << r.manager;
        else if (column == B::lx)
            values << r.lx.trimmed();
        else if (column == B::zyd)
            values << r.zyd;
        else if (column == B::myd)
            values << r.myd;
        else if (column == B::yhd)
            values << r.yhd;
        else if (column == B::nr)
            values << r.nr;
        else if (column == B::je)
            values << amount(r);
        else if (column == B::ywlx)
            values << r.ywlx.trimmed();
        else if (column == B::qtjg)
            values << r.qtjg.trimmed();
        else
            Q_ASSERT_X(false, "BusinessRecordStore", qPrintable(column));
    }
    return values;
}

}  // namespace

Outcome BusinessRecordStore::add(const BusinessRecord &r, qint64 &newId)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    // The number is taken inside the transaction, so the counter and the insert are committed
    // together.
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("ACustomOperation"));
    if (!id)
        return fail();
    if (!m_cn.exec(kBusinessRecordTable.insertSql(), QVariantList{*id} + columnValues(r)).isActive() || !tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome BusinessRecordStore::update(const BusinessRecord &r)
{
    QSqlQuery q = m_cn.exec(kBusinessRecordTable.updateUnchangedSql(), columnValues(r) + QVariantList{r.id, r.rowVersion});
    if (!q.isActive())
        return fail();
    // No affected row means the number or the version no longer matched; goneOrChanged tells which
    // of the two.
    return q.numRowsAffected() > 0 ? Outcome::Done : goneOrChanged(QStringLiteral("ACustomOperation"), QStringLiteral("id"), r.id);
}

Outcome BusinessRecordStore::remove(qint64 id)
{
    // The row count is not checked: deleting a number that matches no record also returns Done.
    if (!m_cn.exec(QStringLiteral("delete from ACustomOperation where id=?"), {id}).isActive())
        return fail();
    return Outcome::Done;
}

Outcome BusinessRecordStore::list(qint64 customerId, QList<BusinessRecord> &out)
{
    // Cleared first, so a failed query leaves the list empty.
    out.clear();
    // Served by the index on (Custom_Id, rq).
    QSqlQuery q = m_cn.exec(kBusinessRecordTable.selectSql() + QStringLiteral(" where Custom_Id=? order by rq,id"),
                            {customerId});
    if (!q.isActive())
        return fail();
    const RowReader row(q);
    while (q.next()) {
        BusinessRecord r;
        r.id = row.number(B::id);
        r.customerId = customerId;
        r.rq = row.value(B::rq).toDateTime();
        r.manager = row.text(B::manager);
        r.lx = row.text(B::lx);
        r.zyd = row.text(B::zyd);
        r.myd = row.text(B::myd);
        r.yhd = row.text(B::yhd);
        r.nr = row.text(B::nr);
        const QVariant je = row.value(B::je);
        // A null amount becomes an invalid QVariant, which amountText shows as an empty cell.
        r.je = je.isNull() ? QVariant() : je;
        r.ywlx = row.text(B::ywlx);
        r.qtjg = row.text(B::qtjg);
        r.rowVersion = row.number(kRowVersion);
        out.append(std::move(r));
    }
    return Outcome::Done;
}

}  // namespace kv
