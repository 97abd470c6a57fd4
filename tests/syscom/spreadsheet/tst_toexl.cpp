// Spreadsheet export on a real account set; the files are read back by an independent reader
// (Debian's python3-openpyxl) that reports values, fonts, borders and the page set-up.
#include "support/TestSupport.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/spreadsheet/ToExl.h"
#include "syscom/spreadsheet/XlsxTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using kvtest::MessageRecorder;

namespace {

// The folder of the helper scripts comes from the KV_XLSX_SCRIPTS build macro; the reader needs
// the interpreter at this fixed path.
const QString kScripts = QStringLiteral(KV_XLSX_SCRIPTS);
const QString kPython = QStringLiteral("/usr/bin/python3");  // Debian's, with python3-openpyxl

// Runs the dump script on a workbook and parses its JSON; returns an empty object when the reader
// fails, exits non-zero or takes longer than 60 seconds, so callers check isEmpty() first.
QJsonObject readBack(const QString &xlsx)
{
    QProcess p;
    p.start(kPython, {kScripts + QStringLiteral("/dump_xlsx.py"), xlsx});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("reader failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns an empty object for a cell the workbook does not hold, so value() on it gives an
// undefined value.
QJsonObject cellOf(const QJsonObject &book, const QString &ref)
{
    return book.value(QStringLiteral("cells")).toObject().value(ref).toObject();
}

// The four sides of a cell, each a pair of style and colour: thin black on every side.
const QJsonArray kThinBlack = QJsonArray{QJsonArray{"thin", "FF000000"}, QJsonArray{"thin", "FF000000"},
                                         QJsonArray{"thin", "FF000000"}, QJsonArray{"thin", "FF000000"}};
// Thin on every side but with no colour set, as new workbooks write their borders.
const QJsonArray kThin = QJsonArray{QJsonArray{"thin", QJsonValue()}, QJsonArray{"thin", QJsonValue()},
                                    QJsonArray{"thin", QJsonValue()}, QJsonArray{"thin", QJsonValue()}};
// No style and no colour on any side.
const QJsonArray kNoBorder = QJsonArray{QJsonArray{QJsonValue(), QJsonValue()}, QJsonArray{QJsonValue(), QJsonValue()},
                                        QJsonArray{QJsonValue(), QJsonValue()}, QJsonArray{QJsonValue(), QJsonValue()}};

// The borders of a cell; a cell the file does not hold has none.
QJsonArray bordersOf(const QJsonObject &book, const QString &ref)
{
    const QJsonObject cell = cellOf(book, ref);
    return cell.isEmpty() ? kNoBorder : cell.value(QStringLiteral("border")).toArray();
}

}  // namespace

class TestToExl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void templateFilledFromRowThree();
    void templateWithManyFields();
    void templateFailures_data();
    void templateFailures();
    void hostileTemplateRefused_data();
    void hostileTemplateRefused();
    void newWorkbookFromStatement();
    void datesAndLongTextsAlike();
    void newWorkbookWithoutRows();
    void newWorkbookStatementFails();
    void columnNames_data();
    void columnNames();

private:
    vl::Recordset customers();

    QTemporaryDir m_dir;
    QString m_accountSet;
    QString m_template;
    std::unique_ptr<vl::DbConnection> m_cn;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestToExl::initTestCase()
{
    // Keeps the exporter from opening each file it writes.
    ToExl::setOpensWrittenFiles(false);
    // The account set file is also used below as a file that is not a workbook.
    m_accountSet = m_dir.filePath(QStringLiteral("export.dll"));
    QString err;
    QVERIFY2(kv::CreateAccountSetFile(m_accountSet, kv::AccountSetContent::Delivered, err), qPrintable(err));
    m_cn = std::make_unique<vl::DbConnection>(m_accountSet, kv::DbPassword);
    QVERIFY2(m_cn->isOpen(), qPrintable(m_cn->errorText()));
    // The rows cover an apostrophe with markup characters, a name padded with blanks, a missing
    // birthday and a number with leading zeros.
    const QList<QVariantList> rows = {
        {1, QStringLiteral("K001"), QStringLiteral("张三"), QStringLiteral("1980-05-06")},
        {2, QStringLiteral("K002"), QStringLiteral("O'Neil & <Co>"), QVariant()},
        {3, QStringLiteral("K003"), QStringLiteral("  李四  "), QStringLiteral("1990-01-02")},
        {4, QStringLiteral("00123"), QStringLiteral("王五"), QStringLiteral("2001-12-31")},
    };
    for (const QVariantList &r : rows) {
        m_cn->exec(QStringLiteral("insert into Acustom (ID, number1, name1, birthDate) values (?, ?, ?, ?)"),
                   {r[0], r[1], r[2], r[3]});
        QVERIFY2(m_cn->errorText().isEmpty(), qPrintable(m_cn->errorText()));
    }
    // Only customer 1 has an operation, so joins give it one operation row and outer joins leave
    // the others empty.
    m_cn->exec(QStringLiteral("insert into ACustomOperation (id, Custom_Id, rq, je, nr) values (1, 1, '2024-03-04 10:20:30', 1234.5, '回访')"));
    QVERIFY2(m_cn->errorText().isEmpty(), qPrintable(m_cn->errorText()));

    m_template = m_dir.filePath(QStringLiteral("template.xlsx"));
    QCOMPARE(QProcess::execute(kPython, {kScripts + QStringLiteral("/make_template.py"), m_template}), 0);
}

void TestToExl::init()
{
    // A fresh export folder per test lets the tests count its files to prove nothing was written.
    m_out = std::make_unique<QTemporaryDir>();
    ToExl::setExportFolder(m_out->path());
}

void TestToExl::cleanup()
{
    ToExl::setExportFolder(QString());
}

vl::Recordset TestToExl::customers()
{
    // Ordered by ID so the records come out in the order the tests expect, K001 first and 00123
    // last.
    return vl::Recordset::open(QStringLiteral("select number1, name1, birthDate from Acustom order by ID"),
                               m_cn->database(), vl::adOpenKeyset);
}

void TestToExl::templateFilledFromRowThree()
{
    const QString target = m_out->filePath(QStringLiteral("客户.xlsx"));
    {
        // The file written here must be replaced, not appended to or kept.
        QFile old(target);  // an existing file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    MessageRecorder recorder;
    ToExl exl;
    // The blanks around the target name are trimmed, which LastFile() below shows; the returned
    // value must not be valid.
    QVERIFY(!exl.Output_EXCEL(m_template, QStringLiteral("  ") + target + QStringLiteral(" "), customers()).isValid());
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));
    QCOMPARE(exl.LastFile(), target);

    const QJsonObject book = readBack(target);
    QVERIFY(!book.isEmpty());
    // Running number and trimmed values from row 3; text stays text ("00123").
    // Birthdays are date cells, as in a new workbook.
    const QStringList expected[] = {{"1", "K001", "张三", "1980-05-06T00:00:00"},
                                    {"2", "K002", "O'Neil & <Co>", ""},
                                    {"3", "K003", "李四", "1990-01-02T00:00:00"},
                                    {"4", "00123", "王五", "2001-12-31T00:00:00"}};
    for (int i = 0; i < 4; ++i) {
        // Record i goes to row 3 + i, with its running number i + 1 as a numeric cell in A and the
        // fields from B on; record 4 lands in row 6.
        const QString r = QString::number(3 + i);
        QCOMPARE(cellOf(book, "A" + r).value("value").toInt(), i + 1);
        QCOMPARE(cellOf(book, "A" + r).value("type").toString(), QStringLiteral("n"));
        for (int k = 1; k < 4; ++k) {
            // Single letters from 'A' only reach Z, which is enough for these four columns.
            const QString ref = QString(QChar(u'A' + k)) + r;
            QCOMPARE(cellOf(book, ref).value("value").toString(), expected[i][k]);
            QCOMPARE(cellOf(book, ref).value("border").toArray(), kThinBlack);
        }
        QCOMPARE(cellOf(book, "A" + r).value("border").toArray(), kThinBlack);
        // The column after the last field gets no border.
        QCOMPARE(bordersOf(book, "E" + r), kNoBorder);
        if (!expected[i][3].isEmpty())
            QCOMPARE(cellOf(book, "D" + r).value("format").toString(), QStringLiteral("yyyy-mm-dd"));
    }
    // Row 7, past the last record, is left untouched.
    QCOMPARE(bordersOf(book, "A7"), kNoBorder);
    // The template's formatting of the filled cells and everything around them stays.
    QVERIFY(cellOf(book, "B3").value("italic").toBool());
    // Fill and font come from the template cells that were written into, not from the exporter.
    QCOMPARE(cellOf(book, "C3").value("fill").toString(), QStringLiteral("FFFFFF00"));
    QCOMPARE(cellOf(book, "A1").value("value").toString(), QStringLiteral("客户清单"));
    QCOMPARE(cellOf(book, "A1").value("font").toString(), QStringLiteral("黑体"));
    QCOMPARE(cellOf(book, "D2").value("value").toString(), QStringLiteral("生日"));
    QVERIFY(cellOf(book, "D2").value("bold").toBool());
    QCOMPARE(cellOf(book, "G5").value("value").toString(), QStringLiteral("保留"));
    QCOMPARE(cellOf(book, "A20").value("value").toString(), QStringLiteral("制表：张三"));
    // The merge, the column widths and the second sheet must all come through from the template
    // unchanged.
    QCOMPARE(book.value("merged").toArray(), QJsonArray{"A1:D1"});
    QCOMPARE(book.value("widths").toObject().value("B").toDouble(), 21.0);
    QCOMPARE(book.value("widths").toObject().value("C").toDouble(), 33.0);
    QCOMPARE(book.value("sheets").toArray(), (QJsonArray{"客户", "说明"}));
    QCOMPARE(book.value("other").toObject().value("说明").toString(), QStringLiteral("这一页保持不变"));
}

void TestToExl::templateWithManyFields()
{
    // 27 fields: columns run past Z (AA, AB) and every cell is filled.
    QStringList fields;
    // Fields are the numbers 1 to 27, each named after itself, so a cell's value tells which field
    // it came from.
    for (int i = 1; i <= 27; ++i)
        fields << QStringLiteral("%1 as f%1").arg(i);
    const vl::Recordset rec = vl::Recordset::open(
        QStringLiteral("select %1 union all select %1").arg(fields.join(QLatin1String(", "))), m_cn->database());
    QCOMPARE(rec.FieldCount(), 27);
    const QString target = m_out->filePath(QStringLiteral("wide.xlsx"));
    MessageRecorder recorder;
    ToExl().Output_EXCEL(m_template, target, rec);
    QVERIFY(recorder.messages.isEmpty());
    const QJsonObject book = readBack(target);
    // A holds the running number, so field n lands in column n + 1: field 25 in Z (column 26),
    // field 27 in AB (column 28); the two union rows fill rows 3 and 4.
    QCOMPARE(cellOf(book, "AB3").value("value").toInt(), 27);
    QCOMPARE(cellOf(book, "AB4").value("value").toInt(), 27);
    QCOMPARE(cellOf(book, "Z4").value("value").toInt(), 25);
    QCOMPARE(cellOf(book, "AB4").value("border").toArray(), kThinBlack);
    // AC, column 29, lies past the last field and has no border.
    QCOMPARE(bordersOf(book, "AC3"), kNoBorder);
}

void TestToExl::templateFailures_data()
{
    QTest::addColumn<int>("recordset");  // 0 nothing, 1 closed, 2 open
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QString>("message");

    // Errors raised while the workbook is being built are shown with this header before their own
    // text; the separators are carriage returns.
    const QString errorHead = QStringLiteral("\r模块名称：EXCEL_out\r过程或函数名：Output_EXCEL\r EXCEL 已经打开！或发生以下错误：\r");
    QTest::newRow("nothing") << 0 << "template.xlsx" << "a.xlsx" << "缺少记录源！";
    QTest::newRow("closed") << 1 << "template.xlsx" << "a.xlsx" << "记录集已关闭！";
    // A blank target gives up without any message and without writing anything.
    QTest::newRow("empty target") << 2 << "template.xlsx" << "  " << "";
    QTest::newRow("missing template") << 2 << "missing.xlsx" << "a.xlsx"
                                      << errorHead + "无法打开文件“%T”（文件不存在，或不是 Excel 工作簿）。";
    QTest::newRow("not a workbook") << 2 << "export.dll" << "a.xlsx"
                                    << errorHead + "无法打开文件“%T”（文件不存在，或不是 Excel 工作簿）。";
    // A trailing "*" means only the message's start is compared, since the rest comes from the
    // failed write.
    QTest::newRow("unwritable target") << 2 << "template.xlsx" << "no/such/folder/a.xlsx" << errorHead + "*";
}

void TestToExl::templateFailures()
{
    QFETCH(int, recordset);
    QFETCH(QString, templateName);
    QFETCH(QString, targetName);
    QFETCH(QString, message);
    // A closed recordset comes from Recordset::create(), an open one from the customers query.
    const vl::Recordset rec = recordset == 0 ? vl::Recordset() : recordset == 1 ? vl::Recordset::create() : customers();
    const QString templatePath = m_dir.filePath(templateName);
    // A blank target is passed on as it is; any other name is placed in the export folder.
    const QString target = targetName.trimmed().isEmpty() ? targetName : m_out->filePath(targetName);

    MessageRecorder recorder;
    ToExl exl;
    exl.Output_EXCEL(templatePath, target, rec);
    QVERIFY(exl.LastFile().isEmpty());
    // No partial file, hidden or not, may be left behind after a failure.
    QVERIFY(!QFile::exists(m_out->filePath(QStringLiteral("a.xlsx"))));
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    if (message.isEmpty()) {
        QVERIFY(recorder.messages.isEmpty());
        return;
    }
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
    if (message.endsWith(QLatin1Char('*'))) {
        QVERIFY2(recorder.last().text.startsWith(message.chopped(1)), qPrintable(recorder.last().text));
        QCOMPARE(recorder.last().title, QStringLiteral("警告"));
        return;
    }
    // %T stands for the template path in native separators.
    QCOMPARE(recorder.last().text, QString(message).replace(QLatin1String("%T"), QDir::toNativeSeparators(templatePath)));
    // Messages with the error header carry the title "警告", the others "警告！".
    QCOMPARE(recorder.last().title, message.startsWith(QLatin1Char('\r')) ? QStringLiteral("警告") : QStringLiteral("警告！"));
}

void TestToExl::hostileTemplateRefused_data()
{
    QTest::addColumn<QString>("mode");  // how make_hostile.py spoils the template
    // Each mode names how make_hostile.py spoils a copy of the template: a large expansion, a
    // header claiming 4 GiB, a header claiming less than the entry holds, or 5,000 entries.
    QTest::newRow("expands to 100 MB") << "expands";
    QTest::newRow("header claims 4 GiB") << "claims";
    QTest::newRow("header claims less than it holds") << "understates";
    QTest::newRow("5,000 entries") << "entries";
}

void TestToExl::hostileTemplateRefused()
{
    QFETCH(QString, mode);
    const QString hostile = m_out->filePath(mode + QStringLiteral(".xlsx"));
    QCOMPARE(QProcess::execute(kPython, {kScripts + QStringLiteral("/make_hostile.py"), mode, m_template, hostile}), 0);
    const QString target = m_out->filePath(QStringLiteral("filled.xlsx"));

    // Refused from what the archive claims and delivers, before its parts fill the memory.
    MessageRecorder recorder;
    ToExl exl;
    exl.Output_EXCEL(hostile, target, customers());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("\r模块名称：EXCEL_out\r过程或函数名：Output_EXCEL\r EXCEL 已经打开！"
                                                          "或发生以下错误：\r模板文件已损坏或过大：“%1”")
                                               .arg(hostile)});
    // LastError keeps the same text without the header.
    QCOMPARE(exl.LastError(), QStringLiteral("模板文件已损坏或过大：“%1”").arg(hostile));
    QVERIFY(exl.LastFile().isEmpty());
    QVERIFY(!QFile::exists(target));
}

