#include "app/customer/CustomerStore.h"

#include "syscom/DbConnection.h"

#include <QSqlQuery>

namespace kv {

CustomerStore::Outcome CustomerStore::fail()
{
    m_error = m_cn.errorText();
    return Outcome::Failed;
}

CustomerStore::Outcome CustomerStore::load(qint64 id, CustomerRecord &out, QList<qint64> &categoryIds)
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

}  // namespace kv
