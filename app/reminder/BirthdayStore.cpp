#include "app/reminder/BirthdayStore.h"

#include "app/data/DateConditions.h"
#include "app/data/TableColumns.h"
#include "app/lookup/CustomerFinder.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>

namespace kv {

namespace C = CustomerColumn;

namespace {

QString selectWhere()
{
    return kCustomerTable.selectSql(
               {C::ID, C::number1, C::name1, C::jm, C::birthDate, C::address, C::tel1, C::tel2, C::yb, C::lxr})
        + QStringLiteral(" where ");
}
const QString kFilter = QStringLiteral(
    "(jm like ? escape '\\' or name1 like ? escape '\\' or address like ? escape '\\'"
    " or tel1 like ? escape '\\' or tel2 like ? escape '\\' or tel3 like ? escape '\\') and ");

}  // namespace

Outcome BirthdayStore::on(const QDate &day, QList<BirthdayCustomer> &out) { return read(day, nullptr, out); }

Outcome BirthdayStore::on(const QDate &day, const QString &filter, QList<BirthdayCustomer> &out)
{
    return read(day, &filter, out);
}

Outcome BirthdayStore::read(const QDate &day, const QString *filter, QList<BirthdayCustomer> &out)
{
    out.clear();
    QVariantList values;
    QString sql = selectWhere();
    if (filter) {
        sql += kFilter;
        const QString pattern = ContainsPattern(*filter);
        for (int i = 0; i < 6; ++i)
            values << pattern;
    }
    // The customers with the flag 'Y' born on the month and day of `day` (served by an index).
    sql += BirthdayCondition() + QStringLiteral(" order by ID");
    values += MonthDayValues(day);

    QSqlQuery q = m_cn.exec(sql, values);
    if (!q.isActive())
        return fail();
    const RowReader row(q);
    while (q.next()) {
        out.append(BirthdayCustomer{row.number(C::ID), row.text(C::number1), row.text(C::name1), row.text(C::jm),
                                    row.value(C::birthDate).toDate(), row.text(C::address), row.text(C::tel1),
                                    row.text(C::tel2), row.text(C::yb), row.text(C::lxr)});
    }
    return Outcome::Done;
}

}  // namespace kv
