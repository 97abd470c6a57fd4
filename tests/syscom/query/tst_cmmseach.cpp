// Recordset and query services and the combined query dialog, on a database file of the
// program's engine and on a private PostgreSQL server reached through ODBC.
#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include "syscom/query/CmmSeach.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"
#include "syscom/server/SqlServerLink.h"
#include "syscom/query/f_find.h"
#include "syscom/server/ServerTimeLimits.h"
#include "syscom/spreadsheet/ToExl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

#include <csignal>

using kvtest::MessageRecorder;

namespace {

// Drives CmmSeach and its combined-query dialog vl::f_find against two backends: an engine
// database file opened through the registered SqlCipher driver, and a private PostgreSQL server
// reached through its ODBC driver. initTestCase must run first: it starts the server, creates a
// plain and a keyed file, and loads the same goods rows into the plain file and the server, which
// later tests read. MessageRecorder captures the message boxes CmmSeach raises, so tests check
// their text, title and icon. runQueryDialog opens the modal dialog and drives it through
// kvtest::onNextModal, while StoppedProcess and parentOf freeze server processes to hit the time
// limits.
const QStringList kGoodsRows = {
    QStringLiteral("(1, 'apple', 5.5, '2024-01-02', NULL)"),
    QStringLiteral("(2, 'crab apple', 12, '2024-03-04', 'x')"),
    QStringLiteral("(3, 'O''Brien tea', 3, '2024-05-06', NULL)"),
    QStringLiteral("(4, 'pear', 20, '2023-12-31', 'y')"),
};

// Runs the create statement, then inserts each row of kGoodsRows with one query object. It returns
// false at the first failing statement and leaves in place whatever already ran.
bool fillGoods(QSqlDatabase db, const QString &createStatement)
{
    QSqlQuery q(db);
    if (!q.exec(createStatement))
        return false;
    // The rows hold ids 1..4 with amounts 5.5, 12, 3 and 20, and notes only on ids 2 and 4;
    // 'O''Brien tea' is stored as O'Brien tea, and the tests' expected ids follow from these
    // values.
    for (const QString &row : kGoodsRows) {
        if (!q.exec(QStringLiteral("insert into goods (id, name, amount, bought, note) values ") + row))
            return false;
    }
    return true;
}

// Collects the id of every row from first to last and sorts the list, so results compare equal in
// whatever order the backend returns them.
QList<int> idsOf(vl::Recordset rs)
{
    QList<int> ids;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
        ids << rs.Value(QStringLiteral("id")).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The Qt messages (warnings and the like) written while an object of this class lives.
class QtMessages
{
public:
    // Each instance starts with an empty list. The handler is a captureless lambda because
    // qInstallMessageHandler takes a plain function pointer, which is why the texts live in the
    // static seen() and not in a member.
    QtMessages()
    {
        seen().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            seen() << text;
        });
    }
    // Restores the handler that was active before. seen() keeps its texts until the next instance
    // clears them.
    ~QtMessages() { qInstallMessageHandler(m_previous); }
    static QStringList &seen()
    {
        static QStringList texts;
        return texts;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// Stops a server process (SIGSTOP) for the life of the object: it keeps its connections but
// answers nothing.
class StoppedProcess
{
public:
    // Only a positive pid is signalled, and stopped() is false when kill fails, so the destructor
    // resumes only a process this object actually stopped.
    explicit StoppedProcess(qint64 pid) : m_pid(pid) { m_stopped = pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0; }
    ~StoppedProcess()
    {
        // SIGCONT at the end of the scope lets the server answer again, so later tests can still
        // use it even when a check inside the scope failed.
        if (m_stopped)
            ::kill(pid_t(m_pid), SIGCONT);
    }
    bool stopped() const { return m_stopped; }

private:
    qint64 m_pid;
    bool m_stopped = false;
};

// The parent process of `pid` (for a PostgreSQL backend: the server's main process).
qint64 parentOf(qint64 pid)
{
    // Reads the Linux /proc status file; an unreadable file, or one with no PPid: line, gives -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return -1;
}

QStringList listTexts(const vl::f_find *dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog->List1->count(); ++i)
        texts << dialog->List1->item(i)->text();
    return texts;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void chooseField(vl::f_find *dialog, const QString &field)
{
    // findText gives -1 when the field is not offered, and QVERIFY2 then fails the test before the
    // index is used.
    const int index = dialog->Comfields->findText(field);
    QVERIFY2(index >= 0, qPrintable(field));
    dialog->Comfields->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only on a user choice, so it is
    // emitted here to make the dialog load the field's operators and values.
    emit dialog->Comfields->activated(index);
}

// "join|field|operator|value" with join "", "and" or "or".
void addCondition(vl::f_find *dialog, const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 4);
    // An empty join marks a first condition. Otherwise Check1 is clicked only when it is still
    // unticked, since a click toggles it. 'and' then picks Option1 and any other word picks
    // Option2, so 'or|id|等于|1' clicks Option2.
    if (!parts[0].isEmpty()) {
        if (!dialog->Check1->isChecked())
            dialog->Check1->click();
        (parts[0] == QLatin1String("and") ? dialog->Option1 : dialog->Option2)->click();
    }
    chooseField(dialog, parts[1]);
    // setCurrentText only takes an operator the combo lists for the chosen field, so the
    // comparison fails the test when the field does not offer it.
    dialog->Comoperator->setCurrentText(parts[2]);
    QCOMPARE(dialog->Comoperator->currentText(), parts[2]);
    // The value is set as typed text, so it need not be one of the offered values.
    dialog->Comvalue->setEditText(parts[3]);
    dialog->add->click();
}

}  // namespace

