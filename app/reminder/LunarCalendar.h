#pragma once
// The Chinese lunar calendar (农历), through ICU's Chinese calendar.
//
// A customer whose birthday is kept by the lunar calendar celebrates on the lunar month and day
// of the birth date. In a given lunar year that birthday falls:
//   - on the same day of the same month;
//   - on the 29th when the month has no 30th that year;
//   - a birthday in a leap month (闰月) falls in that leap month only in a year that has it, and
//     otherwise in the ordinary month of the same number.
// A lunar birthday is stored as a key of its month and day ("07-15", a leap month "L04-01"), so
// the customers whose lunar birthday falls on a given day are found by an index on the key
// (LunarKeysOn gives the keys to look for).
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {

struct LunarDate {
    int year = 0;  // the Gregorian year in which this lunar year begins
    int month = 0;  // 1 to 12
    bool leap = false;  // a leap month (闰月) following the ordinary month of this number
    int day = 0;  // 1 to 30

    bool isValid() const { return month > 0; }
    bool operator==(const LunarDate &) const = default;
};

// The lunar date of a Gregorian day (invalid for an invalid day).
LunarDate LunarOf(const QDate &day);
// The Gregorian day of a lunar date; invalid when that lunar year has no such month or day.
QDate GregorianOf(const LunarDate &date);
// The days of a lunar month (29 or 30); 0 when that year has no such month.
int LunarMonthLength(int year, int month, bool leap);

// The day on which a lunar birthday of `month`/`day` (a leap month when `leap`) falls in lunar
// year `year`, by the rules above.
QDate LunarBirthdayIn(int year, int month, bool leap, int day);

// The stored key of a lunar birthday: "07-15", "L04-01" for a leap month.
QString LunarKey(int month, bool leap, int day);
// The key of the lunar birthday of someone born on `birthDate`; Null for no date.
QVariant LunarKeyOf(const QDate &birthDate);
// Splits a key back into month, leap and day; false for text that is no key.
bool ParseLunarKey(const QString &key, int &month, bool &leap, int &day);
// The keys of every lunar birthday that falls on `day` (at most four: the day itself, the
// leap-month birthday that falls in the ordinary month, and their 30ths on a 29th that ends its
// month).
QStringList LunarKeysOn(const QDate &day);

// "农历七月十五", "农历闰四月初一", "农历腊月三十".
QString LunarText(int month, bool leap, int day);

}  // namespace kv
