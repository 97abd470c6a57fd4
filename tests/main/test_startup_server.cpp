// Start-up and the account-set selection on a server account set (postgresql://...), through the
// real windows: the login opens on it, a server that does not answer or holds no account set is
// reported with the server's own words, and a password the server wants is asked for and kept in
// memory only. Runs as a server variant only (support/TestEngine.h).
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/main/Startup.h"
#include "app/maintenance/ServerPassword.h"
#include "app/maintenance/ZT_select.h"
#include "support/PrivatePostgres.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString step4Message()
{
    return QStringLiteral("默认帐套设置失败！！可能原因如下：") + kCrLf + kCrLf + QStringLiteral("1.该数据库不是本系统所使用的数据库")
        + kCrLf + QStringLiteral("2.该数据库版本太低") + kCrLf + kCrLf + QStringLiteral("请您检查！");
}

// The URI of `uri` with `part` changed.
QString withPort(const QString &uri, int port)
{
    QUrl url(uri);
    url.setPort(port);
    return url.toString();
}
QString withHost(const QString &uri, const QString &host)
{
    QUrl url(uri);
    url.setHost(host);
    return url.toString();
}

}  // namespace

class TestStartupServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;
    QString m_uri;                // a server account set
    QStringList m_promptedFor;    // the URIs the password prompt was shown for
    std::optional<QString> m_answer;  // what the prompt answers (nothing: cancelled)

    void writeDfile(const QString &value)
    {
        QVERIFY(Comm_oper().WriteIni(kv::DefaultIniPath(), QStringLiteral("Norwent"), QStringLiteral("Dfile"), value));
    }

    // Confirms `path` in the selection dialog and returns the messages shown.
    QStringList select(const QString &path, bool *accepted = nullptr)
    {
        kvtest::MessageRecorder messages;
        ZT_select dialog;
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(path);
        dialog.findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
        if (accepted)
            *accepted = dialog.result() == QDialog::Accepted;
        return messages.texts();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!kvtest::OnServer())
            QSKIP("runs as the server variant only");
        QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom"));
    }

    void init()
    {
        m_folders = std::make_unique<kvtest::TempFolders>();
        m_uri = kvtest::NewServerDatabase();
        QString err;
        QVERIFY2(kv::CreateServerAccountSet(m_uri, kv::AccountSetContent::Delivered, err), qPrintable(err));
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun"),
                                     QStringLiteral("0")));
        m_promptedFor.clear();
        m_answer.reset();
        kv::setServerPasswordPrompt([this](const QString &uri) {
            m_promptedFor << uri;
            return m_answer;
        });
    }

    void cleanup()
    {
        kvtest::closeAllWindows();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        kv::setServerPasswordPrompt({});
        kvtest::DropServerDatabase(m_uri);
        m_folders.reset();
        kvtest::checkTestEnd();
    }

    // Dfile holding a URI: start-up tests the server and opens the login on it.
    void loginOpensOnTheServer()
    {
        writeDfile(QStringLiteral(" ") + m_uri);
        kvtest::MessageRecorder messages;
        kv::Main();
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        QCOMPARE(kv::DataPath, m_uri);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(m_promptedFor.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A server that does not answer, does not know the database, or holds no account set in it:
    // what is wrong in Chinese and the server's own words in the start-up message, then the
    // selection; nothing is written on the server.
    void badServerLeadsToSelection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed port") << "port";
        QTest::newRow("no such database") << "database";
        QTest::newRow("database without account set") << "empty";
    }
    void badServerLeadsToSelection()
    {
        QFETCH(QString, kind);
        QString dfile;
        QString reason;
        const QString server = QStringLiteral("127.0.0.1:%1").arg(QUrl(m_uri).port());
        if (kind == QLatin1String("port")) {
            const int port = kvtest::freeLoopbackPort();
            dfile = withPort(m_uri, port);
            reason = QStringLiteral("无法连接服务器 127.0.0.1:%1（服务器没有启动、地址或端口有误，或网络不通）。\n服务器的回答：").arg(port);
        } else if (kind == QLatin1String("database")) {
            dfile = kvtest::ServerDatabaseUri(QStringLiteral("kv_no_such_database"));
            reason = QStringLiteral("服务器 %1 上没有数据库“kv_no_such_database”，或用户“kvtest”无权连接它。\n服务器的回答：").arg(server);
        } else {
            dfile = kvtest::NewServerDatabase();
            reason = QStringLiteral("服务器数据库“%1”中没有帐套（没有表 ACustomOperation）。").arg(dfile);
        }
        writeDfile(dfile);
        kvtest::MessageRecorder messages;
        bool selectionShown = false;
        kvtest::onNextModal([&](QWidget *dialog) {
            selectionShown = dialog->objectName() == QLatin1String("ZT_select");
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click();
        });
        kv::Main();
        QVERIFY(selectionShown);
        const QString step8 = messages.messages.last().text;
        QVERIFY2(step8.startsWith(QStringLiteral("默认帐套设置错误！！ 错误信息：") + kCrLf + kCrLf + reason), qPrintable(step8));
        QVERIFY(step8.endsWith(kCrLf + kCrLf + kCrLf + QStringLiteral("请您重新设置帐套路径")));
        if (kind == QLatin1String("empty")) {
            // It opened: no "数据库连接失败!" first, and the database is as empty as it was.
            QCOMPARE(messages.messages.size(), 1);
            vl::DbConnection cn(dfile, QString());
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from pg_class where relnamespace=current_schema()::regnamespace"))
                         .toInt(),
                     0);
        } else {
            QCOMPARE(messages.messages.size(), 2);
            QCOMPARE(messages.messages[0].text, QStringLiteral("数据库连接失败!"));
        }
        QVERIFY(m_promptedFor.isEmpty());  // nobody asked for a password here
        QVERIFY(!kv::AnyWindowVisible());
        if (kind == QLatin1String("empty"))
            kvtest::DropServerDatabase(dfile);
    }

    // A server that wants a password .pgpass does not give: asked for at start-up, kept in
    // memory (a second test finds it there), never written into the setting.
    void passwordAskedAtStartUp()
    {
        const QString uri = withHost(m_uri, QStringLiteral("localhost"));  // .pgpass names 127.0.0.1
        if (!vl::ServerWantsPassword(uri))
            QSKIP("localhost is served without a password here");
        writeDfile(uri);
        m_answer = QStringLiteral("mistyped");
        kvtest::MessageRecorder messages;
        kvtest::onNextModal([](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click(); });
        kv::Main();
        // Three tries, then the usual refusal.
        QCOMPARE(m_promptedFor, QStringList(3, uri));
        QCOMPARE(messages.texts().value(0), QStringLiteral("数据库连接失败!"));
        QVERIFY(!kvtest::visibleWindow(QStringLiteral("frmLog")));

        m_promptedFor.clear();
        m_answer = QString::fromLatin1(kvtest::PrivatePostgres::kPassword);
        kv::Main();
        QCOMPARE(m_promptedFor, QStringList{uri});
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        kvtest::closeAllWindows();
        // Known now for the rest of the run: no second question.
        m_promptedFor.clear();
        QVERIFY(kv::CheckConnection(uri).Ok);
        QVERIFY(m_promptedFor.isEmpty());
        QFile ini(kv::DefaultIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains(kvtest::PrivatePostgres::kPassword));
        vl::RememberServerPassword(uri, QString());
    }

    // The selection takes a URI, refuses what is not an account set with the server's words, and
    // never stores a password.
    void selection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("account set") << "ok";
        QTest::newRow("database without account set") << "empty";
        QTest::newRow("closed port") << "port";
        QTest::newRow("password written in the URI") << "password";
    }
    void selection()
    {
        QFETCH(QString, kind);
        bool accepted = false;
        if (kind == QLatin1String("ok")) {
            QCOMPARE(select(m_uri + QStringLiteral("  "), &accepted), QStringList{QStringLiteral("默认帐套设置完毕！")});
            QVERIFY(accepted);
            QCOMPARE(Comm_oper().GetINI(kv::DefaultIniPath(), "Norwent", "Dfile"), m_uri);
            return;
        }
        QString uri;
        QStringList expected;
        if (kind == QLatin1String("empty")) {
            uri = kvtest::NewServerDatabase();
            expected = QStringList{step4Message() + kCrLf + kCrLf
                                   + QStringLiteral("服务器数据库“%1”中没有帐套（没有表 ACustomOperation）。").arg(uri)};
        } else if (kind == QLatin1String("port")) {
            uri = withPort(m_uri, kvtest::freeLoopbackPort());
        } else {
            QUrl url(m_uri);
            url.setPassword(QStringLiteral("secret"));
            uri = url.toString();
            expected = QStringList{QStringLiteral("服务器帐套地址中不能包含密码。请把密码写入 ~/.pgpass，或在启动时输入。")};
        }
        const QStringList texts = select(uri, &accepted);
        if (kind == QLatin1String("port")) {
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts[0], QStringLiteral("数据库连接失败!"));
            QVERIFY2(texts[1].startsWith(step4Message() + kCrLf + kCrLf
                                         + QStringLiteral("无法连接服务器 127.0.0.1:%1（服务器没有启动、地址或端口有误，或网络不通）。"
                                                          "\n服务器的回答：")
                                               .arg(QUrl(uri).port())),
                     qPrintable(texts[1]));
        } else {
            QCOMPARE(texts, expected);
        }
        QVERIFY(!accepted);
        QVERIFY(!QFileInfo(kv::DefaultIniPath()).isFile());
        if (kind == QLatin1String("empty"))
            kvtest::DropServerDatabase(uri);
    }
};

QTEST_MAIN(TestStartupServer)
#include "test_startup_server.moc"