class TestCmmSeach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void checksReportNothingAndClosed();
    void linkSqlServer();
    void linkSqlServerClosedPort();
    void odbcDriverChoice_data();
    void odbcDriverChoice();
    void linkEngineFile();
    void serverThatStopsAnswering();
    void silentServerTimesOutOnConnect();
    void fieldTypes_data();
    void fieldTypes();
    void getRecordsetFailureResetsDialog();
    void combinedQuery_data();
    void combinedQuery();
    void combinedQueryOnServer();
    void secondConditionNeedsCombining();
    void valuesAndOperatorsFollowTheField();
    void valueBoxKeepsWhatWasTyped();
    void emptyListClosesWithoutResult();
    void failedQueryKeepsDialogOpen();
    void numericFieldTakesNumbersOnly();

private:
    // Opens the combined query over `source` on the engine file (or the server) and runs
    // `steps` in the dialog; the caller's steps end by closing the dialog.
    void runQueryDialog(CmmSeach &search, const QString &source, bool onServer,
                        const std::function<void(vl::f_find *)> &steps);

    // The private server, the temporary folder that holds both files for the whole run, and the
    // paths of the plain and keyed engine files.
    kvtest::PrivatePostgres m_pg;
    QTemporaryDir m_dir;
    QString m_plainFile;
    QString m_keyedFile;
};

void TestCmmSeach::initTestCase()
{
    // Every server test depends on this server, so a failed start stops the whole test case.
    QVERIFY2(m_pg.start(), qPrintable(m_pg.error()));
    // Makes ToLinkSqlServer build its connection string for the PostgreSQL ODBC driver instead of
    // the default FreeTDS.
    vl::setSqlServerOdbcDriver(QStringLiteral("PostgreSQL Unicode"));

    // A plain database file of the engine, and an account set keyed as every account set is.
    vl::registerSqlCipherDriver();
    m_plainFile = m_dir.filePath(QStringLiteral("goods.db"));
    m_keyedFile = m_dir.filePath(QStringLiteral("keyed.dll"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(vl::kSqlCipherDriverName), QStringLiteral("setup"));
        db.setDatabaseName(m_plainFile);
        // The first file is created without a key; the second gets a password, so it opens only
        // with that key (see linkEngineFile).
        db.setConnectOptions(QStringLiteral("KV_CREATE;KV_PLAINTEXT"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QVERIFY(fillGoods(db, QStringLiteral("create table goods (id INTEGER, name TEXT COLLATE NOCASE, amount REAL, "
                                             "bought DATE, note TEXT)")));
        db.close();
        db.setDatabaseName(m_keyedFile);
        db.setPassword(QStringLiteral("some key"));
        db.setConnectOptions(QStringLiteral("KV_CREATE"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table t (a INTEGER)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    {
        // Loads the same goods rows into the server with server column types, and the recorder
        // keeps any message box from showing.
        CmmSeach search;
        MessageRecorder recorder;
        QVERIFY(search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                                       QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                                       QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server())
                    .IsSucessful);
        // fieldTypes later checks that numeric(10,2) and varchar here come out as the same field
        // types as REAL and TEXT in the file.
        QVERIFY(fillGoods(search.Connect_source(),
                          QStringLiteral("create table goods (id int, name varchar(40), amount numeric(10,2), "
                                         "bought date, note varchar(10))")));
    }
}

void TestCmmSeach::cleanup()
{
    // Closes any window a failed test left open, so the next test starts with no top-level
    // windows.
    kvtest::closeAllWindows();
}

void TestCmmSeach::cleanupTestCase()
{
    // An empty name returns to the default choice, FreeTDS unless an environment variable names
    // another driver (see odbcDriverChoice).
    vl::setSqlServerOdbcDriver(QString());
    m_pg.stop();
}

void TestCmmSeach::checksReportNothingAndClosed()
{
    MessageRecorder recorder;
    CmmSeach search;

    // Reading a connection never linked.
    QVERIFY(!search.Connect_source().isValid());
    QCOMPARE(recorder.last().text, QStringLiteral("dll error!\rthe connection object is nothing !"));
    QCOMPARE(recorder.last().title, QStringLiteral("警告"));
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
    QVERIFY(!search.Connect_source_Access().isValid());
    QCOMPARE(recorder.messages.size(), 2);

    // A closed connection: refused when set, and no statement runs on it.
    QSqlDatabase closed = QSqlDatabase::addDatabase(QString::fromLatin1(vl::kSqlCipherDriverName), QStringLiteral("closed"));
    closed.setDatabaseName(m_plainFile);
    recorder.clear();
    // The connection was added but never opened. setConnect_source refuses it, and initdb receives
    // it anyway, so the check inside EXEC_GetRecordset is the one that reports it.
    search.setConnect_source(closed);
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("dll error!\rthe connection hase closed!")});
    QCOMPARE(recorder.last().title, QStringLiteral("警告！"));
    search.initdb(closed, vl::Recordset());
    recorder.clear();
    QVERIFY(search.EXEC_GetRecordset(QStringLiteral("select 1")).isNothing());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("dll error!\rthe connection hase closed!")});

    // The combined query needs both recordsets; Rec_back keeps what it held.
    const vl::Recordset earlier = vl::Recordset::create();
    search.setRec_back(earlier);
    recorder.clear();
    // With no source recordset, ShowQueryFrm stops at its check. With a source that was created
    // but never opened, ShowQueryFrm_Access reports it closed. Neither one opens a window.
    search.ShowQueryFrm();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("dll error!\rThe recordset object is nothing !")});
    QCOMPARE(recorder.last().title, QStringLiteral("警告"));
    search.setRecordset_source(vl::Recordset::create());
    recorder.clear();
    search.ShowQueryFrm_Access();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("dll error!\rThe recordset hase closed!")});
    QCOMPARE(recorder.last().title, QStringLiteral("警告！"));
    QVERIFY(search.Rec_back().sameAs(earlier));
    QVERIFY(kvtest::visibleTopLevels().isEmpty());
    // Drops both handles to the closed connection before removeDatabase, so Qt finds it unused.
    closed = QSqlDatabase();
    search.initdb(QSqlDatabase(), vl::Recordset());
    QSqlDatabase::removeDatabase(QStringLiteral("closed"));
}

