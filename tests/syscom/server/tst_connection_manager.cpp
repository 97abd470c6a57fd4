// The connection manager: the parameter file, the two parameter dialogs and the connection test
// against a private PostgreSQL server (through its ODBC driver) and a closed FreeTDS port.
#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include "syscom/server/Cls_init.h"
#include "syscom/server/Mdl_init.h"
#include "syscom/server/SqlServerLink.h"
#include "syscom/server/log.h"
#include "syscom/server/log_re.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>

using kvtest::MessageRecorder;

// Each test gets a fresh client folder from init(), so the parameter file from one test never
// leaks into the next; m_pg is started once for the whole case in initTestCase().
class TestConnectionManager : public QObject
{
    Q_OBJECT

private slots:
    // Starts the private PostgreSQL server once for all tests; every test that connects relies on
    // it, so a failed start stops the whole case.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void parameterFile_data();
    void parameterFile();
    void parameterFileRefusesWhatItCannotKeep_data();
    void parameterFileRefusesWhatItCannotKeep();
    void sysConnect_data();
    void sysConnect();
    void sysConnectClosedFreeTdsPort();
    void connectionPropertyCopiesSettings();
    void dialogsNeedCurrentPath();
    void logReSavesAndReports_data();
    void logReSavesAndReports();
    void logDialogSaves();
    void shortFileLeavesDialogEmpty();
    void boxesRefuseApostropheAndTabOnEnter();

private:
    void writeParameters(const QString &server, const QString &database, const QString &user,
                         const QString &password);
    QString configText() const;

    kvtest::PrivatePostgres m_pg;
    std::unique_ptr<QTemporaryDir> m_client;
};

void TestConnectionManager::initTestCase()
{
    QVERIFY2(m_pg.start(), qPrintable(m_pg.error()));
}

// Gives each test its own empty client folder as the current path and routes connections through
// the PostgreSQL ODBC driver, so sysConnect reaches the private server.
void TestConnectionManager::init()
{
    m_client = std::make_unique<QTemporaryDir>();
    vl::setExeCurrentPath(m_client->path());
    vl::setSqlServerOdbcDriver(QStringLiteral("PostgreSQL Unicode"));
}

void TestConnectionManager::cleanup()
{
    vl::setSqlServerOdbcDriver(QString());
    vl::setExeCurrentPath(QString());
    kvtest::closeAllWindows();
}

void TestConnectionManager::cleanupTestCase()
{
    m_pg.stop();
}

// QVERIFY inside a helper returns only from the helper, so a failed write shows up as a failure
// here, not as an early stop of the calling test.
void TestConnectionManager::writeParameters(const QString &server, const QString &database, const QString &user,
                                            const QString &password)
{
    QVERIFY(vl::WriteConnConfig(server, database, user, password));
}

