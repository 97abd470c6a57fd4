/*
 * Converts between Gregorian days and Chinese lunar dates through ICU's Chinese calendar. There is
 * one calendar per thread, set by each day's GMT noon in milliseconds since 1970. setMonthStart
 * puts the calendar on the first day of a lunar month and checks it. Month length, Gregorian
 * conversion and lunar birthdays all build on it. Lunar keys such as "07-15" or "L04-03" name a
 * month and day for birthday queries; LunarKeysOn lists every key that falls on a day.
 */
#include "app/reminder/LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace kv {

namespace {

// ICU's Chinese calendar numbers the years from 2637 BC.
constexpr int kExtendedYearOffset = 2637;
constexpr double kMsPerDay = 86400000.0;
// 1970-01-01
constexpr qint64 kUnixEpochJulianDay = 2440588;

// One calendar per thread, on GMT: a day is handled as its noon in GMT, so every field is that
// day's, whatever the computer's time zone.
icu::Calendar &chinese()
{
    // The calendar is state shared by every call on a thread; each caller resets it with setTime
    // or clear before reading it.
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> c(
            icu::Calendar::createInstance(icu::TimeZone::createTimeZone("GMT"), icu::Locale("zh_CN@calendar=chinese"), status));
        Q_ASSERT(U_SUCCESS(status));
        return c;
    }();
    return *calendar;
}

// For example, 1970-01-02 has Julian day 2440589, giving (1 + 0.5) × 86400000 = 129600000 ms.
UDate noonOf(const QDate &day) { return (double(day.toJulianDay() - kUnixEpochJulianDay) + 0.5) * kMsPerDay; }

// Counts whole days since 1970 by truncation, taking one off for times before 1970.
QDate dayOf(UDate time) { return QDate::fromJulianDay(qint64(time / kMsPerDay) + kUnixEpochJulianDay - (time < 0 ? 1 : 0)); }

LunarDate fieldsOf(icu::Calendar &c)
{
    UErrorCode status = U_ZERO_ERROR;
    LunarDate d;
    // ICU counts months from 0. A failure in any get turns the whole result into an empty
    // LunarDate.
    d.year = c.get(UCAL_EXTENDED_YEAR, status) - kExtendedYearOffset;
    d.month = c.get(UCAL_MONTH, status) + 1;
    d.leap = c.get(UCAL_IS_LEAP_MONTH, status) != 0;
    d.day = c.get(UCAL_DATE, status);
    return U_SUCCESS(status) ? d : LunarDate();
}

// Puts the calendar on the first day of the month; false when the year has no such month.
bool setMonthStart(icu::Calendar &c, int year, int month, bool leap)
{
    if (month < 1 || month > 12)
        return false;
    c.clear();
    c.set(UCAL_EXTENDED_YEAR, year + kExtendedYearOffset);
    c.set(UCAL_MONTH, month - 1);
    c.set(UCAL_IS_LEAP_MONTH, leap ? 1 : 0);
    c.set(UCAL_DATE, 1);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = c.getTime(status);
    if (U_FAILURE(status))
        return false;
    // A leap month the year does not have comes back as another month: check it.
    c.setTime(start + kMsPerDay / 2, status);
    const LunarDate got = fieldsOf(c);
    // For example, asking for leap month 4 in a year that has none fails here.
    return U_SUCCESS(status) && got == LunarDate{year, month, leap, 1};
}

}  // namespace

LunarDate LunarOf(const QDate &day)
{
    if (!day.isValid())
        return {};
    icu::Calendar &c = chinese();
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(noonOf(day), status);
    return U_SUCCESS(status) ? fieldsOf(c) : LunarDate();
}

// Gives 0 when the month does not exist, for example a leap month the year lacks; otherwise the
// month's actual number of days.
int LunarMonthLength(int year, int month, bool leap)
{
    icu::Calendar &c = chinese();
    if (!setMonthStart(c, year, month, leap))
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int length = c.getActualMaximum(UCAL_DATE, status);
    return U_SUCCESS(status) ? length : 0;
}