void TestCmmSeach::linkSqlServer()
{
    MessageRecorder recorder;
    CmmSeach search;
    const Connect_State state = search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                                                       QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                                                       QString::fromLatin1(kvtest::PrivatePostgres::kDatabase),
                                                       m_pg.server());
    QVERIFY2(state.IsSucessful, qPrintable(state.ErrString));
    // The returned state and the stored link string hold the same text, and that text names the
    // server's port.
    QCOMPARE(state.Connection_Sql, search.SQL_linkString());
    QVERIFY(search.SQL_linkString().contains(QStringLiteral("PORT=%1").arg(m_pg.port())));
    QVERIFY(search.Connect_source().isOpen());

    // EXEC_GetRecordset opens a keyset cursor with optimistic locking, which allows MoveLast.
    // Moving past the last row then returns false and sets EOF.
    vl::Recordset rs = search.EXEC_GetRecordset(QStringLiteral("select * from goods order by id"));
    QCOMPARE(rs.State(), int(vl::adStateOpen));
    QCOMPARE(rs.CursorType(), vl::adOpenKeyset);
    QCOMPARE(rs.LockType(), vl::adLockOptimistic);
    QCOMPARE(rs.RecordCount(), 4);
    QCOMPARE(rs.Value(QStringLiteral("name")).toString(), QStringLiteral("apple"));
    QVERIFY(rs.MoveLast());
    QCOMPARE(rs.Value(QStringLiteral("name")).toString(), QStringLiteral("pear"));
    QVERIFY(!rs.MoveNext());
    QVERIFY(rs.isEOF());

    // GetRecordset opens forward-only instead and keeps the statement as Source; the stored name
    // has a single apostrophe.
    vl::Recordset forward = search.GetRecordset(QStringLiteral("select name from goods where id = 3"), search.Connect_source());
    QCOMPARE(forward.CursorType(), vl::adOpenForwardOnly);
    QCOMPARE(forward.Value(0).toString(), QStringLiteral("O'Brien tea"));
    QCOMPARE(forward.Source(), QStringLiteral("select name from goods where id = 3"));

    recorder.clear();
    // A failing statement gives no recordset and exactly one message: the module header followed
    // by LastError, which carries the server's text naming the unknown table.
    QVERIFY(search.EXEC_GetRecordset(QStringLiteral("select nothing from nowhere")).isNothing());
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY(recorder.last().text.startsWith(
        QStringLiteral("\r模块名称：VuSysCom\r过程或函数名：exec_GetRecordset\r\r错误信息：")));
    QVERIFY(recorder.last().text.contains(QLatin1String("nowhere")));
    // The caller gets the server's reason too.
    QVERIFY2(search.LastError().contains(QLatin1String("nowhere")), qPrintable(search.LastError()));
    QVERIFY(recorder.last().text.endsWith(search.LastError()));
}

void TestCmmSeach::linkSqlServerClosedPort()
{
    // An empty choice falls back to FreeTDS, whose name the failure text below must contain.
    vl::setSqlServerOdbcDriver(QString());  // FreeTDS
    const QString server = QStringLiteral("127.0.0.1,%1").arg(kvtest::freeLoopbackPort());
    MessageRecorder recorder;
    CmmSeach search;
    QtMessages noise;
    const Connect_State state = search.ToLinkSqlServer(QStringLiteral("pw"), QStringLiteral("sa"), QStringLiteral("shop"), server);
    // The driver is restored right after the call, before any check can end the test early, so
    // later tests still reach PostgreSQL.
    vl::setSqlServerOdbcDriver(QStringLiteral("PostgreSQL Unicode"));
    // Reported to the caller and the user, and nothing written to the error output.
    QVERIFY2(QtMessages::seen().isEmpty(), qPrintable(QtMessages::seen().join(QLatin1Char('\n'))));
    QCOMPARE(search.LastError(), state.ErrString);
    QVERIFY(!state.IsSucessful);
    QVERIFY2(state.ErrString.contains(QLatin1String("FreeTDS")), qPrintable(state.ErrString));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("\r数据库连接失败!")});
    QCOMPARE(recorder.last().title, QStringLiteral("警告"));
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
    // The string it tried stays; the connection is nothing.
    QVERIFY(search.SQL_linkString().startsWith(QLatin1String("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=")));
    QCOMPARE(state.Connection_Sql, search.SQL_linkString());
    recorder.clear();
    QVERIFY(!search.Connect_source().isValid());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("dll error!\rthe connection object is nothing !")});
}

void TestCmmSeach::odbcDriverChoice_data()
{
    QTest::addColumn<QString>("library");  // VLSYSCOM_ODBC_DRIVER
    QTest::addColumn<QString>("older");    // KELVANTO_ODBC_DRIVER
    QTest::addColumn<QString>("driver");
    QTest::newRow("neither") << QString() << QString() << "FreeTDS";
    QTest::newRow("library's name") << "PostgreSQL Unicode" << QString() << "PostgreSQL Unicode";
    QTest::newRow("older name") << QString() << "PostgreSQL ANSI" << "PostgreSQL ANSI";
    QTest::newRow("both: the library's wins") << "PostgreSQL Unicode" << "PostgreSQL ANSI" << "PostgreSQL Unicode";
}