void TestToExl::newWorkbookFromStatement()
{
    MessageRecorder recorder;
    ToExl exl;
    // The left join keeps all four customers and the title has an ampersand, which the page header
    // must keep as text.
    exl.ExporToExcel(QStringLiteral("select c.number1 as 编号, c.name1 as 名称, c.birthDate as 生日, o.rq as 日期, "
                                    "o.je as 金额 from Acustom c left join ACustomOperation o on o.Custom_Id = c.ID "
                                    "order by c.ID"),
                     m_cn->database(), QStringLiteral("客户清单 R&D"));
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));
    const QString file = exl.LastFile();
    QVERIFY(file.startsWith(m_out->path()));
    QVERIFY(file.endsWith(QLatin1String(".xlsx")));

    const QJsonObject book = readBack(file);
    QVERIFY(!book.isEmpty());
    const QStringList headers = {"编号", "名称", "生日", "日期", "金额"};
    for (int c = 0; c < headers.size(); ++c) {
        const QJsonObject h = cellOf(book, QString(QChar(u'A' + c)) + "1");
        QCOMPARE(h.value("value").toString(), headers[c]);
        QCOMPARE(h.value("font").toString(), QStringLiteral("黑体"));
        QVERIFY(h.value("bold").toBool());
        QCOMPARE(h.value("border").toArray(), kThin);
    }
    for (int r = 2; r <= 5; ++r) {
        for (int c = 0; c < headers.size(); ++c) {
            const QJsonObject cell = cellOf(book, QString(QChar(u'A' + c)) + QString::number(r));
            QCOMPARE(cell.value("border").toArray(), kThin);
            QVERIFY(!cell.value("bold").toBool());
        }
    }
    // One header row plus four customer rows, five columns.
    QCOMPARE(book.value("max_row").toInt(), 5);
    QCOMPARE(book.value("max_column").toInt(), 5);
    // The leading zeros stay as text, and the padded name keeps its blanks here, unlike the
    // template export.
    QCOMPARE(cellOf(book, "A5").value("value").toString(), QStringLiteral("00123"));
    QCOMPARE(cellOf(book, "B3").value("value").toString(), QStringLiteral("O'Neil & <Co>"));
    QCOMPARE(cellOf(book, "B4").value("value").toString(), QStringLiteral("  李四  "));
    QCOMPARE(cellOf(book, "C2").value("value").toString(), QStringLiteral("1980-05-06T00:00:00"));
    QCOMPARE(cellOf(book, "C2").value("format").toString(), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(cellOf(book, "D2").value("value").toString(), QStringLiteral("2024-03-04T10:20:30"));
    QCOMPARE(cellOf(book, "E2").value("value").toDouble(), 1234.5);
    // Customer 2 has no operation, so its amount cell holds no value.
    QVERIFY(cellOf(book, "E3").value("value").isNull());

    const QJsonObject header = book.value("header").toObject().value("center").toObject();
    // The ampersand is doubled because a single one starts a header code such as &P or &N in the
    // footer.
    QCOMPARE(header.value("text").toString(), QStringLiteral("客户清单 R&&D"));
    QCOMPARE(header.value("font").toString(), QStringLiteral("楷体_GB2312,常规"));
    const QJsonObject footer = book.value("footer").toObject();
    const QStringList footerTexts = {"制表人：", "制表日期：", "第&P页 共&N页"};
    const QStringList parts = {"left", "center", "right"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject p = footer.value(parts[i]).toObject();
        QCOMPARE(p.value("font").toString(), QStringLiteral("楷体_GB2312,常规"));
        QCOMPARE(p.value("size").toInt(), 10);
        QCOMPARE(p.value("text").toString(), footerTexts[i]);
    }
}