// Returns the parameter file's raw bytes in hex, or an empty string when it cannot be opened, so a
// leading zero byte survives the text comparison and a missing file never equals a written one.
QString TestConnectionManager::configText() const
{
    QFile f(vl::ConnConfigPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString();
}

void TestConnectionManager::parameterFile_data()
{
    QTest::addColumn<QByteArray>("fileText");  // written through the information file, or raw
    QTest::addColumn<bool>("readOk");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("messages");

    // Trailing blanks after the last field are dropped on reading; the comma in "srv,1433" is kept
    // as part of the server field.
    QTest::newRow("four fields") << QByteArray("srv,1433|shop|sa|pw  ") << true
                                 << QStringList{"srv,1433", "shop", "sa", "pw"} << 0;
    // A trailing separator with nothing after it still counts as four fields, the last one empty.
    QTest::newRow("empty password") << QByteArray("srv|shop|sa|") << true << QStringList{"srv", "shop", "sa", ""} << 0;
    // With too few fields the read fails, the four out-parameters keep their "a".."d" starting
    // values and exactly one message is shown.
    QTest::newRow("three fields") << QByteArray("srv|shop|sa") << false << QStringList{"a", "b", "c", "d"} << 1;
    QTest::newRow("one field") << QByteArray("srv") << false << QStringList{"a", "b", "c", "d"} << 1;
}

void TestConnectionManager::parameterFile()
{
    QFETCH(QByteArray, fileText);
    QFETCH(bool, readOk);
    QFETCH(QStringList, expected);
    QFETCH(int, messages);
    MessageRecorder recorder;

    // The raw QFile write below does not go through WriteConnConfig, so the data folder must exist
    // before the file is opened.
    QVERIFY(QDir(m_client->path()).mkpath(QStringLiteral("data")));
    // Written the way the information file is, so the reader sees exactly this text.
    QByteArray bytes(1, '\0');
    for (char c : fileText)
        bytes.append(char(c + 120));
    QFile f(vl::ConnConfigPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    QString s = "a", d = "b", u = "c", p = "d";
    // s, d, u and p start as "a".."d" so a failed read can be seen to leave them untouched.
    QCOMPARE(vl::ReadConnConfig(s, d, u, p), readOk);
    QCOMPARE((QStringList{s, d, u, p}), expected);
    QCOMPARE(recorder.messages.size(), messages);
    if (messages) {
        QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(recorder.last().title, QStringLiteral("VlSysCom"));
    }

    // Writing gives back what was written, the file in the information-file form.
    if (readOk) {
        // After a good read, a write must replace the whole file; the expected hex is a zero byte
        // followed by "host2|db2|u2|p2" shifted by 120, built the same way as above.
        QVERIFY(vl::WriteConnConfig(QStringLiteral("host2"), QStringLiteral("db2"), QStringLiteral("u2"),
                                    QStringLiteral("p2")));
        QCOMPARE(configText(), QString::fromLatin1(QByteArray("\0", 1).toHex())
                                   + QString::fromLatin1([] {
                                         QByteArray b;
                                         for (char c : QByteArray("host2|db2|u2|p2"))
                                             b.append(char(c + 120));
                                         return b.toHex();
                                     }()));
        QVERIFY(vl::ReadConnConfig(s, d, u, p));
        QCOMPARE((QStringList{s, d, u, p}), (QStringList{"host2", "db2", "u2", "p2"}));
    }
}

void TestConnectionManager::parameterFileRefusesWhatItCannotKeep_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // A password of characters the file cannot keep is refused with the "溢出" message; the check
    // after the call shows the old file is left as it was.
    QTest::newRow("chinese") << QStringLiteral("密码") << QStringLiteral("溢出");
    QTest::newRow("separator") << QStringLiteral("a|b") << QStringLiteral("连接参数中不能有“|”。");
    // "srv", "db" and "sa" add 7 characters to the 120 'x', so the total is already past the 120
    // the message names.
    QTest::newRow("too long") << QString(120, QLatin1Char('x'))
                              << QStringLiteral("连接参数太长（合计不能超过 120 个字符）。");
}

void TestConnectionManager::parameterFileRefusesWhatItCannotKeep()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    writeParameters(QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa"), QStringLiteral("old"));
    // Taken before the refused write, so the comparison below proves a refused write leaves the
    // earlier file byte for byte.
    const QString before = configText();

    MessageRecorder recorder;
    QVERIFY(!vl::WriteConnConfig(QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("sa"), password));
    // Each refusal shows one message and nothing else.
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(configText(), before);
}

void TestConnectionManager::sysConnect_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("filePassword");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("errString");

    // An errString of "*" means only that the driver's text mentions an authentication failure; an
    // empty one means ErrString must be empty.
    QTest::newRow("file") << true << QString::fromLatin1(kvtest::PrivatePostgres::kPassword) << true << QString();
    QTest::newRow("file, wrong password") << true << QStringLiteral("wrong") << false << QStringLiteral("*");
    // Without a file, reading fails and ErrString carries that text, yet the connection still
    // succeeds from the properties set on the object.
    QTest::newRow("no file, properties") << false << QString() << true << QStringLiteral("连接参数获取失败！");
}

void TestConnectionManager::sysConnect()
{
    QFETCH(bool, withFile);
    QFETCH(QString, filePassword);
    QFETCH(bool, connects);
    QFETCH(QString, errString);
    const QString user = QString::fromLatin1(kvtest::PrivatePostgres::kUser);
    const QString database = QString::fromLatin1(kvtest::PrivatePostgres::kDatabase);

    Cls_init init;
    if (withFile) {
        writeParameters(m_pg.server(), database, user, filePassword);
    } else {
        init.setServername(m_pg.server());
        init.setDatabaseName(database);
        init.setUserName(user);
        init.setPassword(QString::fromLatin1(kvtest::PrivatePostgres::kPassword));
    }
    MessageRecorder recorder;
    const Connect_State state = init.sysConnect();
    // Whatever happens, sysConnect shows no message box.
    QVERIFY(recorder.messages.isEmpty());  // reported in the result only
    QCOMPARE(state.IsSucessful, connects);
    if (errString == QLatin1String("*"))
        QVERIFY2(state.ErrString.contains(QLatin1String("authentication failed")), qPrintable(state.ErrString));
    else
        QCOMPARE(state.ErrString, errString);
    if (connects) {
        // On success the connection string is exactly what SqlServerConnectionString builds from
        // the same four values, with the driver chosen in init() at its head.
        QCOMPARE(state.Connection_Sql,
                 vl::SqlServerConnectionString(QString::fromLatin1(kvtest::PrivatePostgres::kPassword), user, database,
                                               m_pg.server()));
        QVERIFY(state.Connection_Sql.startsWith(QLatin1String("DRIVER={PostgreSQL Unicode};")));
    }
    // The file's values land in the properties; the tested connection is closed again.
    QCOMPARE(init.Servername(), m_pg.server());
    QCOMPARE(init.UserName(), user);
    // The connection sysConnect opens for its test must be removed again, whatever the outcome.
    for (const QString &name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("vlsyscom-sysconnect")), qPrintable(name));
}