void TestCmmSeach::odbcDriverChoice()
{
    QFETCH(QString, library);
    QFETCH(QString, older);
    QFETCH(QString, driver);
    // Clears the driver set in code, so only the environment variables decide the choice.
    vl::setSqlServerOdbcDriver(QString());
    // Runs on every exit, a failed check included: it unsets both variables and restores the
    // PostgreSQL driver for the tests that follow.
    auto restore = qScopeGuard([]() {
        qunsetenv("VLSYSCOM_ODBC_DRIVER");
        qunsetenv("KELVANTO_ODBC_DRIVER");
        vl::setSqlServerOdbcDriver(QStringLiteral("PostgreSQL Unicode"));
    });
    // Only a non-empty column sets its variable, so the neither row leaves both unset and gets
    // FreeTDS.
    if (!library.isEmpty())
        qputenv("VLSYSCOM_ODBC_DRIVER", library.toUtf8());
    if (!older.isEmpty())
        qputenv("KELVANTO_ODBC_DRIVER", older.toUtf8());
    QCOMPARE(vl::SqlServerOdbcDriver(), driver);
    // The chosen name leads the connection string as DRIVER={name};.
    QVERIFY(vl::SqlServerConnectionString(QStringLiteral("pw"), QStringLiteral("u"), QStringLiteral("db"),
                                          QStringLiteral("host"))
                .startsWith(QStringLiteral("DRIVER={%1};").arg(driver)));
}

void TestCmmSeach::linkEngineFile()
{
    MessageRecorder recorder;
    CmmSeach search;
    const Connect_State state = search.ToLinkAccess(m_plainFile);
    QVERIFY2(state.IsSucessful, qPrintable(state.ErrString));
    // The file link uses the provider KVSQLCIPHER, with the file path as Data Source.
    QCOMPARE(search.Access_linkString(),
             QStringLiteral("Provider=KVSQLCIPHER;Data Source=%1;Persist Security Info=False").arg(m_plainFile));
    // amount > 10 keeps only 12 (id 2) and 20 (id 4) of the four rows.
    vl::Recordset rs = search.Access_GetRec(QStringLiteral("select * from goods where amount > 10"));
    QCOMPARE(idsOf(rs), (QList<int>{2, 4}));
    QCOMPARE(rs.CursorType(), vl::adOpenKeyset);
    QVERIFY(recorder.messages.isEmpty());

    // A bad statement on the file gives no recordset and one message titled error! that names the
    // table.
    QVERIFY(search.Access_GetRec(QStringLiteral("select * from nosuch")).isNothing());
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.last().title, QStringLiteral("error!"));
    QVERIFY(recorder.last().text.contains(QLatin1String("nosuch")));

    // A keyed account set does not open without its key.
    recorder.clear();
    CmmSeach other;
    // Without its key the keyed file does not open. The state carries the driver's reason, and the
    // user sees only the connection message.
    const Connect_State keyed = other.ToLinkAccess(m_keyedFile);
    QVERIFY(!keyed.IsSucessful);
    QVERIFY2(keyed.ErrString.contains(QStringLiteral("不是数据库文件")), qPrintable(keyed.ErrString));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("\r数据库连接失败!")});
}

void TestCmmSeach::serverThatStopsAnswering()
{
    // Statements may run for 2 seconds, and the guard sets the limit back to 0 however the test
    // ends.
    vl::setStatementTimeLimit(2);
    auto restore = qScopeGuard([]() { vl::setStatementTimeLimit(0); });
    MessageRecorder recorder;
    // Links a CmmSeach to the server and returns the process id of the backend serving that
    // connection.
    auto link = [&](CmmSeach &search) -> qint64 {
        search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                               QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                               QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server());
        return search.EXEC_GetRecordset(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong();
    };

    // The server process of the connection stops in the middle: the statement gives up after
    // the time limit with the hourglass shown meanwhile, and says why.
    CmmSeach search;
    const qint64 backend = link(search);
    QVERIFY(backend > 0);
    std::atomic<int> cursorWhileWaiting{-1};
    {
        // The backend freezes but keeps its connection, so the statement below waits until the
        // time limit ends it.
        StoppedProcess stopped(backend);
        QVERIFY(stopped.stopped());
        // Samples the override cursor 800 ms in, while the main thread is still inside the
        // 2-second wait. -2 means no override cursor was set, and -1 remains if the thread never
        // wrote.
        std::thread look([&]() {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            const QCursor *cursor = QGuiApplication::overrideCursor();
            cursorWhileWaiting = cursor ? int(cursor->shape()) : -2;
        });
        const vl::Recordset rec = search.EXEC_GetRecordset(QStringLiteral("select * from goods"));
        // Joined before any check, so the thread has finished writing cursorWhileWaiting and does
        // not outlive its captured locals.
        look.join();
        QVERIFY(rec.isNothing());
    }
    QCOMPARE(cursorWhileWaiting.load(), int(Qt::WaitCursor));
    // The wait cursor is removed again once the statement gives up.
    QVERIFY(!QGuiApplication::overrideCursor());
    // The timeout text names the limit in seconds, and the message box shows it after the usual
    // module header.
    QVERIFY2(search.LastError().startsWith(QStringLiteral("查询超时（超过 2 秒）：")), qPrintable(search.LastError()));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("\r模块名称：VuSysCom\r过程或函数名：exec_GetRecordset\r\r错误信息：")
                                           + search.LastError()});

    // The combined query's statements and the export are held to the same limit.
    recorder.clear();
    // A fresh link for each part, so each part stops its own backend.
    CmmSeach other;
    const qint64 otherBackend = link(other);
    {
        StoppedProcess stopped(otherBackend);
        // GetRecordset, which the combined query uses, times out the same way but reports
        // LastError alone under its own title.
        QVERIFY(other.GetRecordset(QStringLiteral("select * from goods"), other.Connect_source()).isNothing());
    }
    QVERIFY2(other.LastError().startsWith(QStringLiteral("查询超时")), qPrintable(other.LastError()));
    QCOMPARE(recorder.texts(), QStringList{other.LastError()});
    QCOMPARE(recorder.last().title, QStringLiteral("警告!"));

    recorder.clear();
    CmmSeach third;
    const qint64 thirdBackend = link(third);
    ToExl exl;
    // Exported files are not opened afterwards and go into a temporary folder, so the check below
    // can count them.
    ToExl::setOpensWrittenFiles(false);
    QTemporaryDir out;
    ToExl::setExportFolder(out.path());
    {
        StoppedProcess stopped(thirdBackend);
        exl.ExporToExcel(QStringLiteral("select * from goods"), third.Connect_source());
    }
    // Reset before the checks, so a failed check leaves no export folder set for later tests.
    ToExl::setExportFolder(QString());
    QVERIFY2(exl.LastError().startsWith(QStringLiteral("查询超时（超过 2 秒）：")), qPrintable(exl.LastError()));
    QCOMPARE(recorder.texts(), QStringList{exl.LastError()});
    // On timeout the export records no file and writes nothing into the folder.
    QVERIFY(exl.LastFile().isEmpty());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);
}