void TestToExl::datesAndLongTextsAlike()
{
    // A date, a date-time and a text of 40,000 characters, into a template and a new workbook.
    const QString statement = QStringLiteral("select c.birthDate as 生日, o.rq as 日期, hex(zeroblob(20000)) as 长文本 "
                                             "from Acustom c join ACustomOperation o on o.Custom_Id = c.ID");
    const QString note = QStringLiteral("有 1 个单元格的内容超过 32767 个字符，只写入了前 32767 个字符。");
    MessageRecorder recorder;
    ToExl filled;
    filled.Output_EXCEL(m_template, m_out->filePath(QStringLiteral("filled.xlsx")),
                        vl::Recordset::open(statement, m_cn->database()));
    ToExl exported;
    exported.ExporToExcel(statement, m_cn->database());
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));

    struct Written {
        ToExl *exl;
        int row;
        int firstColumn;
    };
    // The template export writes from row 3 starting at B, after the running number; the new
    // workbook writes from row 2 starting at A.
    for (const Written &w : {Written{&filled, 3, 1}, Written{&exported, 2, 0}}) {
        const QJsonObject book = readBack(w.exl->LastFile());
        QVERIFY(!book.isEmpty());
        auto cell = [&](int column) {
            return cellOf(book, QString(QChar(u'A' + w.firstColumn + column)) + QString::number(w.row));
        };
        QCOMPARE(cell(0).value("value").toString(), QStringLiteral("1980-05-06T00:00:00"));
        QCOMPARE(cell(0).value("format").toString(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(cell(1).value("value").toString(), QStringLiteral("2024-03-04T10:20:30"));
        QCOMPARE(cell(1).value("format").toString(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        // The text is cut to what a cell holds, and the caller is told.
        QCOMPARE(cell(2).value("value").toString(), QString(32767, QLatin1Char('0')));
        QCOMPARE(w.exl->LastNote(), note);
        QVERIFY(w.exl->LastError().isEmpty());
    }
}

void TestToExl::newWorkbookWithoutRows()
{
    MessageRecorder recorder;
    ToExl exl;
    // A statement that gives no rows shows "没有记录!" without an icon and writes no file.
    exl.ExporToExcel(QStringLiteral("select * from Acustom where ID < 0"), m_cn->database(), QStringLiteral("x"));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("没有记录!")});
    QCOMPARE(recorder.last().icon, vl::MsgIcon::None);
    QVERIFY(exl.LastFile().isEmpty());
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files).size(), 0);
}

void TestToExl::newWorkbookStatementFails()
{
    MessageRecorder recorder;
    ToExl exl;
    // The database error text, which names the bad column, is shown once with a warning title, and
    // no file is written.
    exl.ExporToExcel(QStringLiteral("select nosuch from Acustom"), m_cn->database());
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY2(recorder.last().text.contains(QLatin1String("nosuch")), qPrintable(recorder.last().text));
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(recorder.last().title, QStringLiteral("警告！"));
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files).size(), 0);
}

void TestToExl::columnNames_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // 26 single letters, then two letters from 27 (AA) to 702 (ZZ), so 52 is AZ and 703 is the
    // first three-letter name, AAA.
    QTest::newRow("1") << 1 << "A";
    QTest::newRow("26") << 26 << "Z";
    QTest::newRow("27") << 27 << "AA";
    QTest::newRow("52") << 52 << "AZ";
    QTest::newRow("703") << 703 << "AAA";
}

void TestToExl::columnNames()
{
    QFETCH(int, column);
    QFETCH(QString, name);
    QCOMPARE(vl::XlsxColumnName(column), name);
}

QTEST_MAIN(TestToExl)
#include "tst_toexl.moc"
