#pragma once
// Birthdays: the customers who asked for birthday reminders (birthday_prompt 'Y') whose birthday
// falls on a given day, by the Gregorian calendar (born on that month and day, in any year) or,
// for a customer whose birthday is kept by the lunar calendar (birthLunar 'Y'), on the day the
// lunar month and day of the birth date fall on this year (LunarCalendar.h).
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
    QString lunarKey;  // the lunar month and day ("07-15") when the birthday is lunar, else empty
};

// A birthday on one day of a span of days.
struct BirthdayOccurrence {
    QDate day;
    BirthdayCustomer customer;
    int age = 0;  // the age turned that day; 0 when the birth year is not known (AgeTurned)
};

// The age someone born on `birthDate` turns on their birthday `day` (for a lunar birthday, by
// lunar years); 0 when the birth year is not known: a year before 1901 (a stand-in for "unknown"
// in many shops' data) or no earlier than the birthday's.
int AgeTurned(const QDate &birthDate, bool lunar, const QDate &day);

// A store on the caller's connection (app/data/Store.h).
class BirthdayStore : public Store
{
public:
    using Store::Store;

    // The customers whose birthday falls on `day` (a Gregorian 29 February only in a leap year),
    // in order of their number.
    Outcome on(const QDate &day, QList<BirthdayCustomer> &out);
    // Those of them that `filter` finds as the quick search finds customers (CustomerFinder::rank:
    // code, name, pinyin, pinyin code, telephone digits, address), in its order. An empty filter
    // lists those whose pinyin code, name, address or one of the three telephone numbers is not
    // empty, in order of their number.
    Outcome on(const QDate &day, const QString &filter, QList<BirthdayCustomer> &out);

    // Every birthday from `from` to `to` (both included; at most 366 days), by day, then by
    // customer number. Looking ahead nobody's birthday slips: a Gregorian 29 February falls on
    // 28 February in a common year.
    Outcome between(const QDate &from, const QDate &to, QList<BirthdayOccurrence> &out);

private:
    Outcome read(const QDate &day, const QString *filter, QList<BirthdayCustomer> &out);
    // The customers matching `condition` (with `values`), appended to `out`.
    Outcome select(const QString &condition, const QVariantList &values, QList<BirthdayCustomer> &out);
};

}  // namespace kv
