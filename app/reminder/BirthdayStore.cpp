#include "app/reminder/BirthdayStore.h"

#include "app/data/DateConditions.h"
#include "app/lookup/CustomerFinder.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kSelect = QStringLiteral("select ID,number1,name1,jm,birthDate,address,tel1,tel2,yb,lxr from Acustom where ");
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
    QString sql = kSelect;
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
    while (q.next()) {
        out.append(BirthdayCustomer{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toDate(), q.value(5).toString(),
                                    q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                                    q.value(9).toString()});
    }
    return Outcome::Done;
}

}  // namespace kv
