#pragma once
// What both spreadsheet writers (the template fill and the new workbook) put into a cell the
// same way: a text holds at most 32,767 characters, the spreadsheet's own limit, and a longer
// one is cut (the caller is told how many cells were cut); dates, date-times and times are real
// date cells with one set of number formats.
#include <QString>
#include <QVariant>

#include <optional>

namespace vl::xlsx {

// Characters (UTF-16 units, as the spreadsheet counts them) a cell's text may hold.
inline constexpr qsizetype kMaxCellText = 32767;

// `text` as a cell holds it: cut to kMaxCellText characters (one less rather than split a
// character made of two units); `cut` becomes true when something was cut off.
QString CellText(const QString &text, bool &cut);

// The caller's note about cut cells: "" for none.
QString CutCellsNote(qint64 cells);

enum class DateKind { None, Date, DateTime, Time };

// The number formats of the date cells.
inline constexpr const char *kDateFormat = "yyyy-mm-dd";
inline constexpr const char *kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
inline constexpr const char *kTimeFormat = "hh:mm:ss";
const char *FormatOf(DateKind kind);

// Whether `value` is a date, a date-time or a time.
DateKind DateKindOf(const QVariant &value);

// The spreadsheet's serial number of a date value: days since 1899-12-30, the time of day as
// the fraction. Nothing for a value that is no date or that the spreadsheet cannot show as one
// (before 1900-03-01, where its calendar has a day too many, or after 9999-12-31): such a
// value is written as its text.
std::optional<double> DateSerial(const QVariant &value);

}  // namespace vl::xlsx
