// The library in a console program (a QCoreApplication, no windows): failures come back through
// the results and the console handler, never as a box, an abort or noise on the error output.
#include "support/PrivatePostgres.h"

#include "syscom/MsgBox.h"
#include "syscom/query/CmmSeach.h"
#include "syscom/registry/subAutoUpMe.h"
#include "syscom/server/Cls_init.h"
#include "syscom/server/SqlServerLink.h"
#include "syscom/spreadsheet/ToExl.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A function-local static, because the lambda given to qInstallMessageHandler must be captureless
// to convert to a function pointer, so it cannot reach a member.
QStringList &qtMessages()
{
    static QStringList texts;
    return texts;
}

}  // namespace

// Every Qt log message and every console-handler request is recorded, so each test can state
// exactly which messages it caused.
class TestConsoleClient : public QObject
{
    Q_OBJECT

private slots:
    // Qt messages are collected instead of printed, which lets the tests require that none
    // occurred. The console handler answers Ok to every request.
    void initTestCase()
    {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { qtMessages() << text; });
        vl::setConsoleMessageHandler([this](const vl::MsgRequest &request) {
            messages << request.text;
            return vl::MsgAnswer::Ok;
        });
        ToExl::setOpensWrittenFiles(true);  // a console program has no desktop: nothing is opened
    }
    // Runs before each test, so each test's expected lists hold only its own messages.
    void init()
    {
        messages.clear();
        qtMessages().clear();
    }
    // Removes the handler so that nothing calls the lambda holding this test object after the
    // tests end.
    void cleanupTestCase() { vl::setConsoleMessageHandler({}); }

    void noWindowsInAConsoleProgram()
    {
        QVERIFY(!vl::CanShowWindows());
        // Without a handler a message goes nowhere and the answer changes nothing.
        vl::setConsoleMessageHandler({});
        // With no handler, each button set gets its own fixed answer: YesNo gives No, Ok gives Ok,
        // YesNoCancel gives Cancel.
        QCOMPARE(vl::MsgBox(QStringLiteral("继续？"), vl::MsgButtons::YesNo), vl::MsgAnswer::No);
        QCOMPARE(vl::MsgBox(QStringLiteral("好"), vl::MsgButtons::Ok), vl::MsgAnswer::Ok);
        QCOMPARE(vl::MsgBox(QStringLiteral("保存？"), vl::MsgButtons::YesNoCancel), vl::MsgAnswer::Cancel);
        QVERIFY(!vl::FileDialog({}).has_value());
        // Reinstalls the recording handler. Its answer, Ok, then comes back even for a YesNo box,
        // and the text is recorded once.
        initTestCase();
        QCOMPARE(vl::MsgBox(QStringLiteral("继续？"), vl::MsgButtons::YesNo), vl::MsgAnswer::Ok);
        QCOMPARE(messages, QStringList{QStringLiteral("继续？")});
    }

    void failedLinkAndStatementsReportThroughResults()
    {
        // No server listens on the port.
        vl::setSqlServerOdbcDriver(QStringLiteral("PostgreSQL Unicode"));
        CmmSeach search;
        const Connect_State state = search.ToLinkSqlServer(
            QStringLiteral("pw"), QStringLiteral("user"), QStringLiteral("db"),
            QStringLiteral("127.0.0.1,%1").arg(kvtest::freeLoopbackPort()));
        vl::setSqlServerOdbcDriver(QString());
        QVERIFY(!state.IsSucessful);
        QVERIFY(!state.ErrString.isEmpty());
        QCOMPARE(search.LastError(), state.ErrString);
        // A failed link reports through the console handler exactly once, with this text including
        // its leading carriage return.
        QCOMPARE(messages, QStringList{QStringLiteral("\r数据库连接失败!")});
        QVERIFY2(qtMessages().isEmpty(), qPrintable(qtMessages().join(QLatin1Char('\n'))));

        // A statement that fails on a database file; the query dialog is refused.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("goods.db"));
        vl::registerSqlCipherDriver();
        {
            // The "setup" connection only creates the file with one goods row. ToLinkAccess then
            // opens that file on its own.
            QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(vl::kSqlCipherDriverName), QStringLiteral("setup"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("KV_CREATE;KV_PLAINTEXT"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table goods (id INTEGER, name TEXT)")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("insert into goods values (1, 'apple')")));
            // The handle is closed and goes out of scope before removeDatabase. Removing a
            // connection still in use makes Qt print a warning, which would break the empty
            // qtMessages check.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        QVERIFY(search.ToLinkAccess(file).IsSucessful);
        messages.clear();
        // The unknown column makes the statement fail. The result is empty, LastError names the
        // column, and one fixed message goes to the handler.
        QVERIFY(search.GetRecordset(QStringLiteral("select nosuch from goods"), search.Connect_source_Access()).isNothing());
        QVERIFY2(search.LastError().contains(QLatin1String("nosuch")), qPrintable(search.LastError()));
        QCOMPARE(messages, QStringList{QStringLiteral("所选条件错误！")});
        const vl::Recordset rec = search.Access_GetRec(QStringLiteral("select * from goods"));
        search.setRecordset_source(rec);
        search.setFind_init_recordset(rec);
        messages.clear();
        // Needs the source and initial recordsets set above. In a console program it refuses,
        // leaves Rec_back empty, and explains why in LastError.
        search.ShowQueryFrm_Access();
        QVERIFY(search.Rec_back().isNothing());
        QCOMPARE(search.LastError(), QStringLiteral("组合查询需要图形界面（QApplication），不能在控制台程序中打开。"));

        // Export: the file is written, and the reasons of a refusal come back.
        ToExl::setExportFolder(dir.path());
        ToExl exl;
        exl.ExporToExcel(QStringLiteral("select * from goods"), search.Connect_source_Access(), QStringLiteral("商品"));
        QVERIFY(QFile::exists(exl.LastFile()));
        QVERIFY(exl.LastError().isEmpty());
        // A failed export clears LastFile, so the earlier successful file name is not reported
        // again.
        exl.ExporToExcel(QStringLiteral("select nosuch from goods"), search.Connect_source_Access());
        QVERIFY(exl.LastFile().isEmpty());
        QVERIFY2(exl.LastError().contains(QLatin1String("nosuch")), qPrintable(exl.LastError()));
        exl.Output_EXCEL(dir.filePath(QStringLiteral("missing.xlsx")), dir.filePath(QStringLiteral("out.xlsx")), vl::Recordset());
        QCOMPARE(exl.LastError(), QStringLiteral("缺少记录源！"));
        ToExl::setExportFolder(QString());
        QVERIFY2(qtMessages().isEmpty(), qPrintable(qtMessages().join(QLatin1Char('\n'))));
    }

    void dialogsAreRefused()
    {
        QTemporaryDir dir;
        Cls_init init;
        init.setExeCurrentPath(dir.path());
        // This call and the next each add one refusal message, the first two entries expected
        // below.
        init.Show_sysConnectInformation();
        init.ReSet_sysConnectInformation();
        QVERIFY(!init.IsReSetConnstring());
        subAutoUpMe update;
        update.SetCurrentPathAndExE(dir.path(), QStringLiteral("client"));
        QVERIFY(QFile(dir.filePath(QStringLiteral("client"))).open(QIODevice::WriteOnly));
        // The third expected message comes from this refused update.
        QVERIFY(!update.UpdateMe(false, false, true));
        QCOMPARE(messages, (QStringList{QStringLiteral("数据库连接参数对话框需要图形界面（QApplication），不能在控制台程序中打开。"),
                                        QStringLiteral("数据库连接参数对话框需要图形界面（QApplication），不能在控制台程序中打开。"),
                                        QStringLiteral("选择最新程序需要图形界面（QApplication），不能在控制台程序中打开。")}));
    }

private:
    QStringList messages;
};

QTEST_GUILESS_MAIN(TestConsoleClient)
#include "tst_console_client.moc"
