#pragma once
// The tables the stores read and write, each declared once: its name, its key, its other columns
// in the order of the table, and the most characters each text column takes from a box. The stores build their select, insert and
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

// The limit of a lookup-list entry and of the columns it fills.
inline constexpr int kLookupTextLimit = 100;
// The limit of a free text in a one-line box (remarks, a reminder's message): the most a
// spreadsheet cell holds, so an exported workbook never cuts it.
inline constexpr int kLongTextLimit = 32767;

struct TableColumns {
    QString table;
    QString key;
    QStringList columns;  // every column but the key, in the order of the table
    // The most characters the program's boxes take for a text column (kv::LimitText); a text
    // column not listed takes any length. A longer text written by other means is shown and kept
    // as it is.
    QHash<QString, int> textLimits = {};
    // The row's version (kRowVersion), raised by every save, or empty for a table without one.
    QString version = QString();

    // The limit of `column`, 0 when it takes any length.
    int textLimit(const QString &column) const { return textLimits.value(column, 0); }

    // "ID,number1,name1,...": the key, then the columns.
    QString selectList() const { return (QStringList{key} + columns).join(QLatin1Char(',')); }
    // "select ID,number1,...,rowVersion from Acustom": the key, the columns, the version if any.
    QString selectSql() const
    {
        return selectSql(QStringList{key} + columns + (version.isEmpty() ? QStringList() : QStringList{version}));
    }
    // "select <names> from <table>"
    QString selectSql(const QStringList &names) const
    {
        return QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ") + table;
    }
    // "insert into Acustom(ID,number1,...) values(?,...)": binds the key first, then the columns.
    QString insertSql() const { return insertSql(QStringList{key} + columns); }
    // "insert into <table>(<names>) values(?,...)": binds the values of `names` in their order.
    QString insertSql(const QStringList &names) const
    {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
            + QStringLiteral(") values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // "update Acustom set number1=?,... where ID=?": binds the columns first, the key last.
    QString updateSql() const { return updateSql(columns); }
    // "update <table> set <names>=? where <key>=?": binds the values of `names`, the key last.
    QString updateSql(const QStringList &names) const
    {
        QStringList sets;
        for (const QString &column : names)
            sets << column + QStringLiteral("=?");
        return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" where ") + key + QStringLiteral("=?");
    }
    // "delete from <table> where <key>=?"
    QString deleteSql() const { return QStringLiteral("delete from ") + table + QStringLiteral(" where ") + key + QStringLiteral("=?"); }
    // "update Acustom set number1=?,...,rowVersion=rowVersion+1 where ID=? and rowVersion=?":
    // binds the columns, the key, then the version the caller read. It changes no row when
    // another user saved the row since (or deleted it). Only for a table with a version.
    QString updateUnchangedSql() const
    {
        QStringList sets;
        for (const QString &column : columns)
            sets << column + QStringLiteral("=?");
        sets << version + QLatin1Char('=') + version + QStringLiteral("+1");
        return QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
            + QStringLiteral(" where ") + key + QStringLiteral("=? and ") + version + QStringLiteral("=?");
    }
};

// The column of customers, business records and reminders that every save raises by one; a save
// whose form read another number than the one stored is refused (Outcome::Changed).
inline const QString kRowVersion = QStringLiteral("rowVersion");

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
inline const QString birthLunar = QStringLiteral("birthLunar");  // 'Y' when the birthday is kept by the lunar calendar
// The lunar month and day of birthDate ("07-15", "L04-01"), written with it when birthLunar is 'Y'
// (app/reminder/LunarCalendar.h), else Null.
inline const QString birthLunarMonthDay = QStringLiteral("birthLunarMonthDay");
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
     CustomerColumn::birthMonthDay, CustomerColumn::birthLunar, CustomerColumn::birthLunarMonthDay},
    // zhpj (a box of several lines) takes any length.
    {{CustomerColumn::number1, 100}, {CustomerColumn::name1, 255},   {CustomerColumn::jm, 255},
     {CustomerColumn::jc, 100},      {CustomerColumn::address, 255}, {CustomerColumn::tel1, 100},
     {CustomerColumn::tel2, 100},    {CustomerColumn::tel3, 100},    {CustomerColumn::mobile, 100},
     {CustomerColumn::homeTel, 100}, {CustomerColumn::fax, 100},     {CustomerColumn::email, 255},
     {CustomerColumn::yb, 50},       {CustomerColumn::lxr, 100},     {CustomerColumn::bz, kLongTextLimit},
     {CustomerColumn::zyd, kLookupTextLimit}, {CustomerColumn::myd, kLookupTextLimit},
     {CustomerColumn::yhd, kLookupTextLimit}, {CustomerColumn::khly, kLookupTextLimit},
     {CustomerColumn::QQ, 100},      {CustomerColumn::msn, 255}},
    kRowVersion,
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
    // nr (a box of several lines) takes any length.
    {{BusinessRecordColumn::manager, kLookupTextLimit}, {BusinessRecordColumn::lx, kLookupTextLimit},
     {BusinessRecordColumn::zyd, kLookupTextLimit}, {BusinessRecordColumn::myd, kLookupTextLimit},
     {BusinessRecordColumn::yhd, kLookupTextLimit}, {BusinessRecordColumn::ywlx, kLookupTextLimit},
     {BusinessRecordColumn::qtjg, kLookupTextLimit}},
    kRowVersion,
};

