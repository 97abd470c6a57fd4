#pragma once
// A new workbook from the rows of a query: the field names as a header row (font 黑体, bold),
// the rows below, thin borders over header and data, column widths fitted to the texts, and a
// printable page set-up: the page header text and the footers 制表人：, 制表日期： and the page
// number and count, in 楷体_GB2312 size 10. Rows are written as they are read, so memory does
// not grow with the row count.
#include "syscom/VlSysComExport.h"

#include <QString>

class QSqlQuery;

namespace vl {

// The page set-up texts as Excel header and footer codes.
VLSYSCOM_EXPORT QString XlsxPageHeader(const QString &headString);
VLSYSCOM_EXPORT QString XlsxPageFooter();

// Writes `path` from `query`, which is active and positioned on its first row. Returns the
// number of data rows written, or -1 with `error`. Dates are date cells and long texts are cut
// as in the template fill (XlsxCells.h); `cutCells` tells how many texts were cut.
VLSYSCOM_EXPORT qint64 WriteQueryWorkbook(QSqlQuery &query, const QString &path, const QString &headString,
                                          QString &error, qint64 *cutCells = nullptr);

}  // namespace vl