void TestCmmSeach::silentServerTimesOutOnConnect()
{
    // The whole server stops answering: a new link gives up after the connect time limit.
    CmmSeach probe;
    {
        // The probe links quietly; it only serves to find the server's main process.
        MessageRecorder quiet;
        probe.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                              QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                              QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server());
    }
    // The parent of the backend pid is the server's main process, which takes new connections.
    const qint64 server = parentOf(probe.EXEC_GetRecordset(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong());
    // Rules out the -1 from parentOf and pid 1, so the stop signal is never sent to either.
    QVERIFY(server > 1);
    // Connecting may take 2 seconds, and the guard resets the limit to 0.
    vl::setConnectTimeLimit(2);
    auto restore = qScopeGuard([]() { vl::setConnectTimeLimit(0); });
    MessageRecorder recorder;
    CmmSeach search;
    Connect_State state;
    {
        // With the main process stopped, no new connection completes, so ToLinkSqlServer ends on
        // the connect limit. The server resumes when the block ends, before the checks run.
        StoppedProcess stopped(server);
        QVERIFY(stopped.stopped());
        state = search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                                       QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                                       QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server());
    }
    QVERIFY(!state.IsSucessful);
    QVERIFY2(state.ErrString.startsWith(QStringLiteral("连接超时：")), qPrintable(state.ErrString));
    // The user sees the connection failure plus a timeout line, while the caller's ErrString has
    // the fuller reason.
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("\r数据库连接失败!\r连接超时")});
    QCOMPARE(search.LastError(), state.ErrString);
}

void TestCmmSeach::fieldTypes_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("engine file") << false;
    QTest::newRow("server") << true;
}

void TestCmmSeach::fieldTypes()
{
    QFETCH(bool, onServer);
    MessageRecorder recorder;
    CmmSeach search;
    if (onServer)
        search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                               QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                               QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server());
    else
        search.ToLinkAccess(m_plainFile);
    // Each backend is read through its own getter, and the same statement runs on both.
    const QSqlDatabase db = onServer ? search.Connect_source() : search.Connect_source_Access();
    // count(*) grouped by every other column gives one row per good, and id = 1 leaves exactly one
    // row.
    vl::Recordset rs = search.GetRecordset(
        QStringLiteral("select id, name, amount, bought, note, count(*) as n from goods where id = 1 "
                       "group by id, name, amount, bought, note"),
        db);
    QVERIFY(recorder.messages.isEmpty());
    QCOMPARE(rs.FieldCount(), 6);
    QCOMPARE(rs.FieldName(1), QStringLiteral("name"));
    // Column types map to the same FieldTypes on both backends: the aggregate n is Integer, amount
    // is Double and bought is Date.
    QCOMPARE(rs.FieldType(QStringLiteral("id")), vl::FieldTypes::Integer);
    QCOMPARE(rs.FieldType(QStringLiteral("name")), vl::FieldTypes::VarWChar);
    QCOMPARE(rs.FieldType(QStringLiteral("amount")), vl::FieldTypes::Double);
    QCOMPARE(rs.FieldType(QStringLiteral("bought")), vl::FieldTypes::Date);
    QCOMPARE(rs.FieldType(QStringLiteral("n")), vl::FieldTypes::Integer);
    QCOMPARE(rs.Value(QStringLiteral("bought")).toDate(), QDate(2024, 1, 2));
    // id 1 has no note, so the value is null.
    QVERIFY(rs.Value(QStringLiteral("note")).isNull());
    QCOMPARE(rs.RecordCount(), 1);
}

