// Start-up, the default account set and the login, through the real windows.
#include "app/controls/ImgOneLabel.h"
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/main/Startup.h"
#include "app/main/MDIForm1.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/ZT_select.h"
#include "support/TestSupport.h"
#include "support/TypedPaths.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// The start-up and selection messages break their lines with CR LF, so every expected text below
// is built with this constant and not with "\n".
const QString kCrLf = QStringLiteral("\r\n");

// Expected text of the selection's refusal when a file is reached but not accepted as an account
// set: a heading, two numbered reasons and a closing request, with doubled CR LF making the blank
// lines. The text, otherkey and foreign rows expect it.
QString step4Message()
{
    return QStringLiteral("默认帐套设置失败！！可能原因如下：") + kCrLf + kCrLf + QStringLiteral("1.该数据库不是本系统所使用的数据库")
        + kCrLf + QStringLiteral("2.该数据库版本太低") + kCrLf + kCrLf + QStringLiteral("请您检查！");
}

// Presses the left button with no modifiers at the centre of the widget's own rectangle, so the
// click lands inside it whatever its size.
void clickImage(ImgOneLabel *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

}  // namespace

// Each test gets new temporary folders and a newly created delivered account set in init(), then
// drives kv::Main() or a ZT_select dialog. cleanup() closes every window and checks that none is
// left visible before the folders go.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;
    // Full path of the delivered account set, created afresh before each test, so a test that
    // changes it (the password rows update user1) does not affect the next one.
    QString m_delivered;

    // Sets Norwent/Dfile in the default INI, the entry start-up reads to find the account set. A
    // failed write fails the test.
    void writeDfile(const QString &value)
    {
        QVERIFY(Comm_oper().WriteIni(kv::DefaultIniPath(), QStringLiteral("Norwent"), QStringLiteral("Dfile"), value));
    }

    // Writes raw bytes to a file under the temporary folders and returns its full path. The tests
    // use it to make files that carry the account-set extension but hold plain text.
    QString makeFile(const QString &relative, const QByteArray &content)
    {
        QFile f(m_folders->path(relative));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }

private Q_SLOTS:
    // Message boxes are expected to carry this name as their title, so it is set once before any
    // test runs.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    // The order matters: the folders exist first, then the account set is created, and the
    // reminder setting is written before any test calls kv::Main().
    void init()
    {
        m_folders = std::make_unique<kvtest::TempFolders>();
        m_delivered = kv::DeliveredAccountSet();
        QString err;
        // If creation fails, the driver's error text becomes the failure message.
        QVERIFY2(kv::CreateAccountSetFile(m_delivered, kv::AccountSetContent::Delivered, err), qPrintable(err));
        // A login opens the main window; today's reminders must not open over it modally.
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun"),
                                     QStringLiteral("0")));
    }

    // Windows are closed before the folders are released, so no window still holds a file in them
    // when they are deleted.
    void cleanup()
    {
        kvtest::closeAllWindows();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        m_folders.reset();
        kvtest::checkTestEnd();
    }

    // With no INI at all, start-up only asks for an account set. The dialog comes prefilled with
    // the delivered path, and the splash is not showing. Leaving the dialog ends start-up with no
    // window, no INI written and no message.
    void noIniShowsSelectionOnly()
    {
        kvtest::MessageRecorder messages;
        QString prefilled;
        // The handler runs when kv::Main() opens its modal dialog, and it must close that dialog
        // or kv::Main() would not return.
        kvtest::onNextModal([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("ZT_select"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("设置默认帐套"));
            prefilled = dialog->findChild<QLineEdit *>(QStringLiteral("Txt_path"))->text();
            QVERIFY(!kvtest::visibleWindow(QStringLiteral("FrmFresh")));
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click();
        });
        kv::Main();
        QCOMPARE(prefilled, m_delivered);
        QVERIFY(!kv::AnyWindowVisible());
        QVERIFY(!QFile::exists(kv::DefaultIniPath()));
        QVERIFY(messages.messages.isEmpty());
    }

    // Confirming the prefilled path, with trailing blanks added, writes the INI and goes on to the
    // login. Exactly one information message is shown, and no busy cursor is left behind.
    void confirmingSelectionWritesIniAndRestarts()
    {
        kvtest::MessageRecorder messages;
        kvtest::onNextModal([&](QWidget *dialog) {
            // A blank typed after the path does not make the account set unusable.
            auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("Txt_path"));
            path->setText(path->text() + QStringLiteral("  "));
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
            if (dialog->isVisible())  // refused: leave, the messages below tell why
                dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click();
        });
        kv::Main();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("默认帐套设置完毕！")});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, QStringLiteral("vorlandCustom"));
        // The section and key are written as Norwent/Dfile but read here in other letter cases, so
        // the INI lookup ignores case. The stored value has the blanks trimmed.
        QCOMPARE(Comm_oper().GetINI(kv::DefaultIniPath(), "norwent", "DFILE"), m_delivered);
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        // The login destroys the splash: no hidden window is left for a screen reader to list.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("FrmFresh"));
        QCOMPARE(kv::DataPath, m_delivered);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Each row gives Dfile a value that cannot be opened as an account set.
    void badAccountSetLeadsToSelection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("text renamed to .dll") << "text";
        QTest::newRow("keyed with another password") << "otherkey";
        QTest::newRow("empty Dfile") << "empty";
        QTest::newRow("not ending in dll loses a character") << "nodll";
    }

    // Whatever Dfile holds, start-up shows two messages, the connection failure and then the
    // settings error with the driver's text, and then opens the selection.
    void badAccountSetLeadsToSelection()
    {
        QFETCH(QString, kind);
        QString dfile;
        if (kind == QLatin1String("missing"))
            dfile = m_folders->path("gone.dll");
        else if (kind == QLatin1String("text"))
            dfile = makeFile("notes.dll", "plain words");
        else if (kind == QLatin1String("otherkey")) {
            // A database file is created under a password other than the application's, with the
            // table an account set has, so only the key is wrong.
            dfile = m_folders->path("other.dll");
            vl::DbConnection cn(dfile, QStringLiteral("another"), QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec("create table ACustomOperation(id integer)").isActive());
        } else if (kind == QLatin1String("nodll"))
            dfile = m_delivered.chopped(1) + QStringLiteral("l.bak");
        // For the "empty" row dfile is still an empty string, so an empty Dfile is written.
        writeDfile(dfile);

        kvtest::MessageRecorder messages;
        bool selectionShown = false;
        kvtest::onNextModal([&](QWidget *dialog) {
            selectionShown = dialog->objectName() == QLatin1String("ZT_select");
            QVERIFY(!kvtest::visibleWindow(QStringLiteral("FrmFresh")));
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click();
        });
        kv::Main();
        QVERIFY(selectionShown);
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages[0].text, QStringLiteral("数据库连接失败!"));
        const QString step8 = messages.messages[1].text;
        QVERIFY(step8.startsWith(QStringLiteral("默认帐套设置错误！！ 错误信息：") + kCrLf + kCrLf));
        QVERIFY(step8.endsWith(kCrLf + kCrLf + kCrLf + QStringLiteral("请您重新设置帐套路径")));
        // The fixed start is 20 characters (16 plus two CR LF) and the fixed end is 16 (three CR
        // LF plus 10), 36 in all. A size above 40 therefore means the driver contributed at least
        // five characters.
        QVERIFY(step8.size() > 40);  // the driver's description stands in between
        QCOMPARE(messages.messages[1].icon, vl::MsgIcon::Information);
        QCOMPARE(messages.messages[1].title, QStringLiteral("vorlandCustom"));
        QVERIFY(!kv::AnyWindowVisible());
        QVERIFY(!QApplication::overrideCursor());
        // Trying to open a missing account set must not create the file.
        if (kind == QLatin1String("missing"))
            QVERIFY(!QFile::exists(dfile));
    }

    void unreadableIniEndsStartup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "device";
        QTest::newRow("64 MB file") << "huge";
    }

    // Whatever stands in the INI's place, start-up answers at once (no hang on a FIFO, no read
    // of a device or a huge file into memory) with the reason and the settings error.
    void unreadableIniEndsStartup()
    {
        // Each row puts at the INI's place something that is not a small regular file.
        QFETCH(QString, kind);
        const QString ini = kv::DefaultIniPath();
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(ini));
        } else if (kind == QLatin1String("fifo")) {
            // A FIFO with no writer blocks a plain blocking open for reading, so a start-up that
            // simply opened it would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // A symbolic link to /dev/zero yields bytes without end, so a read to the end would
            // never finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else {
            // A valid Dfile is written first, and the file is then grown to 64 × 1024 × 1024 =
            // 67,108,864 bytes. The readable setting stands at its start, but the file size alone
            // must stop start-up.
            writeDfile(m_delivered);
            QFile f(ini);
            QVERIFY(f.resize(64 * 1024 * 1024));  // sparse: costs no disk space
        }
        kvtest::MessageRecorder messages;
        kv::Main();
        QCOMPARE(messages.messages.size(), 2);
        QCOMPARE(messages.messages[0].icon, vl::MsgIcon::Exclamation);
        // For a folder only the icon is checked; the text is not required to start with the
        // cannot-read reason.
        if (kind != QLatin1String("folder"))
            QVERIFY2(messages.messages[0].text.startsWith(QStringLiteral("设置文件“%1”无法读取：").arg(ini)),
                     qPrintable(messages.messages[0].text));
        QCOMPARE(messages.messages[1].text, QStringLiteral("默认帐套设置错误！"));
        QVERIFY(!kv::AnyWindowVisible());
    }

    // A temporary copy that a killed restore left beside the account set goes at start-up; a file
    // of another name stays.
    void staleCopyBesideTheAccountSetGoesAtStartup()
    {
        // Both leftovers are backdated one hour, so they count as old. Only the name decides which
        // one goes: the ".kvcopy-" file is removed and the "vlcustom.dll." file, though it also
        // ends in .tmp, stays.
        writeDfile(m_delivered);
        const QString folder = QFileInfo(m_delivered).absolutePath();
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString name : {QStringLiteral(".kvcopy-Q1w2E3.tmp"), QStringLiteral("vlcustom.dll.Q1w2E3.tmp")}) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file gets 1000 bytes, so none of them is empty when start-up looks at it.
            QVERIFY(f.write(QByteArray(1000, 'c')) == 1000 && f.flush());
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        kvtest::MessageRecorder messages;
        kv::Main();
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.kvcopy-Q1w2E3.tmp")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/vlcustom.dll.Q1w2E3.tmp")));
    }

    void staleCopiesGoFromEveryCopyFolder_data()
    {
        QTest::addColumn<QString>("folder");  // where the left-over copy lies
        QTest::newRow("account set's folder") << QStringLiteral("帐套");
        QTest::newRow("program folder") << QStringLiteral("prog");
        QTest::newRow("folder of an earlier backup") << QStringLiteral("备份");
    }

    // Start-up removes the temporary copies (and their journals) a killed copy left in any folder
    // the program copies into: beside the account set, the program folder (automatic backups),
    // the folders backups were written to. Files that only look like them stay, and so does a
    // copy that is still being written (changed a moment ago).
    void staleCopiesGoFromEveryCopyFolder()
    {
        QFETCH(QString, folder);
        // Both folders are made for every row, so the account set and the backup have their places
        // whichever folder the row puts the leftovers in.
        for (const char *name : {"帐套", "备份"})
            QVERIFY(QDir().mkpath(m_folders->path(QString::fromUtf8(name))));
        const QString accountSet = m_folders->path(QStringLiteral("帐套/我的帐本.dll"));
        QVERIFY(QFile::copy(m_delivered, accountSet));
        writeDfile(accountSet);
        // A backup made earlier: its folder is remembered from then on.
        QString err;
        QVERIFY2(kv::AccountSetFiles::backup(accountSet, m_folders->path(QStringLiteral("备份/帐本.dll")), err), qPrintable(err));

        const QString at = m_folders->path(folder) + QLatin1Char('/');
        // Files that go: the exact ".kvcopy-" plus six characters plus ".tmp" form, its
        // "-journal", and a journal whose main file does not exist. Files that stay vary the form:
        // an added ".bak", no leading dot, four characters instead of six, a prefix before the
        // dot, and upper-case "TMP".
        const QStringList stale{QStringLiteral(".kvcopy-Q1w2E3.tmp"), QStringLiteral(".kvcopy-Q1w2E3.tmp-journal"),
                                QStringLiteral(".kvcopy-Zz9Yy8.tmp-journal")};
        const QStringList kept{QStringLiteral(".kvcopy-Q1w2E3.tmp.bak"), QStringLiteral("kvcopy-Q1w2E3.tmp"),
                               QStringLiteral(".kvcopy-Q1w2.tmp"), QStringLiteral("我的.kvcopy-Q1w2E3.tmp"),
                               QStringLiteral(".kvcopy-Q1w2E3.TMP")};
        // This file keeps its fresh modification time, standing for a copy that is still being
        // written, so it must survive.
        const QString young = QStringLiteral(".kvcopy-Young1.tmp");
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &name : stale + kept + QStringList{young}) {
            QFile f(at + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(1000, 'c')) == 1000 && f.flush());
            if (name != young)
                QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }

        kvtest::MessageRecorder messages;
        kv::Main();
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        for (const QString &name : stale)
            QVERIFY2(!QFileInfo::exists(at + name), qPrintable(name));
        for (const QString &name : kept + QStringList{young})
            QVERIFY2(QFileInfo::exists(at + name), qPrintable(name));
        // The account set and the earlier backup lie in the folders that were swept and must not
        // be touched.
        QVERIFY(QFileInfo::exists(accountSet));
        QVERIFY(QFileInfo::exists(m_folders->path(QStringLiteral("备份/帐本.dll"))));
    }

    // A space and Chinese characters in the folder and an upper-case extension still open without
    // any message. DataPath keeps the path exactly as written, case included.
    void chinesePathAndUpperCaseExtensionOpen()
    {
        QVERIFY(QDir().mkpath(m_folders->path("帐套 目录")));
        const QString path = m_folders->path("帐套 目录/我的帐本.DLL");
        QVERIFY(QFile::copy(m_delivered, path));
        writeDfile(path);
        kvtest::MessageRecorder messages;
        kv::Main();
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        QCOMPARE(kv::DataPath, path);
    }

    // The rows supply "typed", the text a user enters, and "expected", the path under the
    // temporary folders where the real account set must lie.
    void typedPathsAreTakenFromTheProgramFolder_data() { kvtest::addTypedPathRows(QStringLiteral("我的帐本.dll")); }

    // Started from another folder that holds an account set of its own at the same relative
    // place: the selection stores the full path of the program folder's account set, and
    // start-up opens that one also from a relative Dfile.
    void typedPathsAreTakenFromTheProgramFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        kvtest::StartedElsewhere elsewhere(*m_folders);
        const QString accountSet = m_folders->path(expected);
        QVERIFY(QDir().mkpath(QFileInfo(accountSet).absolutePath()));
        QVERIFY(QFile::copy(m_delivered, accountSet));
        // A copy of the delivered account set at the typed place in the other folder opens just as
        // well. Only the stored and opened paths show which file was taken.
        QVERIFY(elsewhere.plantDecoy(typed, m_delivered));
        typed = elsewhere.expand(typed);

        kvtest::MessageRecorder messages;
        {
            // The dialog lives in its own scope, so it is destroyed before kv::Main() runs.
            ZT_select dialog;
            dialog.show();
            dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(typed);
            dialog.findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("默认帐套设置完毕！")});
        // The INI receives the resolved full path, not the text as typed.
        QCOMPARE(Comm_oper().GetINI(kv::DefaultIniPath(), "Norwent", "Dfile"), accountSet);

        // The typed text then replaces that path in Dfile.
        writeDfile(typed);  // as a user may write it by hand
        kv::Main();
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        // DefaultPath keeps Dfile as written, while DataPath holds the file actually opened.
        QCOMPARE(kv::DefaultPath, typed);
        QCOMPARE(kv::DataPath, accountSet);
        // Start-up adds no message of its own to the one from the selection.
        QCOMPARE(messages.messages.size(), 1);
    }

    // The login window checked here is the one start-up opens on the delivered account set.
    void loginPaths()
    {
        writeDfile(m_delivered);
        kvtest::MessageRecorder messages;
        kv::Main();
        auto *login = kvtest::visibleWindow(QStringLiteral("frmLog"));
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QStringLiteral("『 Kelvanto』--用户登录 "));
        auto *hint = login->findChild<QLabel *>(QStringLiteral("lblPassword"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("初始密码：") + kv::kInitialPassword);
        auto *text = login->findChild<QLineEdit *>(QStringLiteral("Text1"));
        QCOMPARE(text->echoMode(), QLineEdit::Password);
        text->setText(QStringLiteral("abc"));
        // Each character is masked in password mode: three characters give "***".
        QCOMPARE(text->displayText(), QStringLiteral("***"));
        text->clear();

        // Wrong passwords: as many tries as the user likes, the text is kept, selected, so the
        // next one typed replaces it.
        for (int i = 0; i < 3; ++i) {
            text->setText(QStringLiteral("wrong%1").arg(i));
            clickImage(login->findChild<ImgOneLabel *>(QStringLiteral("mycmdSure")));
        }
        QCOMPARE(messages.texts(), QStringList(3, QStringLiteral("密码错误 ！")));
        QCOMPARE(messages.last().icon, vl::MsgIcon::None);
        QCOMPARE(messages.last().title, QStringLiteral("vorlandCustom"));
        QCOMPARE(text->text(), QStringLiteral("wrong2"));
        // The single typed "x" replaces all of "wrong2", which shows the rejected text was left
        // selected.
        QTest::keyClicks(text, QStringLiteral("x"));
        QCOMPARE(text->text(), QStringLiteral("x"));
        QVERIFY(kvtest::visibleWindow(QStringLiteral("frmLog")));
        // Failed tries do not create the folder that marks a completed login.
        QVERIFY(!QDir(kv::LoginMarkerFolder()).exists());

        // Enter in the box logs in.
        text->setText(kv::kInitialPassword);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(MDIForm1::instance());
        QVERIFY(MDIForm1::instance()->isVisible());
        QCOMPARE(MDIForm1::instance()->windowTitle(), QStringLiteral("Kelvanto"));
        // The login window goes away only after events are processed, so the check retries until
        // it does.
        QTRY_VERIFY(!kvtest::visibleWindow(QStringLiteral("frmLog")));
        QVERIFY(QDir(kv::LoginMarkerFolder()).exists());
        // A successful login adds no message to the three refusals.
        QCOMPARE(messages.messages.size(), 3);
    }

    // With the login marker folder already there, the initial-password hint stays hidden. Cancel
    // closes every window without creating the main window.
    void hintHiddenAfterFirstLoginAndCancelEnds()
    {
        QVERIFY(QDir().mkpath(kv::LoginMarkerFolder()));
        writeDfile(m_delivered);
        kv::Main();
        auto *login = kvtest::visibleWindow(QStringLiteral("frmLog"));
        QVERIFY(login);
        QVERIFY(!login->findChild<QLabel *>(QStringLiteral("lblPassword"))->isVisible());
        clickImage(login->findChild<ImgOneLabel *>(QStringLiteral("myCmdCancel")));
        QTRY_VERIFY(!kv::AnyWindowVisible());
        QVERIFY(!MDIForm1::instance());
    }

    void passwordWithApostropheAndEmptyPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("apostrophe") << "O'Neil's 100%";
        QTest::newRow("empty") << "";
    }

    void passwordWithApostropheAndEmptyPassword()
    {
        QFETCH(QString, stored);
        {
            vl::DbConnection cn(m_delivered, kv::DbPassword);
            // The password is bound as a parameter, so the apostrophe and the percent sign go into
            // user1 unchanged.
            QVERIFY(cn.exec("update user1 set pwd=?", {stored}).isActive());
        }
        writeDfile(m_delivered);
        kvtest::MessageRecorder messages;
        kv::Main();
        auto *login = kvtest::visibleWindow(QStringLiteral("frmLog"));
        auto *text = login->findChild<QLineEdit *>(QStringLiteral("Text1"));
        text->setFocus();
        // For the empty row keyClicks types nothing, so confirming an empty box must log in.
        QTest::keyClicks(text, stored);
        QCOMPARE(text->text(), stored);
        clickImage(login->findChild<ImgOneLabel *>(QStringLiteral("mycmdSure")));
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(MDIForm1::instance());
    }

    void selectionRefusesWhatIsNotAnAccountSet_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty path") << "empty" << QStringList{QStringLiteral("请您选择帐套！")};
        QTest::newRow("missing") << "missing" << QStringList{QStringLiteral("该帐套不存在！！")};
        QTest::newRow("folder") << "folder" << QStringList{QStringLiteral("该帐套不存在！！")};
        QTest::newRow("text renamed") << "text" << QStringList{QStringLiteral("数据库连接失败!"), step4Message()};
        QTest::newRow("other key") << "otherkey" << QStringList{QStringLiteral("数据库连接失败!"), step4Message()};
        QTest::newRow("another program's database") << "foreign" << QStringList{step4Message()};
        // The message names the INI path, which lies in the per-test folders, so the test body
        // fills it in.
        QTest::newRow("program folder not writable") << "readonly" << QStringList();  // filled in below
    }

    void selectionRefusesWhatIsNotAnAccountSet()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        // The INI path belongs to this test's folders.
        if (kind == QLatin1String("readonly"))
            expected = QStringList{QStringLiteral("默认帐套设置失败！！无法写入配置文件：") + kCrLf + kv::DefaultIniPath()};
        QString path;
        if (kind == QLatin1String("missing"))
            path = m_folders->path("none.dll");
        else if (kind == QLatin1String("folder")) {
            path = m_folders->path("dir.dll");
            // A folder named like an account-set file is refused the same way as a missing file.
            QDir().mkpath(path);
        } else if (kind == QLatin1String("text"))
            path = makeFile("t.dll", "text");
        else if (kind == QLatin1String("otherkey") || kind == QLatin1String("foreign")) {
            path = m_folders->path("db.dll");
            // The foreign row uses the application's password but creates only an unrelated table.
            // The database opens, so only the refusal is shown, without the connection failure.
            vl::DbConnection cn(path, kind == QLatin1String("foreign") ? kv::DbPassword : QStringLiteral("x"),
                                QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec("create table other(id integer)").isActive());
        } else if (kind == QLatin1String("readonly")) {
            path = m_delivered;
            // data/ cannot take the INI: a file stands where the folder should be.
            QVERIFY(QDir(m_folders->path("prog/data")).removeRecursively());
            QFile f(m_folders->path("prog/data"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A new account set is made outside the blocked folder, so writing the INI is the only
            // step left to fail.
            path = m_folders->path("elsewhere.dll");
            QString err;
            QVERIFY(kv::CreateAccountSetFile(path, kv::AccountSetContent::Delivered, err));
        }
        kvtest::MessageRecorder messages;
        ZT_select dialog;
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(path);
        dialog.findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
        QCOMPARE(messages.texts(), expected);
        QCOMPARE(messages.last().title, QStringLiteral("vorlandCustom"));
        // Whatever happens, nothing is left as a file at the INI path.
        QVERIFY(!QFileInfo(kv::DefaultIniPath()).isFile());
        QVERIFY(dialog.isVisible());
        // 0 is QDialog::Rejected. A refusal leaves the dialog open and not accepted.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Return in the path box confirms the typed path, which is refused as missing, and no file
    // dialog is requested.
    void enterInPathBoxConfirms()
    {
        kvtest::MessageRecorder messages;
        kvtest::FileDialogScript files;
        ZT_select dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"));
        path->setText(m_folders->path("none.dll"));
        path->setFocus();
        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("该帐套不存在！！")});
        QVERIFY(files.requests.isEmpty());
    }

    // The scripted file dialog answers in order: the first click gets no answer (cancelled) and
    // keeps the old text, and the second click gets a path that replaces it. The dialog is never
    // shown.
    void selectionFileDialog()
    {
        kvtest::FileDialogScript files;
        files.answers.push_back(std::nullopt);
        files.answers.push_back(QStringLiteral("/some/where/帐本.dll"));
        ZT_select dialog;
        auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"));
        path->setText(QStringLiteral("before"));
        auto *select = dialog.findChild<QPushButton *>(QStringLiteral("Cmd_select"));
        select->click();
        QCOMPARE(path->text(), QStringLiteral("before"));
        select->click();
        QCOMPARE(path->text(), QStringLiteral("/some/where/帐本.dll"));
        QCOMPARE(files.requests[0].title, QStringLiteral("请您选择帐套"));
        QCOMPARE(files.requests[0].filter, QStringLiteral("(ACCESS文件)*.dll|*.dll"));
        QCOMPARE(files.requests[0].mode, vl::FileDialogRequest::Open);
    }
};

// QTEST_MAIN supplies main() and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