void TestConnectionManager::sysConnectClosedFreeTdsPort()
{
    vl::setSqlServerOdbcDriver(QString());  // the default: FreeTDS
    QCOMPARE(vl::SqlServerOdbcDriver(), QStringLiteral("FreeTDS"));
    // A free loopback port has nothing listening, so the FreeTDS connection fails without any
    // outside server.
    const int port = kvtest::freeLoopbackPort();
    writeParameters(QStringLiteral("127.0.0.1,%1").arg(port), QStringLiteral("shop"), QStringLiteral("sa"),
                    QStringLiteral("pw"));
    Cls_init init;
    const Connect_State state = init.sysConnect();
    // A failed attempt leaves Connection_Sql empty and names the driver in ErrString.
    QVERIFY(!state.IsSucessful);
    QVERIFY(state.Connection_Sql.isEmpty());
    QVERIFY2(state.ErrString.contains(QLatin1String("FreeTDS")), qPrintable(state.ErrString));
    QCOMPARE(vl::SqlServerConnectionString(QStringLiteral("pw"), QStringLiteral("sa"), QStringLiteral("shop"),
                                           QStringLiteral("127.0.0.1,%1").arg(port)),
             QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;DATABASE=shop;UID=sa;PWD=pw;ClientCharset=UTF-8")
                 .arg(port));
}

void TestConnectionManager::connectionPropertyCopiesSettings()
{
    Cls_init init;
    QVERIFY(!init.Connection().isValid());  // neither its own nor a shared one yet
    QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("client-own"));
    source.setDatabaseName(QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1"));
    // setConnection copies the settings into a connection of its own under another name, unopened;
    // the asserts below check the copy, not a shared handle.
    init.setConnection(source);
    QCOMPARE(init.Connection().databaseName(), source.databaseName());
    QVERIFY(init.Connection().connectionName() != source.connectionName());
    QVERIFY(!init.Connection().isOpen());
    // The local handle is dropped before removeDatabase, because Qt warns when a connection that
    // is still referenced is removed.
    source = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("client-own"));
    // Only an unopened copy remains, and sysColse reports false for it.
    QVERIFY(!init.sysColse());
}

void TestConnectionManager::dialogsNeedCurrentPath()
{
    // A path of blanks counts as no path at all.
    vl::setExeCurrentPath(QStringLiteral("  "));
    MessageRecorder recorder;
    Cls_init init;
    init.setIsReSetConnstring(true);
    // Both dialogs check the current path before opening; each shows the same message and no
    // window appears.
    init.Show_sysConnectInformation();
    init.ReSet_sysConnectInformation();
    QCOMPARE(recorder.texts(), (QStringList{QStringLiteral("YOU HAVE NOT SET THE  CURRENT PATH ON client!"),
                                            QStringLiteral("YOU HAVE NOT SET THE  CURRENT PATH ON client!")}));
    QCOMPARE(recorder.last().title, QCoreApplication::applicationName());  // the default title
    // A refused dialog leaves IsReSetConnstring as it was.
    QVERIFY(init.IsReSetConnstring());
    QVERIFY(kvtest::visibleTopLevels().isEmpty());
}

void TestConnectionManager::logReSavesAndReports_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TestConnectionManager::logReSavesAndReports()
{
    QFETCH(bool, save);
    writeParameters(QStringLiteral("old"), QStringLiteral("db"), QStringLiteral("sa"), QStringLiteral("pw"));
    Cls_init init;
    init.setIsReSetConnstring(true);
    bool checked = false;
    // The callback runs against the modal dialog that ReSet_sysConnectInformation opens, which
    // blocks until the click closes it.
    kvtest::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<vl::log_re *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库连接参数设置"));
        QCOMPARE(dialog->Cmd_sure->text(), QStringLiteral("保存设置(&S)"));
        QCOMPARE(dialog->Cmd_cancel->text(), QStringLiteral("取消设置(&C)"));
        QCOMPARE(dialog->Txt_sn->toolTip(), QStringLiteral("配有SQL SERVER 2000的计算机"));
        QCOMPARE(dialog->d_name->toolTip(), QStringLiteral("sql server 中的用户,默认用户为sa"));
        QCOMPARE(dialog->s_name->toolTip(),
                 QStringLiteral("SQL SERVER 中的数据库。如果输入与程序不相吻合的数据库，程序将出现严重错误！"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("用户 ID："));
        // Loaded from the file.
        QCOMPARE(dialog->Txt_sn->text(), QStringLiteral("old"));
        QCOMPARE(dialog->p_word->text(), QStringLiteral("pw"));
        dialog->Txt_sn->setText(QStringLiteral("  new-host  "));
        dialog->p_word->setText(QStringLiteral("pw2"));
        checked = true;
        (save ? dialog->Cmd_sure : dialog->Cmd_cancel)->click();
    });
    init.ReSet_sysConnectInformation();
    QVERIFY(checked);
    // Saving keeps IsReSetConnstring set; cancelling clears it.
    QCOMPARE(init.IsReSetConnstring(), save);
    QString s, d, u, p;
    QVERIFY(vl::ReadConnConfig(s, d, u, p));
    // The blanks around "new-host" are trimmed before saving; on cancel the file still holds the
    // old values.
    QCOMPARE(s, save ? QStringLiteral("new-host") : QStringLiteral("old"));
    QCOMPARE(p, save ? QStringLiteral("pw2") : QStringLiteral("pw"));
}

