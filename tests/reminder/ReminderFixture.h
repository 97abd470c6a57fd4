#pragma once
// An empty account set in use, with helpers that write customers and reminders directly.
#include "support/AccountSetFixture.h"

#include <QDate>

namespace kvtest {

class ReminderFixture : public AccountSetFixture
{
public:
    ReminderFixture() : AccountSetFixture(kv::AccountSetContent::Empty) {}

    // `birthDate` is written as given (ISO text, an older short form, or NULL when invalid).
    bool addCustomer(qint64 id, const QString &number, const QString &name, const QVariant &birthDate = QVariant(),
                     const QString &flag = QStringLiteral("N"), const QString &jm = QString())
    {
        return run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,birthDate,birthday_prompt,address,tel1)"
                                  " values(?,?,?,?,?,?,?,?)"),
                   {id, number, name, jm.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(jm),
                    birthDate.isValid() ? birthDate : QVariant(QMetaType(QMetaType::QString)), flag,
                    QStringLiteral("地址%1").arg(id), QStringLiteral("tel%1").arg(id)});
    }

    // `rq` is written as given: a QDate, or text such as "2024-02-29 23:59:00".
    bool addReminder(qint64 id, const QString &content, const QVariant &rq, qint64 khid, int tag)
    {
        return run(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(?,?,?,?,?)"),
                   {id, content, rq, khid, tag});
    }

    // "id|khid|tag|content|yyyy-MM-dd" of the stored reminder, or "" when it is missing.
    QString storedReminder(qint64 id) const
    {
        const QStringList row = column(QStringLiteral("select id||'|'||khid||'|'||tag||'|'||content||'|'||substr(rq,1,10)"
                                                      " from prompt where id=?"),
                                       {id});
        return row.value(0);
    }
};

}  // namespace kvtest
