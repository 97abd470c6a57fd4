#pragma once
// The columns of the customer table (Acustom) and of the business-record table
// (ACustomOperation), declared once for the select, insert and update statements of the stores
// that read and write them.
//
// Usage:
//   const QString sql = kv::InsertSql(kv::kCustomerTable, kv::kCustomerKey, kv::kCustomerColumns);
//   // "insert into Acustom(ID,number1,...,birthday_prompt) values(?,?,...,?)"
//   QVariantList values{id};            // the key first,
//   values << ...;                      // then one value per column, in kCustomerColumns order
//   cn.exec(sql, values);
//   kv::UpdateSql(...) binds the columns first and the key last ("... where ID=?");
//   kv::SelectList(...) gives "ID,number1,..." for a select in the same order.
#include <QString>
#include <QStringList>

namespace kv {

inline const QString kCustomerTable = QStringLiteral("Acustom");
inline const QString kCustomerKey = QStringLiteral("ID");
// Every column of Acustom but the key, in the order of the table.
inline const QStringList kCustomerColumns{
    QStringLiteral("number1"), QStringLiteral("name1"),  QStringLiteral("jm"),      QStringLiteral("jc"),
    QStringLiteral("address"), QStringLiteral("tel1"),   QStringLiteral("tel2"),    QStringLiteral("tel3"),
    QStringLiteral("mobile"),  QStringLiteral("homeTel"), QStringLiteral("fax"),    QStringLiteral("email"),
    QStringLiteral("yb"),      QStringLiteral("lxr"),    QStringLiteral("bz"),      QStringLiteral("zyd"),
    QStringLiteral("myd"),     QStringLiteral("yhd"),    QStringLiteral("khly"),    QStringLiteral("zhpj"),
    QStringLiteral("QQ"),      QStringLiteral("msn"),    QStringLiteral("birthDate"), QStringLiteral("birthday_prompt"),
};

inline const QString kBusinessRecordTable = QStringLiteral("ACustomOperation");
inline const QString kBusinessRecordKey = QStringLiteral("id");
// Every column of ACustomOperation but the key, in the order of the table.
inline const QStringList kBusinessRecordColumns{
    QStringLiteral("Custom_Id"), QStringLiteral("rq"),  QStringLiteral("manager"), QStringLiteral("lx"),
    QStringLiteral("zyd"),       QStringLiteral("myd"), QStringLiteral("yhd"),     QStringLiteral("nr"),
    QStringLiteral("je"),        QStringLiteral("ywlx"), QStringLiteral("qtjg"),
};

// "ID,number1,name1,...": the key, then the columns.
inline QString SelectList(const QString &key, const QStringList &columns)
{
    return key + QLatin1Char(',') + columns.join(QLatin1Char(','));
}

// "insert into <table>(<key>,<columns>) values(?,...)": binds the key first, then the columns.
inline QString InsertSql(const QString &table, const QString &key, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into ") + table + QLatin1Char('(') + SelectList(key, columns)
        + QStringLiteral(") values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// "update <table> set c1=?,c2=?,... where <key>=?": binds the columns first, the key last.
inline QString UpdateSql(const QString &table, const QString &key, const QStringList &columns)
{
    QStringList sets;
    for (const QString &column : columns)
        sets << column + QStringLiteral("=?");
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
        + QStringLiteral(" where ") + key + QStringLiteral("=?");
}

}  // namespace kv