void TestCmmSeach::getRecordsetFailureResetsDialog()
{
    // f_find::instance() returns a shared dialog. Its combining controls are set here as if a user
    // had ticked and chosen, without showing the dialog.
    vl::f_find *dialog = vl::f_find::instance();
    dialog->Check1->setEnabled(true);
    dialog->Check1->setChecked(true);
    dialog->Option1->setEnabled(true);
    dialog->Option2->setEnabled(true);
    dialog->Option2->setChecked(true);

    MessageRecorder recorder;
    CmmSeach search;
    search.ToLinkAccess(m_plainFile);
    // A failing GetRecordset resets those controls on the shared dialog: Check1 unticked, both
    // options disabled and cleared.
    QVERIFY(search.GetRecordset(QStringLiteral("select * from goods where nosuch = 1"), search.Connect_source_Access())
                .isNothing());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("所选条件错误！")});
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Critical);
    QCOMPARE(recorder.last().title, QStringLiteral("警告!"));
    // The user sees only a generic message, while LastError keeps the engine's reason naming the
    // column.
    QVERIFY2(search.LastError().contains(QLatin1String("nosuch")), qPrintable(search.LastError()));
    QVERIFY(!dialog->Check1->isChecked());
    QVERIFY(!dialog->Option1->isEnabled() && !dialog->Option1->isChecked());
    QVERIFY(!dialog->Option2->isEnabled() && !dialog->Option2->isChecked());
}

void TestCmmSeach::runQueryDialog(CmmSeach &search, const QString &source, bool onServer,
                                  const std::function<void(vl::f_find *)> &steps)
{
    if (onServer)
        search.ToLinkSqlServer(QString::fromLatin1(kvtest::PrivatePostgres::kPassword),
                               QString::fromLatin1(kvtest::PrivatePostgres::kUser),
                               QString::fromLatin1(kvtest::PrivatePostgres::kDatabase), m_pg.server());
    else
        search.ToLinkAccess(m_plainFile);
    const QSqlDatabase db = onServer ? search.Connect_source() : search.Connect_source_Access();
    // The source recordset supplies the statement that the dialog extends. If it fails, QVERIFY
    // ends the helper before the dialog opens.
    const vl::Recordset rec = search.GetRecordset(source, db);
    QVERIFY(!rec.isNothing());
    search.setRecordset_source(rec);
    // where 1 = 0 gives an empty recordset with the goods columns.
    search.setFind_init_recordset(search.GetRecordset(QStringLiteral("select * from goods where 1 = 0"), db));
    bool ran = false;
    // The dialog is modal, so the show call blocks. The hook runs the steps inside that wait, once
    // the dialog is open.
    kvtest::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<vl::f_find *>(w);
        QVERIFY(dialog);
        ran = true;
        steps(dialog);
        if (dialog->isVisible())
            dialog->cancel->click();  // a step failed: never leave the dialog open
    });
    // The server path uses ShowQueryFrm and the file path uses ShowQueryFrm_Access.
    if (onServer)
        search.ShowQueryFrm();
    else
        search.ShowQueryFrm_Access();
    // Fails when the dialog never opened, since the steps then never ran.
    QVERIFY(ran);
}

void TestCmmSeach::combinedQuery_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<int>("removeRow");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QList<int>>("ids");

    const QString all = QStringLiteral("select * from goods");
    // Every expected statement is the source plus this fixed spacing before the condition, so
    // spaces in the expectations must match exactly.
    const QString where = all + QStringLiteral("  where    ");
    QTest::newRow("contains") << all << QStringList{"|name|包含|apple"} << -1 << QStringList{"name 包含 'apple'"}
                              << where + "name like '%apple%'" << QList<int>{1, 2};
    QTest::newRow("numeric") << all << QStringList{"|amount|大于或等于|12"} << -1 << QStringList{"amount 大于或等于 12"}
                             << where + "amount>=12" << QList<int>{2, 4};
    // On the file, a date condition compares format(...) of the column and of the value. id 1
    // (2024-01-02) and id 4 (2023-12-31) are earlier than 2024-03-04.
    QTest::newRow("date") << all << QStringList{"|bought|小于|2024-03-04"} << -1
                          << QStringList{"format(bought,'yyyy-mm-dd hh:mm:ss') 小于 format('2024-03-04','yyyy-mm-dd hh:mm:ss')"}
                          << where + "format(bought,'yyyy-mm-dd hh:mm:ss') < format('2024-03-04','yyyy-mm-dd hh:mm:ss')"
                          << QList<int>{1, 4};
    QTest::newRow("and") << all << QStringList{"|name|包含|apple", "and|amount|大于|6"} << -1
                         << QStringList{"name 包含 'apple'", "并且 amount 大于 6"}
                         << where + "name like '%apple%' and amount>6" << QList<int>{2};
    // With or, the list text and the statement each get two spaces before the field, and name =
    // 'pear' or id=1 gives ids 1 and 4.
    QTest::newRow("or") << all << QStringList{"|name|等于|pear", "or|id|等于|1"} << -1
                        << QStringList{"name 等于 'pear'", "或者  id 等于 1"} << where + "name = 'pear' or  id=1"
                        << QList<int>{1, 4};
    // Removing the first condition also drops the join word of the second. amount > 4 then keeps
    // 5.5, 12 and 20, which are ids 1, 2 and 4.
    QTest::newRow("first removed") << all << QStringList{"|name|等于|pear", "and|amount|大于|4"} << 0
                                   << QStringList{"amount 大于 4"} << where + "amount>4" << QList<int>{1, 2, 4};
    QTest::newRow("contains removed") << all << QStringList{"|name|等于|pear", "or|name|包含|apple"} << 1
                                      << QStringList{"name 等于 'pear'"} << where + "name = 'pear'" << QList<int>{4};
    // The list shows the value with one apostrophe while the statement doubles it, so it matches
    // O'Brien tea, id 3.
    QTest::newRow("numeric removed") << all << QStringList{"|amount|大于|4", "or|name|等于|O'Brien tea"} << 0
                                     << QStringList{"name 等于 'O'Brien tea'"} << where + "name = 'O''Brien tea'"
                                     << QList<int>{3};
    // Every quote in the typed value is doubled, so the whole text stays inside one like pattern
    // and matches no name.
    QTest::newRow("apostrophe") << all << QStringList{"|name|包含|n' or '1'='1"} << -1
                                << QStringList{"name 包含 'n' or '1'='1'"} << where + "name like '%n'' or ''1''=''1%'"
                                << QList<int>{};
    // When the source already has a WHERE, in any letter case, the condition is joined with and
    // inside brackets. Ids above 1 whose name contains a are 2, 3 and 4.
    QTest::newRow("upper-case WHERE") << all + " WHERE id > 1" << QStringList{"|name|包含|a"} << -1
                                      << QStringList{"name 包含 'a'"}
                                      << all + " WHERE id > 1 and  (name like '%a%')" << QList<int>{2, 3, 4};
}

