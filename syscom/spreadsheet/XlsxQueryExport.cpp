/*
 * Streams a query, already on its first row, into a new xlsx workbook through libxlsxwriter. Row 0
 * holds the field names and each record below gets typed cells. Column widths are estimated from
 * the texts written, and the page header and footer are set from code strings. The Workbook
 * wrapper owns the library handle: close() writes the file, while the destructor only releases the
 * handle after an early failure and leaves removal to the caller. Constant-memory mode writes rows
 * in rising order, which the single forward pass over the query keeps.
 */
#include "syscom/spreadsheet/XlsxQueryExport.h"

#include "syscom/server/Recordset.h"
#include "syscom/spreadsheet/XlsxCells.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <xlsxwriter.h>

namespace vl {

namespace {

// The header/footer font code, put at the start of each section's text.
const QString kPageFont = QStringLiteral("&\"楷体_GB2312,常规\"");
// Counts the whole code string, "&C", the font code and the doubled ampersands included.
constexpr int kMaxHeaderFooter = 255;      // Excel's limit, control codes included
// Row indices run from 0 (the header) to kMaxSheetRows - 1.
constexpr qint64 kMaxSheetRows = 1048576;  // header row included

// Width of a text in character cells: two for a wide (CJK) character.
int displayWidth(const QString &text)
{
    // Every code point from U+1100 up counts as two cells, so "ab中" is 4 wide; the estimate only
    // sizes columns.
    int width = 0;
    for (QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        lxw_workbook_options options{};
        // Constant memory flushes each row to disk once a later row is begun, so rows and cells
        // must go in order; zip64 lets the file grow past the plain zip limits.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        // Null on failure, which the caller checks before any other call.
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);  // after a failure: releases it, the file is removed by the caller
    }
    lxw_workbook *get() const { return m_book; }
    // Writes the file; the workbook is gone afterwards.
    lxw_error close()
    {
        const lxw_error rc = workbook_close(m_book);
        // Nulled so the destructor does not close the same handle again.
        m_book = nullptr;
        return rc;
    }

private:
    lxw_workbook *m_book = nullptr;
};


}  // namespace

QString XlsxPageHeader(const QString &headString)
{
    // "&" is the codes' own sign: a literal one is written twice.
    QString text = QString(headString).replace(QLatin1Char('&'), QLatin1String("&&"));
    // The &C code centres the header; the font code follows it before the text.
    QString header = QStringLiteral("&C") + kPageFont + text;
    // Drops one character at a time until the header fits. If a cut leaves a single trailing "&",
    // the half of an escaped "&&", it is dropped too: "ab&&" cut to "ab&" becomes "ab".
    while (header.size() > kMaxHeaderFooter) {
        text.chop(1);
        if (text.endsWith(QLatin1Char('&')) && !text.endsWith(QLatin1String("&&")))
            text.chop(1);
        header = QStringLiteral("&C") + kPageFont + text;
    }
    return header;
}

QString XlsxPageFooter()
{
    // Three sections (&L left, &C centre, &R right), each at size 10 (&10); &P is the page number
    // and &N the page count.
    return QStringLiteral("&L") + kPageFont + QStringLiteral("&10制表人：") + QStringLiteral("&C") + kPageFont
        + QStringLiteral("&10制表日期：") + QStringLiteral("&R") + kPageFont + QStringLiteral("&10第&P页 共&N页");
}

