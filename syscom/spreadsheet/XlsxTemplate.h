#pragma once
// Filling a copy of a spreadsheet template (.xlsx) with the records of a recordset, keeping
// everything else of the template: the first worksheet gets, from row 3 on, the running number
// in column A and each field's trimmed value in the columns after it, every filled cell with a
// thin black border over the style the template gave that cell (or its column's row-3 cell).
#include "syscom/VlSysComExport.h"

#include <QString>

namespace vl {

class Recordset;

// "A" for 1, "Z" for 26, "AA" for 27, …
VLSYSCOM_EXPORT QString XlsxColumnName(int column);

// Writes `targetPath` (replacing it) from `templatePath` and the records of `rec` from its
// current record to its end (the recordset is left at its end). Returns the number of records
// written, or -1 with `error` when the template cannot be read or the target cannot be written
// (an existing target is then left as it was). Dates, date-times and times become date cells
// and texts longer than a cell holds are cut, as in the new workbooks (XlsxCells.h);
// `cutCells` tells how many were cut.
VLSYSCOM_EXPORT int FillXlsxTemplate(const QString &templatePath, const QString &targetPath, Recordset &rec,
                                     QString &error, qint64 *cutCells = nullptr);

}  // namespace vl