// The day is checked against the month's length, so the 30th of a 29-day month gives an invalid
// date.
QDate GregorianOf(const LunarDate &date)
{
    const int length = LunarMonthLength(date.year, date.month, date.leap);
    if (length == 0 || date.day < 1 || date.day > length)
        return {};
    icu::Calendar &c = chinese();
    // The result is not checked, because LunarMonthLength has just shown the month exists.
    setMonthStart(c, date.year, date.month, date.leap);
    UErrorCode status = U_ZERO_ERROR;
    const UDate first = c.getTime(status);
    return U_SUCCESS(status) ? dayOf(first).addDays(date.day - 1) : QDate();
}

QDate LunarBirthdayIn(int year, int month, bool leap, int day)
{
    // A leap-month birthday falls in the ordinary month in years without that leap month. The day
    // is capped at the month's length, so a 30th becomes the 29th of a 29-day month.
    const bool inLeap = leap && LunarMonthLength(year, month, true) > 0;
    const int length = LunarMonthLength(year, month, inLeap);
    if (length == 0)
        return {};
    return GregorianOf(LunarDate{year, month, inLeap, qMin(day, length)});
}

QString LunarKey(int month, bool leap, int day)
{
    // For example, (7, false, 15) gives "07-15" and (4, true, 3) gives "L04-03".
    return QStringLiteral("%1%2-%3")
        .arg(leap ? QStringLiteral("L") : QString())
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QVariant LunarKeyOf(const QDate &birthDate)
{
    const LunarDate d = LunarOf(birthDate);
    // An invalid date gives a null QVariant typed as QString, not an empty key.
    if (!d.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return LunarKey(d.month, d.leap, d.day);
}

bool ParseLunarKey(const QString &key, int &month, bool &leap, int &day)
{
    leap = key.startsWith(QLatin1Char('L'));
    const QStringList parts = key.mid(leap ? 1 : 0).split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    bool okMonth = false, okDay = false;
    month = parts[0].toInt(&okMonth);
    day = parts[1].toInt(&okDay);
    // "L07-15" gives month 7, leap, day 15. "13-01", "07" and "07-31" are rejected.
    return okMonth && okDay && month >= 1 && month <= 12 && day >= 1 && day <= 30;
}

QStringList LunarKeysOn(const QDate &day)
{
    const LunarDate d = LunarOf(day);
    if (!d.isValid())
        return {};
    // The 30th of a month that has only 29 days this year falls on its 29th.
    const bool lastOfShortMonth = d.day == 29 && LunarMonthLength(d.year, d.month, d.leap) == 29;
    QStringList keys;
    auto add = [&](bool leap) {
        keys << LunarKey(d.month, leap, d.day);
        if (lastOfShortMonth)
            keys << LunarKey(d.month, leap, 30);
    };
    // For example, the 29th of a 29-day eighth month in a year without a leap eighth month gives
    // "08-29", "08-30", "L08-29" and "L08-30".
    add(d.leap);
    // Without a leap month of this number this year, its birthdays fall in the ordinary month.
    if (!d.leap && LunarMonthLength(d.year, d.month, true) == 0)
        add(true);
    return keys;
}

QString LunarText(int month, bool leap, int day)
{
    static const QString months[] = {QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                     QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                     QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊")};
    static const QString digits[] = {QString(), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),
                                     QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十")};
    // Out-of-range input gives an empty string.
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return {};
    QString dayText;
    // For example, 10 gives 初十, 15 gives 十五 and 21 gives 廿一.
    if (day <= 10)
        dayText = QStringLiteral("初") + digits[day];
    else if (day < 20)
        dayText = QStringLiteral("十") + digits[day - 10];
    else if (day == 20)
        dayText = QStringLiteral("二十");
    else if (day < 30)
        dayText = QStringLiteral("廿") + digits[day - 20];
    else
        dayText = QStringLiteral("三十");
    return QStringLiteral("农历") + (leap ? QStringLiteral("闰") : QString()) + months[month - 1] + QStringLiteral("月") + dayText;
}

}  // namespace kv
