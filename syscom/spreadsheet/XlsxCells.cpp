/*
 * Cell helpers both spreadsheet writers share: cutting over-long texts, the note about cut cells,
 * and turning Qt date values into a date kind, its number format and the spreadsheet's serial
 * number.
 */
#include "syscom/spreadsheet/XlsxCells.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vl::xlsx {

QString CellText(const QString &text, bool &cut)
{
    if (text.size() <= kMaxCellText)
        return text;
    cut = true;
    qsizetype keep = kMaxCellText;
    // Cutting at kMaxCellText would leave a high surrogate alone at the end. Keeping one unit less
    // drops the whole pair: 40,000 units whose 32,767th is a high surrogate give 32,766.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

QString CutCellsNote(qint64 cells)
{
    // Zero or a negative count gives no note.
    if (cells <= 0)
        return QString();
    return QStringLiteral("有 %1 个单元格的内容超过 %2 个字符，只写入了前 %2 个字符。").arg(cells).arg(kMaxCellText);
}

const char *FormatOf(DateKind kind)
{
    switch (kind) {
    case DateKind::Date: return kDateFormat;
    case DateKind::DateTime: return kDateTimeFormat;
    case DateKind::Time: return kTimeFormat;
    case DateKind::None: break;
    }
    return nullptr;
}

DateKind DateKindOf(const QVariant &value)
{
    if (value.isNull())
        return DateKind::None;
    switch (value.metaType().id()) {
    case QMetaType::QDate: return DateKind::Date;
    case QMetaType::QDateTime: return DateKind::DateTime;
    case QMetaType::QTime: return DateKind::Time;
    default: return DateKind::None;
    }
}

std::optional<double> DateSerial(const QVariant &value)
{
    constexpr double kMsPerDay = 86400000.0;
    const DateKind kind = DateKindOf(value);
    if (kind == DateKind::Time) {
        const QTime t = value.toTime();
        // Only the fraction of a day: 06:00 gives 0.25, 18:00 gives 0.75.
        return t.isValid() ? std::optional<double>(t.msecsSinceStartOfDay() / kMsPerDay) : std::nullopt;
    }
    if (kind == DateKind::None)
        return std::nullopt;
    // The date and the time of day as the value shows them, whatever its time zone.
    const QDate d = kind == DateKind::Date ? value.toDate() : value.toDateTime().date();
    const QTime t = kind == DateKind::Date ? QTime(0, 0) : value.toDateTime().time();
    // The range bound makes the caller write the value as text instead of a date cell.
    if (!d.isValid() || d < QDate(1900, 3, 1) || d > QDate(9999, 12, 31))
        return std::nullopt;
    // Whole days from the base date plus the day's fraction: 1900-03-01 at 18:00 is 61 days after
    // 1899-12-30, giving 61.75.
    return double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / kMsPerDay;
}

}  // namespace vl::xlsx