void TestCmmSeach::combinedQuery()
{
    QFETCH(QString, source);
    QFETCH(QStringList, conditions);
    QFETCH(int, removeRow);
    QFETCH(QStringList, listed);
    QFETCH(QString, statement);
    QFETCH(QList<int>, ids);

    MessageRecorder recorder;
    CmmSeach search;
    runQueryDialog(search, source, false, [&](vl::f_find *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("组合查询"));
        // The combining frame stays disabled until the list holds a condition.
        QVERIFY(!dialog->Frame1->isEnabled());
        for (const QString &c : conditions)
            addCondition(dialog, c);
        // removeRow -1 means no removal; otherwise only that row is selected before dele is
        // clicked.
        if (removeRow >= 0) {
            dialog->List1->clearSelection();
            dialog->List1->item(removeRow)->setSelected(true);
            dialog->dele->click();
        }
        QCOMPARE(listTexts(dialog), listed);
        QVERIFY(dialog->Frame1->isEnabled());
        dialog->sure->click();
        // sure closes the dialog after a successful query.
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));
    const vl::Recordset result = search.Rec_back();
    QCOMPARE(result.State(), int(vl::adStateOpen));
    // The result keeps the built statement as its Source and holds the matching rows.
    QCOMPARE(result.Source(), statement);
    QCOMPARE(idsOf(result), ids);
}

void TestCmmSeach::combinedQueryOnServer()
{
    MessageRecorder recorder;
    CmmSeach search;
    // Find_caption trims the spaces it is given, and the title below adds its own spacing.
    search.setFind_caption(QStringLiteral("  商品 "));
    QCOMPARE(search.Find_caption(), QStringLiteral("商品"));
    runQueryDialog(search, QStringLiteral("select * from goods"), true, [&](vl::f_find *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("相关查询-------  商品"));
        chooseField(dialog, QStringLiteral("bought"));
        // A date field offers its four distinct values.
        QCOMPARE(comboTexts(dialog->Comvalue).size(), 4);
        QVERIFY(comboTexts(dialog->Comvalue).contains(QStringLiteral("2024-03-04")));
        addCondition(dialog, QStringLiteral("|bought|大于或等于|2024-03-04"));
        // A lone apostrophe as the value is listed as ''' and sent as like '%''%'.
        addCondition(dialog, QStringLiteral("and|name|包含|'"));
        QCOMPARE(listTexts(dialog), (QStringList{"bought 大于或等于 '2024-03-04'", "并且 name 包含 '''"}));
        dialog->sure->click();
    });
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));
    // On the server a date is compared as a quoted literal, not through format(). bought >=
    // 2024-03-04 keeps ids 2 and 3, and only id 3 has an apostrophe in its name.
    QCOMPARE(search.Rec_back().Source(),
             QStringLiteral("select * from goods  where    bought >= '2024-03-04' and name like '%''%'"));
    QCOMPARE(idsOf(search.Rec_back()), QList<int>{3});
}

void TestCmmSeach::secondConditionNeedsCombining()
{
    MessageRecorder recorder;
    CmmSeach search;
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        addCondition(dialog, QStringLiteral("|name|等于|pear"));
        // A second condition added without ticking Check1 is refused with a message that has no
        // icon.
        addCondition(dialog, QStringLiteral("|id|等于|1"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("已有条件！")});
        QCOMPARE(recorder.last().icon, vl::MsgIcon::None);
        // Ticked, but neither 并且 nor 或者 chosen: still one condition only.
        dialog->Check1->click();
        QVERIFY(dialog->Option1->isEnabled() && dialog->Option2->isEnabled());
        chooseField(dialog, QStringLiteral("id"));
        // Clicking add again with Check1 ticked but neither option chosen raises a second message
        // and adds nothing.
        dialog->add->click();
        QCOMPARE(recorder.messages.size(), 2);
        QCOMPARE(listTexts(dialog), QStringList{"name 等于 'pear'"});
        // Unticked again, the options go grey.
        dialog->Check1->click();
        QVERIFY(!dialog->Option1->isEnabled() && !dialog->Option2->isEnabled());
        // An incomplete condition.
        dialog->Comvalue->setEditText(QString());
        dialog->add->click();
        QCOMPARE(recorder.last().text, QStringLiteral("查询条件不完整!"));
        QCOMPARE(recorder.last().icon, vl::MsgIcon::Critical);
        QCOMPARE(recorder.last().title, QStringLiteral("组合查询"));
        // Removing every condition greys the combining frame again.
        dialog->clear->click();
        QCOMPARE(dialog->List1->count(), 0);
        QVERIFY(!dialog->Frame1->isEnabled());
        QVERIFY(!dialog->Check1->isChecked());
        dialog->cancel->click();
    });
    // Cancel leaves Rec_back empty.
    QVERIFY(search.Rec_back().isNothing());
}

