#pragma once
// Spreadsheet export: a copy of a prepared template filled with a recordset from its third row
// (Output_EXCEL), or a new workbook from a statement with a formatted header row and a printable
// page set-up (ExporToExcel). The written file is opened with the desktop's default program for
// the user to look at, save elsewhere or print; LastFile() tells its path.
#include "syscom/server/Recordset.h"
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class VLSYSCOM_EXPORT ToExl
{
public:
    // Copies `Souce_excel_path` to `TO_EXCEL_name` (replacing it; the new file is its owner's
    // alone) and fills it from row 3 with
    // the records of `Print_rec` from its current record on: column A the running number, then
    // each field's trimmed value, with thin borders. Always returns an empty variant.
    QVariant Output_EXCEL(const QString &Souce_excel_path, const QString &TO_EXCEL_name, vl::Recordset Print_rec);
    // Runs `strOpen` on `cnn` and writes its rows to a new workbook with `HeadString` as the page
    // header: in ExportFolder() when one is set, otherwise in the file the user names in the save
    // dialog (nothing is written when they cancel; a program without windows must set a folder).
    // The workbook is its owner's alone (0600). Always returns an empty variant.
    QVariant ExporToExcel(const QString &strOpen, const QSqlDatabase &cnn, const QString &HeadString = QString());

    // The file the last call wrote (empty when it wrote none).
    QString LastFile() const { return m_lastFile; }
    // Why the last call wrote no file (the message the user saw; the driver's text when the
    // statement failed, "查询超时…" when the server did not answer in time); "" when it wrote one
    // or had nothing to do.
    QString LastError() const { return m_lastError; }
    // What the caller should know about the file the last call wrote: "" or the number of cells
    // whose text was cut to the 32,767 characters a cell holds.
    QString LastNote() const { return m_lastNote; }

    // Where ExporToExcel puts its new workbooks without asking: empty (ask each time) unless set.
    static QString ExportFolder();
    static void setExportFolder(const QString &folder);
    // Whether written files are opened with the desktop's default program (on unless switched
    // off, by this or by the environment variable KELVANTO_NO_OPEN=1).
    static bool OpensWrittenFiles();
    static void setOpensWrittenFiles(bool open);

private:
    void openWritten(const QString &path);
    // Tells the user (and LastError()) why nothing was written.
    void refuse(const QString &text);

    QString m_lastFile;
    QString m_lastError;
    QString m_lastNote;
};
