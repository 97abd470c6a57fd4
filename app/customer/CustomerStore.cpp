/*
 * Reads and writes customers in Acustom together with their memberships in ACustomAndClass, all on
 * the connection the store was made with. One table pairs each text column with a CustomerRecord
 * member and its trimming rules. load fills a record from that table, and columnValues turns a
 * record into one value per declared column of kCustomerTable for the insert and update
 * statements. add and update each open a transaction, write the row, refile the memberships
 * through fileIn and write the search keys, and commit only when every step succeeded. Errors are
 * recorded through the Store's fail for the caller to read.
 */
#include "app/customer/CustomerStore.h"

#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/SqlDialect.h"
#include "app/data/TableColumns.h"
#include "app/reminder/LunarCalendar.h"
#include "app/lookup/SearchIndex.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv {

namespace {

namespace C = CustomerColumn;

// The text columns of Acustom with the field each is written from and read into, and whether
// its box is written trimmed when a customer is added and when one is edited.
struct TextColumn {
    const QString &name;
    QString CustomerRecord::*field;
    // The two flags differ per column: number1 is trimmed when a customer is added but written as
    // typed when edited, address the other way round, and name1 is never trimmed.
    bool trimOnAdd;
    bool trimOnEdit;
};
const std::vector<TextColumn> &textColumns()
{
    // Built once, on the first call; load and columnValue both walk it, so a column listed here is
    // read and written alike.
    static const std::vector<TextColumn> columns{
        {C::number1, &CustomerRecord::number1, true, false}, {C::name1, &CustomerRecord::name1, false, false},
        {C::jm, &CustomerRecord::jm, true, true},            {C::jc, &CustomerRecord::jc, true, true},
        {C::address, &CustomerRecord::address, false, true}, {C::bz, &CustomerRecord::bz, false, false},
        {C::lxr, &CustomerRecord::lxr, false, true},         {C::tel1, &CustomerRecord::tel1, false, true},
        {C::tel2, &CustomerRecord::tel2, true, true},        {C::tel3, &CustomerRecord::tel3, true, true},
        {C::mobile, &CustomerRecord::mobile, false, false},  {C::fax, &CustomerRecord::fax, false, false},
        {C::email, &CustomerRecord::email, false, false},    {C::yb, &CustomerRecord::yb, false, false},
        {C::zyd, &CustomerRecord::zyd, false, false},        {C::myd, &CustomerRecord::myd, false, true},
        {C::yhd, &CustomerRecord::yhd, false, true},         {C::khly, &CustomerRecord::khly, false, true},
        {C::homeTel, &CustomerRecord::homeTel, true, true},  {C::msn, &CustomerRecord::msn, true, true},
        {C::QQ, &CustomerRecord::qq, true, true},            {C::zhpj, &CustomerRecord::zhpj, true, true},
    };
    return columns;
}

// The value written into `column` (a declared column but the key).
QVariant columnValue(const QString &column, const CustomerRecord &c, bool adding)
{
    // Only the exact text "Y" is stored as "Y"; anything else, an empty prompt included, is stored
    // as "N".
    if (column == C::birthday_prompt)
        return c.birthdayPrompt == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
    if (column == C::birthDate)  // a date not stored stays NULL; a date in the one form the driver reads back
        return c.birthDate.isValid() ? QVariant(c.birthDate) : QVariant(QMetaType(QMetaType::QDate));
    if (column == C::birthMonthDay)  // today's birthdays are found by it (DateConditions.h)
        return MonthDayOf(c.birthDate);
    if (column == C::birthLunar)
        return c.lunarBirthday ? QStringLiteral("Y") : QStringLiteral("N");
    if (column == C::birthLunarMonthDay)  // lunar birthdays are found by it (LunarCalendar.h)
        return c.lunarBirthday ? LunarKeyOf(c.birthDate) : QVariant(QMetaType(QMetaType::QString));
    for (const TextColumn &t : textColumns()) {
        if (t.name == column) {
            const QString &text = c.*(t.field);
            // For example a tel2 of " 12345 " is stored as "12345" on both add and edit, while
            // mobile is stored exactly as typed either way.
            return (adding ? t.trimOnAdd : t.trimOnEdit) ? text.trimmed() : text;
        }
    }
    // A declared column with no rule above stops a debug build with its name; a release build
    // writes a null value for it.
    Q_ASSERT_X(false, "CustomerStore", qPrintable(column));
    return {};
}

// One value per declared column but the key, in the declared order.
QVariantList columnValues(const CustomerRecord &c, bool adding)
{
    QVariantList values;
    values.reserve(kCustomerTable.columns.size());
    // The insert puts the new id before these values and the update puts the id and the read
    // version after them, so they must follow the declared order the statements are built from.
    for (const QString &column : kCustomerTable.columns)
        values << columnValue(column, c, adding);
    return values;
}

}  // namespace

