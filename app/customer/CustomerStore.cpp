#include "app/customer/CustomerStore.h"

#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlError>
#include <QStringList>

#include <QSqlQuery>

namespace kv {

namespace {

// The text columns in the order of the statements below, each with whether its box is written
// trimmed when a customer is added and when one is edited.
struct Column {
    const char *name;
    QString CustomerRecord::*field;
    bool trimOnAdd;
    bool trimOnEdit;
};
const Column kColumns[] = {
    {"number1", &CustomerRecord::number1, true, false}, {"name1", &CustomerRecord::name1, false, false},
    {"jm", &CustomerRecord::jm, true, true},            {"jc", &CustomerRecord::jc, true, true},
    {"address", &CustomerRecord::address, false, true}, {"bz", &CustomerRecord::bz, false, false},
    {"lxr", &CustomerRecord::lxr, false, true},         {"tel1", &CustomerRecord::tel1, false, true},
    {"tel2", &CustomerRecord::tel2, true, true},        {"tel3", &CustomerRecord::tel3, true, true},
    {"mobile", &CustomerRecord::mobile, false, false},  {"fax", &CustomerRecord::fax, false, false},
    {"email", &CustomerRecord::email, false, false},    {"yb", &CustomerRecord::yb, false, false},
    {"zyd", &CustomerRecord::zyd, false, false},        {"myd", &CustomerRecord::myd, false, true},
    {"yhd", &CustomerRecord::yhd, false, true},         {"khly", &CustomerRecord::khly, false, true},
    {"homeTel", &CustomerRecord::homeTel, true, true},  {"msn", &CustomerRecord::msn, true, true},
    {"QQ", &CustomerRecord::qq, true, true},            {"zhpj", &CustomerRecord::zhpj, true, true},
};

QString prompt(const CustomerRecord &c) { return c.birthdayPrompt == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"); }

// A date not stored stays NULL; a date is written in the one form the driver reads back.
QVariant birthDate(const CustomerRecord &c) { return c.birthDate.isValid() ? QVariant(c.birthDate) : QVariant(QMetaType(QMetaType::QDate)); }

}  // namespace

Outcome CustomerStore::load(qint64 id, CustomerRecord &out, QList<qint64> &categoryIds)
{
    categoryIds.clear();
    QSqlQuery q = m_cn.exec(QStringLiteral("select ID,number1,name1,jm,jc,address,tel1,tel2,tel3,mobile,homeTel,fax,"
                                           "email,yb,lxr,bz,zyd,myd,yhd,khly,zhpj,QQ,msn,birthDate,birthday_prompt"
                                           " from Acustom where ID=?"),
                            {id});
    if (!q.isActive())
        return fail();
    if (!q.next())
        return Outcome::Gone;
    CustomerRecord c;
    int i = 0;
    c.id = q.value(i++).toLongLong();
    for (QString *field : {&c.number1, &c.name1, &c.jm, &c.jc, &c.address, &c.tel1, &c.tel2, &c.tel3, &c.mobile,
                           &c.homeTel, &c.fax, &c.email, &c.yb, &c.lxr, &c.bz, &c.zyd, &c.myd, &c.yhd, &c.khly,
                           &c.zhpj, &c.qq, &c.msn})
        *field = q.value(i++).toString();
    c.birthDate = q.value(i++).toDate();
    c.birthdayPrompt = q.value(i++).toString();

    QSqlQuery classes = m_cn.exec(
        QStringLiteral("select customclass_id from ACustomAndClass where custom_id=? order by rowid"), {id});
    if (!classes.isActive())
        return fail();
    while (classes.next())
        categoryIds.append(classes.value(0).toLongLong());
    out = std::move(c);
    return Outcome::Done;
}

bool CustomerStore::fileIn(qint64 id, const QList<qint64> &categoryIds)
{
    QSqlQuery insert = m_cn.query();
    if (!insert.prepare(QStringLiteral("insert into AcustomAndClass(custom_id,customclass_id) values(?,?)"))) {
        m_error = vl::describeError(insert.lastError());
        return false;
    }
    for (qint64 category : categoryIds) {
        insert.bindValue(0, id);
        insert.bindValue(1, category);
        if (!insert.exec()) {
            m_error = vl::describeError(insert.lastError());
            return false;
        }
    }
    return true;
}

Outcome CustomerStore::add(const CustomerRecord &customer, const QList<qint64> &categoryIds, qint64 &newId)
{
    vl::Transaction tx(m_cn);  // takes the write lock: no other instance can add the same code meanwhile
    if (!tx.isActive())
        return fail();
    const QVariant taken = m_cn.scalar(QStringLiteral("select count(*) as sl from Acustom where number1=?"),
                                       {customer.number1.trimmed()});
    if (!taken.isValid())
        return fail();
    if (taken.toLongLong() > 0)
        return Outcome::Duplicate;
    const std::optional<qint64> id = GetNewId(m_cn, QStringLiteral("CustomLb"));
    if (!id)
        return fail();

    QStringList names{QStringLiteral("id")};
    QStringList marks{QStringLiteral("?")};
    QSqlQuery insert = m_cn.query();
    for (const Column &c : kColumns) {
        names << QString::fromLatin1(c.name);
        marks << QStringLiteral("?");
    }
    names << QStringLiteral("birthday_prompt") << QStringLiteral("birthDate");
    marks << QStringLiteral("?") << QStringLiteral("?");
    if (!insert.prepare(QStringLiteral("insert into Acustom(%1) values(%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
        m_error = vl::describeError(insert.lastError());
        return Outcome::Failed;
    }
    insert.addBindValue(*id);
    for (const Column &c : kColumns)
        insert.addBindValue(c.trimOnAdd ? (customer.*(c.field)).trimmed() : customer.*(c.field));
    insert.addBindValue(prompt(customer));
    insert.addBindValue(birthDate(customer));
    if (!insert.exec()) {
        m_error = vl::describeError(insert.lastError());
        return Outcome::Failed;
    }
    if (!fileIn(*id, categoryIds))
        return Outcome::Failed;
    if (!tx.commit())
        return fail();
    newId = *id;
    return Outcome::Done;
}

Outcome CustomerStore::update(qint64 id, const CustomerRecord &customer, const QList<qint64> &categoryIds)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    QStringList sets;
    for (const Column &c : kColumns)
        sets << QString::fromLatin1(c.name) + QStringLiteral("=?");
    sets << QStringLiteral("birthday_prompt=?") << QStringLiteral("birthDate=?");
    QSqlQuery update = m_cn.query();
    if (!update.prepare(QStringLiteral("update Acustom set %1 where ID=?").arg(sets.join(QLatin1Char(','))))) {
        m_error = vl::describeError(update.lastError());
        return Outcome::Failed;
    }
    for (const Column &c : kColumns)
        update.addBindValue(c.trimOnEdit ? (customer.*(c.field)).trimmed() : customer.*(c.field));
    update.addBindValue(prompt(customer));
    update.addBindValue(birthDate(customer));
    update.addBindValue(id);
    if (!update.exec()) {
        m_error = vl::describeError(update.lastError());
        return Outcome::Failed;
    }
    if (update.numRowsAffected() == 0)
        return Outcome::Gone;
    if (!m_cn.exec(QStringLiteral("delete from AcustomAndClass where custom_id=?"), {id}).isActive())
        return fail();
    if (!fileIn(id, categoryIds))
        return Outcome::Failed;
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

Outcome CustomerStore::remove(qint64 id)
{
    vl::Transaction tx(m_cn);
    if (!tx.isActive())
        return fail();
    if (!m_cn.exec(QStringLiteral("delete from Acustom where id=?"), {id}).isActive())
        return fail();
    if (!m_cn.exec(QStringLiteral("delete from ACustomOperation where Custom_Id=?"), {id}).isActive())
        return fail();
    if (!tx.commit())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
