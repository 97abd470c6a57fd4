#include "app/customer/BusinessRecordStore.h"

#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QRegularExpression>

#include <cmath>

#include <QSqlQuery>

namespace kv {

std::optional<double> ParseAmount(const QString &text)
{
    const QString t = text.trimmed();
    // The longest leading part that is a decimal number: sign, digits, point, exponent.
    static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    if (t.isEmpty())
        return 0.0;
    const QRegularExpressionMatch m = leading.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured(0).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

QVariant amount(const BusinessRecord &r) { return r.je.isValid() && !r.je.isNull() ? QVariant(r.je.toDouble()) : QVariant(0.0); }

QString dateText(const BusinessRecord &r) { return r.rq.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

Outcome BusinessRecordStore::add(const BusinessRecord &r, qint64 &newId)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("ACustomOperation"));
    if (!id)
        return fail();
    if (!m_cn.exec(QStringLiteral("insert into ACustomOperation(qtjg,Custom_Id,id,rq,manager,nr,LX,zyd,yhd,myd,je,ywlx)"
                                  " values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {r.qtjg.trimmed(), r.customerId, *id, dateText(r), r.manager, r.nr, r.lx.trimmed(), r.zyd,
                    r.yhd, r.myd, amount(r), r.ywlx.trimmed()})
             .isActive()
        || !tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome BusinessRecordStore::update(const BusinessRecord &r)
{
    QSqlQuery q = m_cn.exec(QStringLiteral("update ACustomOperation set Custom_Id=?,je=?,lx=?,ywlx=?,qtjg=?,manager=?,nr=?,"
                                           "rq=?,myd=?,zyd=?,yhd=? where ID=?"),
                            {r.customerId, amount(r), r.lx.trimmed(), r.ywlx.trimmed(), r.qtjg.trimmed(), r.manager, r.nr,
                             dateText(r), r.myd, r.zyd, r.yhd, r.id});
    if (!q.isActive())
        return fail();
    return q.numRowsAffected() > 0 ? Outcome::Done : Outcome::Gone;
}

Outcome BusinessRecordStore::remove(qint64 id)
{
    if (!m_cn.exec(QStringLiteral("delete from ACustomOperation where id=?"), {id}).isActive())
        return fail();
    return Outcome::Done;
}

Outcome BusinessRecordStore::list(qint64 customerId, QList<BusinessRecord> &out)
{
    out.clear();
    // Served by the index on (Custom_Id, rq).
    QSqlQuery q = m_cn.exec(QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                           " where Custom_Id=? order by rq,id"),
                            {customerId});
    if (!q.isActive())
        return fail();
    while (q.next()) {
        BusinessRecord r;
        r.id = q.value(0).toLongLong();
        r.customerId = customerId;
        r.rq = q.value(1).toDateTime();
        r.manager = q.value(2).toString();
        r.lx = q.value(3).toString();
        r.zyd = q.value(4).toString();
        r.myd = q.value(5).toString();
        r.yhd = q.value(6).toString();
        r.nr = q.value(7).toString();
        r.je = q.value(8).isNull() ? QVariant() : q.value(8);
        r.ywlx = q.value(9).toString();
        r.qtjg = q.value(10).toString();
        out.append(std::move(r));
    }
    return Outcome::Done;
}

}  // namespace kv