Outcome CustomerStore::load(qint64 id, CustomerRecord &out, QList<qint64> &categoryIds)
{
    // Cleared first, so a customer that is gone or unreadable comes back with no categories; out
    // itself is assigned only at the end, after both reads succeeded.
    categoryIds.clear();
    QSqlQuery q = m_cn.exec(kCustomerTable.selectSql() + QStringLiteral(" where ID=?"), {id});
    if (!q.isActive())
        return fail();
    if (!q.next())
        return Outcome::Gone;
    const RowReader row(q);
    CustomerRecord c;
    c.id = row.number(C::ID);
    for (const TextColumn &t : textColumns())
        c.*(t.field) = row.text(t.name);
    c.birthDate = row.value(C::birthDate).toDate();
    c.birthdayPrompt = row.text(C::birthday_prompt);
    c.lunarBirthday = row.text(C::birthLunar).trimmed() == QLatin1String("Y");
    c.rowVersion = row.number(kRowVersion);

    // Ordered by insertion, which returns the categories in the order fileIn inserted them.
    QSqlQuery classes = m_cn.exec(
        QStringLiteral("select customclass_id from ACustomAndClass where custom_id=? order by ") + sql::InsertionOrder(m_cn), {id});
    if (!classes.isActive())
        return fail();
    while (classes.next())
        categoryIds.append(classes.value(0).toLongLong());
    out = std::move(c);
    return Outcome::Done;
}

bool CustomerStore::fileIn(qint64 id, const QList<qint64> &categoryIds)
{
    // The categories stay until this save ends: another user deleting one of them waits and
    // then finds it filled (CategoryStore::remove).
    for (qint64 category : categoryIds) {
        if (!m_cn.exec(QStringLiteral("select id from CustomLb where id=?") + sql::KeepRowsShared(m_cn), {category}).isActive()) {
            fail();
            return false;
        }
    }
    // One prepared insert, rebound for each category; an empty list inserts nothing and still
    // returns true.
    QSqlQuery insert = m_cn.query();
    if (!insert.prepare(QStringLiteral("insert into AcustomAndClass(custom_id,customclass_id) values(?,?)"))) {
        fail(vl::describeError(insert.lastError()));
        return false;
    }
    for (qint64 category : categoryIds) {
        insert.bindValue(0, id);
        insert.bindValue(1, category);
        if (!insert.exec()) {
            fail(vl::describeError(insert.lastError()));
            return false;
        }
    }
    return true;
}

bool CustomerStore::writeSearchKeys(qint64 id)
{
    QString error;
    if (WriteSearchKeys(m_cn, id, error))
        return true;
    fail(error);
    return false;
}

Outcome CustomerStore::add(const CustomerRecord &customer, const QList<qint64> &categoryIds, qint64 &newId)
{
    vl::Transaction tx(m_cn);  // takes the write lock: no other instance can add the same code meanwhile
    if (!tx.isActive())
        return fail();
    // Counted on the trimmed code, the same text the insert stores, since number1 is trimmed on
    // add.
    const QVariant taken = m_cn.scalar(QStringLiteral("select count(*) as sl from Acustom where number1=?"),
                                       {customer.number1.trimmed()});
    if (!taken.isValid())
        return fail();
    if (taken.toLongLong() > 0)
        return Outcome::Duplicate;
    // Asked for only after the duplicate check, so a refused code never requests a number.
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("CustomLb"));
    if (!id)
        return fail();
    if (!m_cn.exec(kCustomerTable.insertSql(), QVariantList{*id} + columnValues(customer, true)).isActive())
        return fail();
    // fileIn and writeSearchKeys have already recorded their error, so Failed is returned without
    // another fail, and nothing is committed.
    if (!fileIn(*id, categoryIds) || !writeSearchKeys(*id))
        return Outcome::Failed;
    if (!tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome CustomerStore::update(qint64 id, CustomerRecord &customer, const QList<qint64> &categoryIds)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    // The row stays locked until the commit: a second save of it waits, then finds the new
    // version and changes nothing.
    QSqlQuery update = m_cn.exec(kCustomerTable.updateUnchangedSql(),
                                 columnValues(customer, false) + QVariantList{id, customer.rowVersion});
    if (!update.isActive())
        return fail();
    // No row written means the id or the version no longer matched; goneOrChanged tells which of
    // the two outcomes it is.
    if (update.numRowsAffected() == 0)
        return goneOrChanged(QStringLiteral("Acustom"), QStringLiteral("ID"), id);
    // All memberships are removed and filed again, so the customer ends in exactly categoryIds,
    // whatever it was in before.
    if (!m_cn.exec(QStringLiteral("delete from AcustomAndClass where custom_id=?"), {id}).isActive())
        return fail();
    if (!fileIn(id, categoryIds) || !writeSearchKeys(id))
        return Outcome::Failed;
    if (!tx.commit())
        return fail();
    // Raised only after the commit, to the version now stored, so the form's next save of the same
    // customer passes the version check.
    ++customer.rowVersion;
    return Outcome::Done;
}

Outcome CustomerStore::remove(qint64 id)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    // The customer and its business records are deleted together or, without a commit, not at all;
    // its ACustomAndClass rows are left in place.
    if (!m_cn.exec(QStringLiteral("delete from Acustom where id=?"), {id}).isActive())
        return fail();
    if (!m_cn.exec(QStringLiteral("delete from ACustomOperation where Custom_Id=?"), {id}).isActive())
        return fail();
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
