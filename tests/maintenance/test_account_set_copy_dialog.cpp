// 复制帐套 through the real dialog and the main window's menu, with scripted message boxes and
// file dialogs: the account set in use arrives whole in a new file (and, in the server variant,
// from the server and into a server database); a target holding an account set is replaced only
// when the user says so; a refused copy leaves the target as it was and the dialog open.
#include "app/data/AccountSet.h"
#include "app/main/MDIForm1.h"
#include "app/maintenance/AccountSetCopyDialog.h"
#include "support/AccountSetContents.h"
#include "support/AccountSetFixture.h"
#include "support/PrivatePostgres.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Drives AccountSetCopyDialog by finding its widgets by object name, typing a target into Txt_path
// and clicking Cmd_sure. It then checks the recorded message boxes, the dialog's result and
// visibility, and whether kvtest::contents of the target equals that of the source.
// kvtest::AccountSetFixture supplies the account set in use. A kvtest::MessageRecorder is set up
// before each dialog so every box the dialog raises is recorded and, where an answer is set,
// answered by script. Server targets come from ServerDatabases, which drops them when the test
// leaves scope.
const QString kTitle = QStringLiteral("Vorland软件");
const QString kCrLf = QStringLiteral("\r\n");
const QString kDone = QStringLiteral("帐套复制成功！");

// The whole refusal text is compared, not a prefix: lead-in, two CR-LF pairs, the detail label,
// one more CR-LF, then the detail. Any change in the dialog's wording or line breaks must be
// mirrored here.
QString failure(const QString &detail)
{
    return QStringLiteral("帐套复制失败！目标没有改动。") + kCrLf + kCrLf + QStringLiteral(" 详细错误:") + kCrLf + detail;
}

// The target is embedded exactly as typed into Txt_path, so the tests pass the same string here
// that they put in the box.
QString replaceQuestion(const QString &target)
{
    return QStringLiteral("目标【") + target + QStringLiteral("】中已经有一个帐套。") + kCrLf + kCrLf
        + QStringLiteral("是否用当前帐套替换它？它原有的数据将全部被替换。");
}

// Looks a widget up by objectName and returns null when no child of that type and name exists. A
// renamed widget therefore makes the test crash at the call rather than fail a compare.
template <typename T>
T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

// Databases the test made on the test server, dropped at the end.
struct ServerDatabases {
    // A local in the test, so the databases are dropped even when a QVERIFY returns from the test
    // early.
    ~ServerDatabases()
    {
        for (const QString &uri : made)
            kvtest::DropServerDatabase(uri);
    }
    // The URI is recorded before it is returned, so a database that a failing test made is still
    // dropped.
    QString make()
    {
        made << kvtest::NewServerDatabase();
        return made.last();
    }
    QStringList made;
};

}  // namespace

class TestAccountSetCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set before any dialog is built, so anything keyed by the application name, such as QSettings
    // opened without explicit names, sees this value in every test.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void cleanup()
    {
        // Windows are closed before the cursor check, so a dialog whose exit path leaves an
        // override cursor set is caught here.
        kvtest::closeAllWindows();
        QVERIFY(!QApplication::overrideCursor());
        kvtest::checkTestEnd();
    }

    // The server row is only added when kvtest::OnServer() is true; without a server this test
    // runs the file row alone.
    void copiesTheAccountSetInUse_data()
    {
        QTest::addColumn<bool>("toServer");
        QTest::newRow("to a new file") << false;
        if (kvtest::OnServer())
            QTest::newRow("to a new server database") << true;
    }
    void copiesTheAccountSetInUse()
    {
        QFETCH(bool, toServer);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        // Six tagged business rows are added so the contents comparison is between sets that
        // actually hold data.
        QVERIFY(kvtest::addBusinessRows(data.path, 6, QStringLiteral("甲")));
        ServerDatabases databases;
        // A file target is a path under 副本, not yet existing, so no replace question is asked; a
        // server target is a freshly made empty database.
        const QString target = toServer ? databases.make() : data.pathOf(QStringLiteral("副本/帐套副本.dll"));
        // Only the folder is created; the copy must make the file itself.
        QVERIFY(QDir().mkpath(data.pathOf(QStringLiteral("副本"))));

        // The recorder is created before the dialog so the success box is recorded.
        kvtest::MessageRecorder messages;
        AccountSetCopyDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), kTitle + QStringLiteral("-----复制帐套"));
        QCOMPARE(child<QLabel>(&dialog, "Lbl_source")->text(), QStringLiteral("当前帐套：") + data.path);
        // The spaces around the target check that the dialog trims the path before using it.
        child<QLineEdit>(&dialog, "Txt_path")->setText(QStringLiteral(" ") + target + QStringLiteral(" "));
        child<QPushButton>(&dialog, "Cmd_sure")->click();

        QCOMPARE(messages.texts(), QStringList{kDone});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, kTitle);
        // Success both accepts and hides the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(kvtest::contents(target), kvtest::contents(data.path));
        // Only for the file target: nothing besides the copy may remain in its folder, per
        // kvtest::leftovers.
        if (!toServer)
            QCOMPARE(kvtest::leftovers(data.pathOf(QStringLiteral("副本"))), QStringList());
    }

    void aTargetHoldingAnAccountSetIsReplacedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The target is itself an account set with nine old rows, while the source has four new ones.
    // Their contents differ, so it shows whether the replacement happened.
    void aTargetHoldingAnAccountSetIsReplacedOnlyWhenConfirmed()
    {
        QFETCH(bool, confirm);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QVERIFY(kvtest::addBusinessRows(data.path, 4, QStringLiteral("新")));
        const QString target = data.pathOf(QStringLiteral("旧帐套.dll"));
        QVERIFY(kvtest::makeAccountSet(target));
        QVERIFY(kvtest::addBusinessRows(target, 9, QStringLiteral("旧")));
        const kvtest::Contents old = kvtest::contents(target);

        kvtest::MessageRecorder messages;
        // The answer is set before the click so the Yes/No question is answered by script.
        messages.answer(confirm ? vl::MsgAnswer::Yes : vl::MsgAnswer::No);
        AccountSetCopyDialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "Txt_path")->setText(target);
        child<QPushButton>(&dialog, "Cmd_sure")->click();

        // In both rows the first box is the Yes/No question with a Question icon.
        QCOMPARE(messages.messages.first().text, replaceQuestion(target));
        QCOMPARE(messages.messages.first().buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages.messages.first().icon, vl::MsgIcon::Question);
        if (confirm) {
            QCOMPARE(messages.texts(), (QStringList{replaceQuestion(target), kDone}));
            QCOMPARE(kvtest::contents(target), kvtest::contents(data.path));
            QVERIFY(!dialog.isVisible());
        } else {
            // On No, no further box appears, the target keeps its old contents and the dialog
            // stays open for another try.
            QCOMPARE(messages.texts(), QStringList{replaceQuestion(target)});
            QCOMPARE(kvtest::contents(target), old);
            QVERIFY(dialog.isVisible());
        }
    }

    void refusedCopies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty box") << "empty";
        QTest::newRow("a file that is no account set") << "foreign";
        QTest::newRow("the account set in use") << "same";
        QTest::newRow("a server that does not answer") << "closed";
    }
    void refusedCopies()
    {
        QFETCH(QString, kind);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        // notes.dll is written in every row, even rows that then aim elsewhere. The final byte
        // check proves that no refusal touched a neighbouring file.
        QString target = data.pathOf(QStringLiteral("notes.dll"));
        QVERIFY(kvtest::writeFile(target, "购物清单"));
        QString expected;
        if (kind == QLatin1String("empty")) {
            // Two spaces trim to nothing, which gives the prompt with an Information icon rather
            // than a failure text.
            target = QStringLiteral("  ");
            expected = QStringLiteral("请您输入目标帐套：帐套文件或服务器帐套地址！");
        } else if (kind == QLatin1String("foreign")) {
            expected = failure(QStringLiteral("文件“%1”已经存在，但不是帐套，不会被覆盖。").arg(target));
        } else if (kind == QLatin1String("same")) {
            target = data.path;
            expected = failure(QStringLiteral("源帐套与目标帐套是同一个帐套。"));
        } else {
            // A free loopback port has nothing listening, so connecting fails. The driver's own
            // detail follows the expected text, so only the prefix is compared further on.
            target = QStringLiteral("postgresql://kvtest@127.0.0.1:%1/kv").arg(kvtest::freeLoopbackPort());
            expected = failure(QStringLiteral("无法连接目标服务器帐套“%1”：").arg(target));
        }
        const kvtest::Contents inUse = kvtest::contents(data.path);

        kvtest::MessageRecorder messages;
        AccountSetCopyDialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "Txt_path")->setText(target);
        child<QPushButton>(&dialog, "Cmd_sure")->click();

        // Exactly one box per refusal: no question, no second error.
        QCOMPARE(messages.messages.size(), 1);
        if (kind == QLatin1String("closed"))
            QVERIFY2(messages.last().text.startsWith(expected), qPrintable(messages.last().text));
        else
            QCOMPARE(messages.last().text, expected);
        // Only the empty box is an Information prompt; every real refusal uses Exclamation.
        QCOMPARE(messages.last().icon, kind == QLatin1String("empty") ? vl::MsgIcon::Information : vl::MsgIcon::Exclamation);
        QVERIFY(dialog.isVisible());
        QCOMPARE(kvtest::fileBytes(data.pathOf(QStringLiteral("notes.dll"))), QByteArray("购物清单"));
        QCOMPARE(kvtest::contents(data.path), inUse);
    }

    void theSaveDialogFillsTheBox()
    {
        kvtest::AccountSetFixture data;
        const QString chosen = data.pathOf(QStringLiteral("选中的.dll"));
        kvtest::FileDialogScript files;
        // The script answers in order: the chosen path for the first click, then std::nullopt,
        // which acts as a cancel for the second.
        files.answers.push_back(chosen);
        files.answers.push_back(std::nullopt);
        AccountSetCopyDialog dialog;
        dialog.show();
        child<QPushButton>(&dialog, "Cmd_select")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "Txt_path")->text(), chosen);
        child<QPushButton>(&dialog, "Cmd_select")->click();  // cancelled: the box keeps its path
        QCOMPARE(child<QLineEdit>(&dialog, "Txt_path")->text(), chosen);
        // Both clicks open a file dialog, including the cancelled one; only the first request's
        // mode and title are checked.
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests[0].mode, vl::FileDialogRequest::Save);
        QCOMPARE(files.requests[0].title, QStringLiteral("请您输入目标帐套的文件名"));
    }

    // From the main window's menu, as a user reaches it.
    void fromTheMaintenanceMenu()
    {
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QVERIFY(kvtest::addBusinessRows(data.path, 3, QStringLiteral("甲")));
        const QString target = data.pathOf(QStringLiteral("从菜单复制.dll"));
        kvtest::MessageRecorder messages;
        // Held through a QPointer so the last checks can tell whether the window was deleted.
        QPointer<MDIForm1> window = new MDIForm1;
        window->show();
        // The callback runs on the next modal dialog; it checks that it is the copy dialog, fills
        // it and confirms it from inside the modal run started by the action.
        kvtest::onNextModal([&target](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("AccountSetCopy"));
            dialog->findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(target);
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
        });
        // The menu action is found by its objectName; triggering it opens the dialog the callback
        // above handles.
        window->findChild<QAction *>(QStringLiteral("copyAccountSet"))->trigger();
        QCOMPARE(messages.texts(), QStringList{kDone});
        // Success closes only the copy dialog; the main window stays alive and visible.
        QVERIFY(window && window->isVisible());  // the program goes on with the account set in use
        QCOMPARE(kvtest::contents(target), kvtest::contents(data.path));
    }
};

// QTEST_MAIN supplies main() and the application object the widgets need.
QTEST_MAIN(TestAccountSetCopy)
#include "test_account_set_copy_dialog.moc"
