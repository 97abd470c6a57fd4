#pragma once
// Today's birthdays: the customers who asked for birthday reminders (birthday_prompt 'Y') and
// were born on a given month and day, in any year.
#include "app/data/Store.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

struct BirthdayCustomer {
    qint64 id = 0;
    QString number1;  // 编号
    QString name1;    // 名称
    QString jm;       // 简码
    QDate birthDate;  // 出生日期
    QString address;  // 地址
    QString tel1;     // 电话1
    QString tel2;     // 电话2
    QString yb;       // 邮编
    QString lxr;      // 联系人
};

// A store on the caller's connection (app/data/Store.h).
class BirthdayStore : public Store
{
public:
    using Store::Store;

    // The customers whose birthday falls on `day` (29 February only in a leap year), in order of
    // their number.
    Outcome on(const QDate &day, QList<BirthdayCustomer> &out);
    // Those of them whose pinyin code, name, address or one of the three telephone numbers
    // contains `filter` as typed (letter case aside). A customer whose searched columns are all
    // empty is not found, not even by an empty filter.
    Outcome on(const QDate &day, const QString &filter, QList<BirthdayCustomer> &out);

private:
    Outcome read(const QDate &day, const QString *filter, QList<BirthdayCustomer> &out);
};

}  // namespace kv
