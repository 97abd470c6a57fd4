#pragma once
// The tables whose whole rows the stores read and write, each declared once: its name, its key
// and its other columns in the order of the table. The stores build their select, insert and
// update statements from these declarations and read the rows by column name (RowReader), so a
// column is named in one place only.
//
// Usage:
//   namespace C = kv::CustomerColumn;
//   QSqlQuery q = cn.exec(kv::kCustomerTable.selectSql() + " where ID=?", {id});
//   kv::RowReader row(q);
//   while (q.next())
//       name = row.text(C::name1);
//   cn.exec(kv::kCustomerTable.insertSql(), QVariantList{id} + values);   // the key first,
//   cn.exec(kv::kCustomerTable.updateSql(), values + QVariantList{id});   // the key last,
//   // values: one per column, in the order of `columns`.
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

struct TableColumns {
    QString table;
    QString key;
    QStringList columns;  // every column but the key, in the order of the table

    // "ID,number1,name1,...": the key, then the columns.
    QString selectList() const { return key + QLatin1Char(',') + columns.join(QLatin1Char(',')); }
    // "select ID,number1,... from Acustom"
    QString selectSql() const { return QStringLiteral("select ") + selectList() + QStringLiteral(" from ") + table; }
    // "insert into Acustom(ID,number1,...) values(?,...)": binds the key first, then the columns.
    QString insertSql() const
    {
        QStringList marks;
        for (qsizetype i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("insert into ") + table + QLatin1Char('(') + selectList() + QStringLiteral(") values(")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // "update Acustom set number1=?,... where ID=?": binds the columns first, the key last.
    QString updateSql() const
    {
        QStringList sets;
        for (const QString &column : columns)
            sets << column + QStringLiteral("=?");
        return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" where ") + key + QStringLiteral("=?");
    }
};

// The columns of Acustom (customers).
namespace CustomerColumn {
inline const QString ID = QStringLiteral("ID");
inline const QString number1 = QStringLiteral("number1");  // code
inline const QString name1 = QStringLiteral("name1");
inline const QString jm = QStringLiteral("jm");  // pinyin code of the name
inline const QString jc = QStringLiteral("jc");  // short name
inline const QString address = QStringLiteral("address");
inline const QString tel1 = QStringLiteral("tel1");
inline const QString tel2 = QStringLiteral("tel2");
inline const QString tel3 = QStringLiteral("tel3");
inline const QString mobile = QStringLiteral("mobile");
inline const QString homeTel = QStringLiteral("homeTel");
inline const QString fax = QStringLiteral("fax");
inline const QString email = QStringLiteral("email");
inline const QString yb = QStringLiteral("yb");    // postcode
inline const QString lxr = QStringLiteral("lxr");  // contact person
inline const QString bz = QStringLiteral("bz");    // remarks
inline const QString zyd = QStringLiteral("zyd");  // importance
inline const QString myd = QStringLiteral("myd");  // satisfaction
inline const QString yhd = QStringLiteral("yhd");  // friendliness
inline const QString khly = QStringLiteral("khly");  // customer source
inline const QString zhpj = QStringLiteral("zhpj");  // overall assessment
inline const QString QQ = QStringLiteral("QQ");
inline const QString msn = QStringLiteral("msn");
inline const QString birthDate = QStringLiteral("birthDate");
inline const QString birthday_prompt = QStringLiteral("birthday_prompt");
inline const QString birthMonthDay = QStringLiteral("birthMonthDay");  // "MM-dd" of birthDate, written with it
}  // namespace CustomerColumn

inline const TableColumns kCustomerTable{
    QStringLiteral("Acustom"),
    CustomerColumn::ID,
    {CustomerColumn::number1, CustomerColumn::name1,   CustomerColumn::jm,        CustomerColumn::jc,
     CustomerColumn::address, CustomerColumn::tel1,    CustomerColumn::tel2,      CustomerColumn::tel3,
     CustomerColumn::mobile,  CustomerColumn::homeTel, CustomerColumn::fax,       CustomerColumn::email,
     CustomerColumn::yb,      CustomerColumn::lxr,     CustomerColumn::bz,        CustomerColumn::zyd,
     CustomerColumn::myd,     CustomerColumn::yhd,     CustomerColumn::khly,      CustomerColumn::zhpj,
     CustomerColumn::QQ,      CustomerColumn::msn,     CustomerColumn::birthDate, CustomerColumn::birthday_prompt,
     CustomerColumn::birthMonthDay},
};

// The columns of ACustomOperation (business records).
namespace BusinessRecordColumn {
inline const QString id = QStringLiteral("id");
inline const QString Custom_Id = QStringLiteral("Custom_Id");
inline const QString rq = QStringLiteral("rq");  // date and time, 'yyyy-mm-dd hh:mm:ss'
inline const QString manager = QStringLiteral("manager");
inline const QString lx = QStringLiteral("lx");  // visit type
inline const QString zyd = QStringLiteral("zyd");
inline const QString myd = QStringLiteral("myd");
inline const QString yhd = QStringLiteral("yhd");
inline const QString nr = QStringLiteral("nr");  // content
inline const QString je = QStringLiteral("je");  // amount
inline const QString ywlx = QStringLiteral("ywlx");  // business type
inline const QString qtjg = QStringLiteral("qtjg");  // negotiation result
}  // namespace BusinessRecordColumn

inline const TableColumns kBusinessRecordTable{
    QStringLiteral("ACustomOperation"),
    BusinessRecordColumn::id,
    {BusinessRecordColumn::Custom_Id, BusinessRecordColumn::rq, BusinessRecordColumn::manager,
     BusinessRecordColumn::lx, BusinessRecordColumn::zyd, BusinessRecordColumn::myd, BusinessRecordColumn::yhd,
     BusinessRecordColumn::nr, BusinessRecordColumn::je, BusinessRecordColumn::ywlx, BusinessRecordColumn::qtjg},
};

// The fields of a query's current row, read by column name; each name is looked up in the
// result once, not on every row.
class RowReader
{
public:
    explicit RowReader(const QSqlQuery &query) : m_query(query), m_record(query.record()) {}

    QVariant value(const QString &column) const { return m_query.value(position(column)); }
    QString text(const QString &column) const { return value(column).toString(); }
    qint64 number(const QString &column) const { return value(column).toLongLong(); }

private:
    int position(const QString &column) const
    {
        auto found = m_positions.constFind(column);
        if (found == m_positions.cend())
            found = m_positions.insert(column, m_record.indexOf(column));
        Q_ASSERT_X(*found >= 0, "RowReader", qPrintable(column));
        return *found;
    }

    const QSqlQuery &m_query;
    QSqlRecord m_record;
    mutable QHash<QString, int> m_positions;
};

}  // namespace kv