void TestCmmSeach::valuesAndOperatorsFollowTheField()
{
    MessageRecorder recorder;
    CmmSeach search;
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        // Fields follow the column order of the source, and the first one is selected. A numeric
        // field offers six comparisons.
        QCOMPARE(comboTexts(dialog->Comfields), (QStringList{"id", "name", "amount", "bought", "note"}));
        QCOMPARE(dialog->Comfields->currentText(), QStringLiteral("id"));
        QCOMPARE(comboTexts(dialog->Comoperator),
                 (QStringList{"等于", "不等于", "大于", "大于或等于", "小于", "小于或等于"}));
        chooseField(dialog, QStringLiteral("note"));
        // A text field offers three operators instead, including the one that builds like.
        QCOMPARE(comboTexts(dialog->Comoperator), (QStringList{"等于", "不等于", "包含"}));
        QStringList values = comboTexts(dialog->Comvalue);
        // The values are sorted before comparing because the distinct statement has no order by.
        // Both NULL notes appear as a single 0.
        values.sort();
        QCOMPARE(values, (QStringList{"0", "x", "y"}));  // Null offered as 0
        // frmcomm holds the statement that loaded the values.
        QCOMPARE(dialog->frmcomm.CommandText, QStringLiteral("select distinct note from goods"));
        chooseField(dialog, QStringLiteral("amount"));
        QVERIFY(comboTexts(dialog->Comvalue).contains(QStringLiteral("5.5")));
        dialog->cancel->click();
    });
    QVERIFY(recorder.messages.isEmpty());
}

void TestCmmSeach::valueBoxKeepsWhatWasTyped()
{
    MessageRecorder recorder;
    CmmSeach search;
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        // The values on offer come in order: numbers by size, dates by time, texts by letter.
        chooseField(dialog, QStringLiteral("amount"));
        QCOMPARE(comboTexts(dialog->Comvalue), (QStringList{"3", "5.5", "12", "20"}));
        chooseField(dialog, QStringLiteral("bought"));
        QCOMPARE(comboTexts(dialog->Comvalue), (QStringList{"2023-12-31", "2024-01-02", "2024-03-04", "2024-05-06"}));
        chooseField(dialog, QStringLiteral("name"));
        QCOMPARE(comboTexts(dialog->Comvalue), (QStringList{"apple", "crab apple", "O'Brien tea", "pear"}));

        // Typing "a" offers "apple" but keeps "a": the condition is what the user typed.
        dialog->Comoperator->setCurrentText(QStringLiteral("包含"));
        dialog->Comvalue->setEditText(QString());
        QTest::keyClicks(dialog->Comvalue->lineEdit(), QStringLiteral("a"));
        // keyClicks types into the line edit as a user would, and the text stays a even though
        // apple starts with it.
        QCOMPARE(dialog->Comvalue->currentText(), QStringLiteral("a"));
        dialog->add->click();
        QCOMPARE(listTexts(dialog), QStringList{"name 包含 'a'"});
        dialog->sure->click();
    });
    QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('/'))));
    // All four names contain a, so every id comes back.
    QCOMPARE(idsOf(search.Rec_back()), (QList<int>{1, 2, 3, 4}));
}

void TestCmmSeach::emptyListClosesWithoutResult()
{
    MessageRecorder recorder;
    CmmSeach search;
    // A result of an earlier query is not handed back again.
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        addCondition(dialog, QStringLiteral("|id|等于|1"));
        dialog->sure->click();
    });
    // The first run leaves a result in Rec_back.
    QCOMPARE(idsOf(search.Rec_back()), QList<int>{1});
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        QCOMPARE(dialog->List1->count(), 0);
        // sure with an empty list closes the dialog, and Rec_back is cleared instead of keeping id
        // 1.
        dialog->sure->click();
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(search.Rec_back().isNothing());
    QVERIFY(recorder.messages.isEmpty());
}

void TestCmmSeach::failedQueryKeepsDialogOpen()
{
    MessageRecorder recorder;
    CmmSeach search;
    // A WHERE clause cannot follow ORDER BY: the query fails and the user starts again.
    runQueryDialog(search, QStringLiteral("select * from goods order by id"), false, [&](vl::f_find *dialog) {
        // The source, the where spacing and id=1 placed after order by make an invalid statement.
        addCondition(dialog, QStringLiteral("|id|等于|1"));
        // Check1 and Option1 are set so that their reset after the failure can be seen.
        dialog->Check1->click();
        dialog->Option1->click();
        dialog->sure->click();
        // The failure clears the list, unticks Check1, and disables and clears the options,
        // leaving the dialog open for a new attempt.
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("所选条件错误！")});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->List1->count(), 0);
        QVERIFY(!dialog->Check1->isChecked());
        QVERIFY(!dialog->Option1->isEnabled() && !dialog->Option1->isChecked());
        dialog->cancel->click();
    });
    QVERIFY(search.Rec_back().isNothing());
}

void TestCmmSeach::numericFieldTakesNumbersOnly()
{
    MessageRecorder recorder;
    CmmSeach search;
    runQueryDialog(search, QStringLiteral("select * from goods"), false, [&](vl::f_find *dialog) {
        // A value that is not a number is refused for a numeric field before it reaches the list,
        // so it never enters the statement.
        addCondition(dialog, QStringLiteral("|amount|大于|1 or 1=1"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("“1 or 1=1”不是数字，不能与数值字段比较！")});
        QCOMPARE(dialog->List1->count(), 0);
        dialog->cancel->click();
    });
}

// main() runs initTestCase, then each test with cleanup after it, then cleanupTestCase.
QTEST_MAIN(TestCmmSeach)
#include "tst_cmmseach.moc"
