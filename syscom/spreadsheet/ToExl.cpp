/*
 * Runs the two spreadsheet exports and reports how they ended. Each export clears the last file,
 * error and note, checks its input and shows a wait cursor while it works. It hands the writing to
 * FillXlsxTemplate or WriteQueryWorkbook; on success it records the path and the cut-cells note
 * and opens the file on the desktop. Refusals go through refuse(), which stores the text for
 * LastError() and shows it to the user. The export folder and the open-files switch are
 * process-wide statics shared by every ToExl object; the folder decides whether ExporToExcel asks
 * for a file name or makes one itself.
 */
#include "syscom/spreadsheet/ToExl.h"

#include "syscom/files/PrivateFiles.h"
#include "syscom/input/CMdl.h"
#include "syscom/MsgBox.h"
#include "syscom/server/ServerTimeLimits.h"
#include "syscom/spreadsheet/XlsxCells.h"
#include "syscom/spreadsheet/XlsxQueryExport.h"
#include "syscom/spreadsheet/XlsxTemplate.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <optional>

namespace {

// A function-local static, built on first use; empty until setExportFolder is called, which makes
// ExporToExcel ask the user.
QString &exportFolder()
{
    static QString folder;
    return folder;
}

// An empty optional means no explicit choice was made, so OpensWrittenFiles falls back to the
// environment; once the setter has been called, its value wins over the environment.
std::optional<bool> &opensFiles()
{
    static std::optional<bool> open;
    return open;
}

const QString kWarning = QStringLiteral("警告！");

// The hourglass for the length of an export, put back on every way out (a console program has
// none).
class BusyCursor
{
public:
    // Decided once at construction: without windows nothing is overridden, so nothing is restored
    // either.
    BusyCursor() : m_active(vl::CanShowWindows())
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Restores only while still active, so every early return restores the cursor once and only
    // once.
    ~BusyCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    // Puts the cursor back before a message box, file dialog or desktop program appears, and
    // clears m_active so the destructor does not restore it a second time; a second call does
    // nothing.
    void release()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active;
};

}  // namespace

QString ToExl::ExportFolder()
{
    return exportFolder();
}

void ToExl::setExportFolder(const QString &folder) { exportFolder() = folder; }

bool ToExl::OpensWrittenFiles()
{
    if (opensFiles())
        return *opensFiles();
    // Only the exact value "1" switches opening off; an unset variable or any other value leaves
    // it on.
    return qEnvironmentVariable("KELVANTO_NO_OPEN") != QLatin1String("1");
}

void ToExl::setOpensWrittenFiles(bool open) { opensFiles() = open; }

void ToExl::openWritten(const QString &path)
{
    // A console program has no desktop to open the file on; it reads LastFile().
    if (!OpensWrittenFiles() || !vl::CanShowWindows())
        return;
    // Failing to open does not undo the write: LastFile() still names the file, and only the user
    // is told.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        vl::MsgBox(QStringLiteral("文件已写到“%1”，但没有能打开它的程序。").arg(QDir::toNativeSeparators(path)),
                   vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kWarning);
}

void ToExl::refuse(const QString &text)
{
    // The stored text is the same one the user sees in the box.
    m_lastError = text;
    vl::MsgBox(text, vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kWarning);
}

QVariant ToExl::Output_EXCEL(const QString &Souce_excel_path, const QString &TO_EXCEL_name, vl::Recordset Print_rec)
{
    // Cleared first so the three getters describe only this call, whatever an earlier call left.
    m_lastFile.clear();
    m_lastError.clear();
    m_lastNote.clear();
    if (Print_rec.isNothing()) {
        refuse(QStringLiteral("缺少记录源！"));
        return {};
    }
    if (Print_rec.State() == vl::adStateClosed) {
        refuse(QStringLiteral("记录集已关闭！"));
        return {};
    }
    const QString target = vl::TrimSpaces(TO_EXCEL_name).toString();
    // An empty or all-space target name returns without a message and with LastError() empty,
    // which counts as nothing to do.
    if (target.isEmpty())
        return {};

    // Set only after the input checks, so those refusals never change the cursor.
    BusyCursor busy;
    QString error;
    qint64 cutCells = 0;
    // A negative result is a failure with `error` filled; on such a return the busy destructor
    // restores the cursor after the error box.
    if (vl::FillXlsxTemplate(Souce_excel_path, target, Print_rec, error, &cutCells) < 0) {
        m_lastError = error;
        // Unlike refuse(), the user sees a prefixed message, while m_lastError keeps only the
        // writer's own text.
        vl::ShowErrMsg(QStringLiteral("Output_EXCEL"), QStringLiteral(" EXCEL 已经打开！或发生以下错误：\r") + error,
                       nullptr, QStringLiteral("EXCEL_out"), false);
        return {};
    }
    // Released before the desktop program is started, so it does not start under the wait cursor.
    busy.release();
    m_lastNote = vl::xlsx::CutCellsNote(cutCells);
    m_lastFile = QFileInfo(target).absoluteFilePath();
    openWritten(m_lastFile);
    return {};
}