qint64 WriteQueryWorkbook(QSqlQuery &query, const QString &path, const QString &headString, QString &error,
                          qint64 *cutCells)
{
    qint64 cutCount = 0;
    // Reset first, so a failed call reports no cut cells.
    if (cutCells)
        *cutCells = 0;
    // Turns a library error code into the message returned through `error`, always with -1.
    auto lxwFail = [&](lxw_error rc) {
        error = QStringLiteral("无法写文件“%1”：%2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(rc)));
        return qint64(-1);
    };
    Workbook book(path);
    if (!book.get()) {
        error = QStringLiteral("无法写文件“%1”。").arg(QDir::toNativeSeparators(path));
        return -1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), "Sheet1");

    lxw_format *header = workbook_add_format(book.get());
    format_set_font_name(header, "黑体");
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *cell = workbook_add_format(book.get());
    format_set_border(cell, LXW_BORDER_THIN);
    lxw_format *date = workbook_add_format(book.get());
    format_set_border(date, LXW_BORDER_THIN);
    format_set_num_format(date, xlsx::kDateFormat);
    lxw_format *dateTime = workbook_add_format(book.get());
    format_set_border(dateTime, LXW_BORDER_THIN);
    format_set_num_format(dateTime, xlsx::kDateTimeFormat);
    lxw_format *time = workbook_add_format(book.get());
    format_set_border(time, LXW_BORDER_THIN);
    format_set_num_format(time, xlsx::kTimeFormat);

    const QSqlRecord record = query.record();
    const int columns = record.count();
    // Each column starts as wide as its field name, and rows can only widen it.
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        const QString name = record.fieldName(c);
        widths[c] = displayWidth(name);
        if (lxw_error rc = worksheet_write_string(sheet, 0, lxw_col_t(c), name.toUtf8().constData(), header))
            return lxwFail(rc);
    }

    qint64 row = 0;
    // True at first because the caller already moved the query to its first row; the next one is
    // fetched at the loop's end.
    bool more = true;  // the query stands on its first row
    while (more) {
        // Checked before each record: with the header at row 0, the last record can go to row
        // 1,048,575; one more record fails with the message that names 1,048,575 rows.
        if (row + 2 > kMaxSheetRows) {
            error = QStringLiteral("记录太多：一张工作表最多只能放 %1 行。").arg(kMaxSheetRows - 1);
            return -1;
        }
        ++row;
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            const auto r = lxw_row_t(row);
            const auto col = lxw_col_t(c);
            lxw_error rc = LXW_NO_ERROR;
            QString shown;
            // A null becomes an empty cell that still has the border.
            if (v.isNull()) {
                rc = worksheet_write_blank(sheet, r, col, cell);
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = worksheet_write_number(sheet, r, col, v.toDouble(), cell);
                    // `shown` only feeds the width estimate; the cell itself holds the number.
                    shown = v.toString();
                    break;
                case QMetaType::Bool:
                    rc = worksheet_write_boolean(sheet, r, col, v.toBool(), cell);
                    // The width counts the longer word, whatever the value.
                    shown = QStringLiteral("FALSE");
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                case QMetaType::QTime: {
                    // A date the spreadsheet cannot show as one is written as its text.
                    const xlsx::DateKind kind = xlsx::DateKindOf(v);
                    if (const std::optional<double> serial = xlsx::DateSerial(v)) {
                        lxw_format *format = kind == xlsx::DateKind::Date ? date
                            : kind == xlsx::DateKind::Time               ? time
                                                                         : dateTime;
                        rc = worksheet_write_number(sheet, r, col, *serial, format);
                        // For the width a date cell counts as its format pattern, for example 19
                        // characters for the date-time format.
                        shown = QString::fromLatin1(xlsx::FormatOf(kind));
                    } else {
                        shown = ValueText(v);
                        rc = worksheet_write_string(sheet, r, col, shown.toUtf8().constData(), cell);
                    }
                    break;
                }
                default: {
                    bool cut = false;
                    // Any other type is written as its text, cut to the cell limit, and each cut
                    // cell is counted.
                    shown = xlsx::CellText(v.toString(), cut);
                    if (cut)
                        ++cutCount;
                    // An empty text becomes an empty cell rather than an empty string.
                    rc = shown.isEmpty() ? worksheet_write_blank(sheet, r, col, cell)
                                         : worksheet_write_string(sheet, r, col, shown.toUtf8().constData(), cell);
                }
                }
            }
            if (rc != LXW_NO_ERROR)
                return lxwFail(rc);
            // Only the first 80 characters count; the width is clamped further below.
            widths[c] = qMax(widths[c], displayWidth(shown.left(80)));
        }
        // next() is false at the end of the rows and also after a fetch error; the two are told
        // apart after the loop.
        more = query.next();
    }
    // A fetch error mid-way fails the whole export; the caller removes the half-written file.
    if (query.lastError().isValid()) {
        error = query.lastError().text();
        return -1;
    }

    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6, widths[c] + 2, 60), nullptr);
    worksheet_set_header(sheet, XlsxPageHeader(headString).toUtf8().constData());
    worksheet_set_footer(sheet, XlsxPageFooter().toUtf8().constData());
    // The file is written only here, so errors such as a folder that cannot be written to show up
    // now.
    if (const lxw_error rc = book.close())
        return lxwFail(rc);
    // Set only on success, so a failure keeps the zero from the start.
    if (cutCells)
        *cutCells = cutCount;
    // `row` ends as the index of the last data row, which equals the number of records written.
    return row;
}

}  // namespace vl