// The columns of CustomLb (customer categories).
namespace CategoryColumn {
inline const QString id = QStringLiteral("id");
inline const QString parentid = QStringLiteral("parentid");  // 0 for a top-level category
inline const QString code = QStringLiteral("code");
inline const QString mc = QStringLiteral("mc");  // name
}  // namespace CategoryColumn

inline const TableColumns kCategoryTable{
    QStringLiteral("CustomLb"),
    CategoryColumn::id,
    {CategoryColumn::parentid, CategoryColumn::code, CategoryColumn::mc},
    {{CategoryColumn::code, 100}, {CategoryColumn::mc, 100}},
};

// The columns of cssz (the entries of the lookup lists).
namespace LookupColumn {
inline const QString id = QStringLiteral("id");  // given by the database
inline const QString mc = QStringLiteral("mc");  // the entry
inline const QString sl = QStringLiteral("sl");  // display order
inline const QString lx = QStringLiteral("lx");  // list type 0 to 7
}  // namespace LookupColumn

inline const TableColumns kLookupTable{
    QStringLiteral("cssz"),
    LookupColumn::id,
    {LookupColumn::mc, LookupColumn::sl, LookupColumn::lx},
    {{LookupColumn::mc, kLookupTextLimit}},
};

// The columns of prompt (reminders).
namespace ReminderColumn {
inline const QString id = QStringLiteral("id");
inline const QString content = QStringLiteral("content");
inline const QString rq = QStringLiteral("rq");      // date, 'yyyy-mm-dd'
inline const QString khid = QStringLiteral("khid");  // the customer when tag is 0, else 0
inline const QString tag = QStringLiteral("tag");    // 0 one customer, 1 all customers, 2 nobody
}  // namespace ReminderColumn

inline const TableColumns kReminderTable{
    QStringLiteral("prompt"),
    ReminderColumn::id,
    {ReminderColumn::content, ReminderColumn::rq, ReminderColumn::khid, ReminderColumn::tag},
    {{ReminderColumn::content, kLongTextLimit}},
    kRowVersion,
};

// The columns of promptRepeat: how a reminder repeats (a reminder without a row here is due once,
// on its date). Its first occurrence is the reminder's own date (prompt.rq).
namespace ReminderRepeatColumn {
inline const QString prompt_id = QStringLiteral("prompt_id");  // prompt.id
inline const QString repeatKind = QStringLiteral("repeatKind");  // 1 yearly, 2 monthly, 3 weekly, 4 every N days
inline const QString everyN = QStringLiteral("everyN");  // every N years, months, weeks or days (1 or more)
inline const QString untilDate = QStringLiteral("untilDate");  // the last day it may fall on; Null for ever
}  // namespace ReminderRepeatColumn

inline const TableColumns kReminderRepeatTable{
    QStringLiteral("promptRepeat"),
    ReminderRepeatColumn::prompt_id,
    {ReminderRepeatColumn::repeatKind, ReminderRepeatColumn::everyN, ReminderRepeatColumn::untilDate},
};

// The columns of promptSkip: single occurrences taken out of a repeating reminder (the key is
// the reminder and the day together).
namespace ReminderSkipColumn {
inline const QString prompt_id = QStringLiteral("prompt_id");
inline const QString rq = QStringLiteral("rq");  // the day of the occurrence taken out
}  // namespace ReminderSkipColumn

inline const TableColumns kReminderSkipTable{
    QStringLiteral("promptSkip"),
    ReminderSkipColumn::prompt_id,
    {ReminderSkipColumn::rq},
};

// The columns of user1 (the user account; its code is the key). The password takes any length:
// a password stored by an earlier version must still be typed whole.
namespace UserColumn {
inline const QString code = QStringLiteral("code");
inline const QString pwd = QStringLiteral("pwd");
}  // namespace UserColumn

inline const TableColumns kUserTable{
    QStringLiteral("user1"),
    UserColumn::code,
    {UserColumn::pwd},
};

// The columns of ApowerMain (the groups of the navigation bar; read only).
namespace NavigationGroupColumn {
inline const QString maincode = QStringLiteral("maincode");
inline const QString mainname = QStringLiteral("mainname");
inline const QString order1 = QStringLiteral("order1");
}  // namespace NavigationGroupColumn

inline const TableColumns kNavigationGroupTable{
    QStringLiteral("ApowerMain"),
    NavigationGroupColumn::maincode,
    {NavigationGroupColumn::mainname, NavigationGroupColumn::order1},
};

// The columns of apower (the entries of each navigation group; read only).
namespace NavigationEntryColumn {
inline const QString powercode = QStringLiteral("powercode");
inline const QString powername = QStringLiteral("powername");
inline const QString parentmenu = QStringLiteral("parentmenu");  // ApowerMain.maincode of its group
inline const QString order1 = QStringLiteral("order1");
}  // namespace NavigationEntryColumn

inline const TableColumns kNavigationEntryTable{
    QStringLiteral("apower"),
    NavigationEntryColumn::powercode,
    {NavigationEntryColumn::powername, NavigationEntryColumn::parentmenu, NavigationEntryColumn::order1},
};

// Tables derived from the customers: the search index (app/data/SearchIndexSchema.h). A copy of an
// account set leaves them out; the target's triggers mark every customer copied into it, and its
// index is written on first use.
inline const QStringList kDerivedTables{QStringLiteral("CustomerSearchKey"), QStringLiteral("CustomerSearchPending")};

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
