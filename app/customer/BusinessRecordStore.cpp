#include "app/customer/BusinessRecordStore.h"

#include "syscom/DbConnection.h"

#include <QSqlQuery>

namespace kv {

bool BusinessRecordStore::list(qint64 customerId, QList<BusinessRecord> &out)
{
    out.clear();
    // Served by the index on (Custom_Id, rq).
    QSqlQuery q = m_cn.exec(QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                           " where Custom_Id=? order by rq,id"),
                            {customerId});
    if (!q.isActive()) {
        m_error = m_cn.errorText();
        return false;
    }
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
    return true;
}

}  // namespace kv
