// Spreadsheet export benchmark: 100,000 rows of 10 fields written as a new workbook
// (ExporToExcel) and into a template (Output_EXCEL). Prints the time and how much the peak memory
// grew during the export; run with fewer rows to see that it does not grow with the row count.
//
//   export_bench                      reading alone and both exports at 10,000 and 100,000 rows,
//                                     each in its own process
//   export_bench read|new|template N  one run of N rows
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/MsgBox.h"
#include "syscom/server/Recordset.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"
#include "syscom/spreadsheet/ToExl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kKey = QStringLiteral("bench key");

// Peak resident memory of this process so far, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool makeData(const QString &path, int rows)
{
    vl::DbConnection cn(path, kKey, QStringLiteral("KV_CREATE"));
    if (!cn.isOpen())
        return false;
    cn.exec(QStringLiteral("create table t (id integer, code text, name text, address text, tel text, "
                           "amount real, qty integer, day date, stamp datetime, note text)"));
    vl::Transaction tx(cn);
    QSqlQuery q = cn.query();
    q.prepare(QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("客户名称%1").arg(i));
        q.addBindValue(QStringLiteral("某某省某某市某某路%1号").arg(i % 997));
        q.addBindValue(QStringLiteral("0571-%1").arg(80000000 + i));
        q.addBindValue(i * 1.25);
        q.addBindValue(i % 100);
        q.addBindValue(QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2024-03-04 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(i % 3 ? QVariant(QStringLiteral("备注")) : QVariant());
        if (!q.exec())
            return false;
    }
    return tx.commit();
}

int runOne(const QString &mode, int rows)
{
    vl::setMsgBoxHandler([](const vl::MsgRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return vl::MsgAnswer::Ok;
    });
    ToExl::setOpensWrittenFiles(false);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.dll"));
    if (!makeData(db, rows)) {
        std::fprintf(stderr, "cannot make the data\n");
        return 1;
    }
    vl::DbConnection cn(db, kKey);
    ToExl::setExportFolder(dir.path());
    const QString statement = QStringLiteral("select * from t order by id");
    ToExl exl;
    QString file;
    double before = 0;
    QElapsedTimer timer;
    if (mode == QLatin1String("read")) {
        // What reading the rows alone costs (the database's part of an export).
        before = peakMiB();
        timer.start();
        QSqlQuery q = cn.query();
        q.exec(statement);
        qint64 cells = 0;
        while (q.next()) {
            for (int i = 0; i < 10; ++i)
                cells += q.value(i).isNull() ? 0 : 1;
        }
        const qint64 ms = timer.elapsed();
        std::printf("%-9s %7d rows x 10 fields: %6.2f s, peak memory grew %6.1f MiB (%lld values)\n",
                    qPrintable(mode), rows, ms / 1000.0, peakMiB() - before, cells);
        return 0;
    }
    if (mode == QLatin1String("new")) {
        before = peakMiB();
        timer.start();
        exl.ExporToExcel(statement, cn.database(), QStringLiteral("基准"));
        file = exl.LastFile();
    } else {
        // The template: a small workbook of the same kind.
        exl.ExporToExcel(statement + QStringLiteral(" limit 1"), cn.database());
        const QString tpl = exl.LastFile();
        vl::Recordset rec = vl::Recordset::open(statement, cn.database());
        before = peakMiB();  // the recordset holds the data itself
        timer.start();
        file = dir.filePath(QStringLiteral("filled.xlsx"));
        exl.Output_EXCEL(tpl, file, rec);
    }
    const qint64 ms = timer.elapsed();
    const double grown = peakMiB() - before;
    std::printf("%-9s %7d rows x 10 fields: %6.2f s, peak memory grew %6.1f MiB, file %5.1f MiB\n",
                qPrintable(mode), rows, ms / 1000.0, grown, QFileInfo(file).size() / 1048576.0);
    return exl.LastFile().isEmpty() ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv)
{
    vl::CacheLocalTimeZone();  // as the program does
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3)
        return runOne(args[1], args[2].toInt());
    int rc = 0;
    for (const char *mode : {"read", "new", "template"}) {
        for (int rows : {10000, 100000}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QString::fromLatin1(mode), QString::number(rows)});
            child.waitForFinished(-1);
            rc |= child.exitCode();
        }
    }
    return rc;
}