QVariant ToExl::ExporToExcel(const QString &strOpen, const QSqlDatabase &cnn, const QString &HeadString)
{
    m_lastFile.clear();
    m_lastError.clear();
    m_lastNote.clear();
    BusyCursor busy;
    // Every failure after this point goes through here: the cursor comes back before refuse()
    // shows its box, and the method's empty variant is returned.
    auto fail = [&](const QString &text) {
        busy.release();
        refuse(text);
        return QVariant();
    };
    // Checked before the statement watch and the query are created on the connection.
    if (!cnn.isValid() || !cnn.isOpen())
        return fail(QStringLiteral("数据库连接未打开。"));

    // The rows go to the file as they are read; a server that stops answering is given up
    // after the statement time limit.
    vl::StatementWatch watch(cnn);
    auto driverFailure = [&](const QString &driverText) {
        // When the watch says the time limit ran out, its timeout text replaces the bare driver
        // text.
        return fail(watch.timedOut() ? watch.timeoutText(driverText) : driverText);
    };
    QSqlQuery query(cnn);
    // Forward-only, so the driver need not keep rows already read; WriteQueryWorkbook reads each
    // row once.
    query.setForwardOnly(true);
    if (!query.exec(strOpen)) {
        const QString text = query.lastError().text().trimmed();
        return driverFailure(text.isEmpty() ? QStringLiteral("查询失败。") : text);
    }
    // A statement that is no select, or a select without rows, writes nothing. An error met while
    // fetching the first row is a driver failure; otherwise the user is told there are no records.
    // Past this check the query stands on its first row, as WriteQueryWorkbook requires.
    if (!query.isSelect() || !query.next()) {
        if (query.lastError().isValid())
            return driverFailure(query.lastError().text());
        busy.release();
        m_lastError = QStringLiteral("没有记录!");
        vl::MsgBox(m_lastError);
        return {};
    }

    // A stamp to the second for the file name: in the dialog two exports in the same second
    // suggest the same name, while the folder branch adds a unique suffix.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path;
    if (ExportFolder().isEmpty()) {
        // The user names the file, starting in the home folder: a workbook of customer data never
        // lands in the temporary folder every user of the machine can list.
        busy.release();
        const std::optional<QString> chosen = vl::FileDialog(
            {vl::FileDialogRequest::Save, QStringLiteral("导出到 Excel 文件"), QStringLiteral("(Excel 工作簿)*.xlsx|*.xlsx"),
             QDir::homePath() + QStringLiteral("/导出_%1.xlsx").arg(stamp)});
        // No choice means a cancel or a program that cannot show the dialog; only the second is
        // reported as an error.
        if (!chosen) {
            if (!vl::CanShowWindows())
                return fail(QStringLiteral("没有指定导出文件夹（ToExl::setExportFolder）。"));
            return {};  // cancelled: nothing written
        }
        // The extension is added unless already present in any case: "report.XLSX" stays as it is,
        // "report" becomes "report.xlsx".
        path = chosen->endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? *chosen : *chosen + QStringLiteral(".xlsx");
    } else {
        const QString folder = ExportFolder();
        vl::MakePrivateFolder(folder);
        // QTemporaryFile puts a unique suffix in place of XXXXXX and creates the file. With
        // auto-removal off, the empty file stays behind as the path the workbook writer then
        // overwrites.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("导出_%1_XXXXXX.xlsx").arg(stamp)));
        file.setAutoRemove(false);
        if (!file.open())
            return fail(QStringLiteral("无法在“%1”中建立文件：%2").arg(QDir::toNativeSeparators(folder), file.errorString()));
        path = file.fileName();
        // Closed so the workbook writer can open the path itself.
        file.close();
    }

    QString error;
    qint64 cutCells = 0;
    if (vl::WriteQueryWorkbook(query, path, HeadString, error, &cutCells) < 0) {
        // A partly written workbook is removed, so no half file is left and LastFile() stays
        // empty.
        QFile::remove(path);
        return driverFailure(error);
    }
    m_lastNote = vl::xlsx::CutCellsNote(cutCells);
    // Releases the result set on the connection once every row has been read.
    query.finish();
    // A workbook of customer data is its owner's alone.
    vl::MakeFilePrivate(path);
    busy.release();
    // Set only after the whole workbook was written and made private.
    m_lastFile = path;
    openWritten(path);
    return {};
}