void TestConnectionManager::logDialogSaves()
{
    MessageRecorder recorder;
    Cls_init init;
    bool checked = false;
    // Show_sysConnectInformation opens the other dialog, which starts empty when there is no
    // parameter file.
    kvtest::onNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<vl::log *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库连接参数配置"));
        QCOMPARE(dialog->Cmd_sure->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(dialog->Cmd_cancel->text(), QStringLiteral("取消(&C)"));
        QVERIFY(dialog->Txt_sn->text().isEmpty());  // no file yet
        dialog->Txt_sn->setText(QStringLiteral("h"));
        dialog->s_name->setText(QStringLiteral("d"));
        dialog->d_name->setText(QStringLiteral("u"));
        // A password the file cannot hold: the writer says so and the dialog stays open.
        dialog->p_word->setText(QStringLiteral("密"));
        // The refused write keeps the dialog open with its title unchanged, so the user can
        // correct the password.
        dialog->Cmd_sure->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库连接参数配置"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("溢出")});
        dialog->p_word->setText(QStringLiteral("p"));
        dialog->Cmd_sure->click();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("正在连接数据库。。。。。。"));
        checked = true;
    });
    init.Show_sysConnectInformation();
    QVERIFY(checked);
    QVERIFY(kvtest::visibleTopLevels().isEmpty());
    QString s, d, u, p;
    QVERIFY(vl::ReadConnConfig(s, d, u, p));
    QCOMPARE((QStringList{s, d, u, p}), (QStringList{"h", "d", "u", "p"}));
}

void TestConnectionManager::shortFileLeavesDialogEmpty()
{
    QVERIFY(QDir(m_client->path()).mkpath(QStringLiteral("data")));
    QFile f(vl::ConnConfigPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1, '\0') + QByteArray("\xeb\xf4", 2));  // "sa|" … too few fields
    f.close();
    MessageRecorder recorder;
    // The dialog reads the file while it is being built; the short file gives one message and
    // leaves the boxes blank rather than partly filled.
    vl::log_re dialog;
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY(dialog.Txt_sn->text().isEmpty());
    QVERIFY(dialog.s_name->text().isEmpty());
    QVERIFY(dialog.p_word->text().isEmpty());
}

void TestConnectionManager::boxesRefuseApostropheAndTabOnEnter()
{
    MessageRecorder recorder;
    vl::log dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.s_name->setFocus();
    // The apostrophe is dropped as it is typed, with a warning, while the other characters are
    // kept.
    QTest::keyClicks(dialog.s_name, QStringLiteral("ab'c"));
    QCOMPARE(dialog.s_name->text(), QStringLiteral("abc"));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("'---非法字符 ！")});
    QCOMPARE(recorder.last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(recorder.last().title, QStringLiteral("警告！"));

    // Return in a box moves the focus to the next box instead of accepting the dialog.
    QTest::keyClick(dialog.s_name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dialog.d_name);
    QVERIFY(dialog.isVisible());

    // The caret goes to the end of a box's text when it gets the focus.
    dialog.Txt_sn->setText(QStringLiteral("server"));
    dialog.p_word->setFocus();
    // Shift+Backtab from the password box goes back to the user box.
    QTest::keyClick(dialog.p_word, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), dialog.d_name);
    dialog.Txt_sn->setFocus(Qt::TabFocusReason);
    // The caret sits after "server", 6 characters, with nothing selected.
    QCOMPARE(dialog.Txt_sn->cursorPosition(), 6);
    QVERIFY(!dialog.Txt_sn->hasSelectedText());
}

QTEST_MAIN(TestConnectionManager)
#include "tst_connection_manager.moc"
