// The password change: refusals, what is stored, database failures and the keyboard.
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/main/passxg.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// A fresh account set with the delivered rows and a second user row, in use for the life of
// the object.
class AccountSetFixture
{
public:
    // Builds the file in a temporary folder and points kv::DataPath at it, because the dialog
    // opens whatever that global names (accountSetCannotBeOpened relies on this). It then adds a
    // second user row. If either step fails, created ends false, and init stops the test there.
    AccountSetFixture()
    {
        path = folders.path(QStringLiteral("prog/data/test.dll"));
        QString err;
        // A failed creation is only logged with its error text; created carries the failure on to
        // init, so the constructor never throws.
        created = kv::CreateAccountSetFile(path, kv::AccountSetContent::Delivered, err);
        if (!created)
            qWarning("account set not created: %s", qPrintable(err));
        kv::DataPath = path;
        // The && skips the insert when creation already failed, so run never opens a file that was
        // not made.
        created = created && run(QStringLiteral("insert into user1(code,pwd) values('SECOND','other')"));
    }
    // Clears the global so no later test reaches this fixture's file through kv::DataPath once the
    // fixture is gone.
    ~AccountSetFixture() { kv::DataPath.clear(); }

    // Opens a new connection for each statement, so nothing stays open between the test's changes
    // and the dialog's work. It returns true when the query is active, which is how the tests
    // check that their update, delete or drop ran.
    bool run(const QString &sql)
    {
        vl::DbConnection cn(path, kv::DbPassword);
        return cn.exec(sql).isActive();
    }

    // "code=pwd" per row of user1, by code; a NULL password shows as "code=NULL".
    QStringList users() const
    {
        // A separate connection on each call reads what the dialog wrote through its own
        // connection.
        vl::DbConnection cn(path, kv::DbPassword);
        QSqlQuery q = cn.exec(QStringLiteral("select code, pwd from user1 order by code"));
        QStringList rows;
        // Ordered by code, FRXO comes before SECOND, the same order as kDelivered and the expected
        // lists below.
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=')
                        + (q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString());
        return rows;
    }

    // Declared first, so it is destroyed last, after path and created.
    kvtest::TempFolders folders;
    QString path;
    bool created = false;
};

// The user1 rows as the fixture leaves them; each refusal test compares against this to show that
// nothing was written.
const QStringList kDelivered = {QStringLiteral("FRXO=") + kv::kInitialPassword, QStringLiteral("SECOND=other")};

}  // namespace

class TestPassxg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAndLabels();
    void wrongOldPassword();
    void confirmationDiffers();
    void changesEveryRow_data();
    void changesEveryRow();
    void oldPasswordIgnoresLetterCase();
    void noAccountRow();
    void unreadableUserTable();
    void accountSetCannotBeOpened();
    void cancelChangesNothing();
    void enterMovesToNextControl();

private:
    void fill(const QString &oldText, const QString &newText, const QString &sureText);

    // init creates these in the order data, messages, dialog; cleanup releases them in reverse.
    std::unique_ptr<AccountSetFixture> data;
    std::unique_ptr<kvtest::MessageRecorder> messages;
    std::unique_ptr<passxg> dialog;
};

void TestPassxg::init()
{
    // The fixture comes first, so kv::DataPath already names the new file when the dialog is
    // built.
    data = std::make_unique<AccountSetFixture>();
    QVERIFY(data->created);
    // The recorder exists before the dialog, so every message box the dialog raises is captured.
    messages = std::make_unique<kvtest::MessageRecorder>();
    dialog = std::make_unique<passxg>();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

void TestPassxg::cleanup()
{
    // The dialog goes first while the recorder and the file still exist. The check after the
    // resets fails if any dialog or message window was left open.
    dialog.reset();
    messages.reset();
    data.reset();
    QVERIFY(kvtest::visibleTopLevels().isEmpty());
    kvtest::checkTestEnd();
}

// Sets the texts directly, without key events, so the Return handling tested in
// enterMovesToNextControl plays no part here.
void TestPassxg::fill(const QString &oldText, const QString &newText, const QString &sureText)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("oldpassword"))->setText(oldText);
    dialog->findChild<QLineEdit *>(QStringLiteral("newpassword"))->setText(newText);
    dialog->findChild<QLineEdit *>(QStringLiteral("surepassword"))->setText(sureText);
    // The focus is on the button, as after clicking it.
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->setFocus();
}

void TestPassxg::controlsAndLabels()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("用户名"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("Label2")));
    // Each label is paired with the box it names, in the same order as the captions.
    const QList<std::pair<const char *, const char *>> boxes = {
        {"Label4", "oldpassword"}, {"Label1", "newpassword"}, {"Label5", "surepassword"}};
    const QStringList captions = {QStringLiteral("旧密码："), QStringLiteral("新密码："), QStringLiteral("确认密码：")};
    for (int i = 0; i < boxes.size(); ++i) {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(boxes[i].first));
        auto *box = dialog->findChild<QLineEdit *>(QString::fromLatin1(boxes[i].second));
        QVERIFY(label && box);
        QCOMPARE(label->text(), captions[i]);
        // The buddy link lets the label's shortcut move focus into its box.
        QCOMPARE(label->buddy(), box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        box->setText(QStringLiteral("a 1"));
        // "a 1" has three characters, counting the space, so it shows as three asterisks.
        QCOMPARE(box->displayText(), QStringLiteral("***"));  // each character shows as "*"
    }
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->text(), QStringLiteral("确定"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("取消"));
}

void TestPassxg::wrongOldPassword()
{
    // "2" is not the delivered password, while the rows typed "1" in changesEveryRow are accepted.
    fill(QStringLiteral("2"), QStringLiteral("new"), QStringLiteral("new"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    // Exactly one message, so no success message follows the warning and nothing goes on to the
    // update.
    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->last().text, QStringLiteral("旧密码错误!"));
    QCOMPARE(messages->last().title, QStringLiteral("警告"));
    QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages->last().buttons, vl::MsgButtons::Ok);
    // Focus returns to the box that holds the fault.
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("oldpassword")));
    // The wrong text is selected: what is typed next replaces it.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("oldpassword")), QStringLiteral("1"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("oldpassword"))->text(), QStringLiteral("1"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(data->users(), kDelivered);
}

void TestPassxg::confirmationDiffers()
{
    // The old password is right, so only the last letter differs: "abc" against "abd".
    fill(kv::kInitialPassword, QStringLiteral("abc"), QStringLiteral("abd"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->last().text, QStringLiteral("新密码与确认密码不一致！"));
    QCOMPARE(messages->last().title, QStringLiteral("警告"));
    QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
    // This time focus goes to the confirmation box, not to the new password box.
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("surepassword")));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("surepassword")), QStringLiteral("abc"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("surepassword"))->text(), QStringLiteral("abc"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(data->users(), kDelivered);
}

void TestPassxg::changesEveryRow_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("sureText");
    QTest::addColumn<QString>("stored");
    // The old, new and confirmation texts are all trimmed before use. "  abc " and "abc   " both
    // become "abc", so they match, and the trimmed form is stored.
    QTest::newRow("surrounding blanks trimmed") << QStringLiteral("  1 ") << QStringLiteral("  abc ")
                                                << QStringLiteral("abc   ") << QStringLiteral("abc");
    // A null new text and a confirmation of blanks both trim to empty, so they count as equal;
    // users() shows this row as "FRXO=" with nothing after it.
    QTest::newRow("empty password") << QStringLiteral("1") << QString() << QStringLiteral("  ") << QString();
    // The apostrophe, semicolon and comment marker must come back exactly as typed, so they are
    // taken as data and not as part of the statement.
    QTest::newRow("apostrophe as typed") << QStringLiteral("1") << QStringLiteral("o'neil';--")
                                         << QStringLiteral("o'neil';--") << QStringLiteral("o'neil';--");
    QTest::newRow("percent and underscore") << QStringLiteral("1") << QStringLiteral("50%_x") << QStringLiteral("50%_x")
                                            << QStringLiteral("50%_x");
    // The new password keeps its letter case, even though the old one is compared without case.
    QTest::newRow("letter case kept") << QStringLiteral("1") << QStringLiteral("AbC") << QStringLiteral("AbC")
                                      << QStringLiteral("AbC");
}

void TestPassxg::changesEveryRow()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, sureText);
    QFETCH(QString, stored);
    fill(oldText, newText, sureText);
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    // texts() must hold exactly this one message, so no warning came before it.
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("新密码已生效！")});
    QCOMPARE(messages->last().title, QStringLiteral("提示"));
    QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
    // On success the dialog closes with Accepted.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    // An empty password is stored as an empty text (not NULL), which the login can match.
    QCOMPARE(data->users(), (QStringList{QStringLiteral("FRXO=") + stored, QStringLiteral("SECOND=") + stored}));
}

void TestPassxg::oldPasswordIgnoresLetterCase()
{
    // As at login, where the same typed text is accepted.
    QVERIFY(data->run(QStringLiteral("update user1 set pwd='AbC' where code='FRXO'")));
    // The stored "AbC" is matched by the typed "abc".
    fill(QStringLiteral("abc"), QStringLiteral("n"), QStringLiteral("n"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("新密码已生效！")});
    // As in changesEveryRow, every row, including SECOND, takes the new password.
    QCOMPARE(data->users(), (QStringList{QStringLiteral("FRXO=n"), QStringLiteral("SECOND=n")}));
}

void TestPassxg::noAccountRow()
{
    // Only the FRXO row goes; the SECOND row stays, so the table is not empty.
    QVERIFY(data->run(QStringLiteral("delete from user1 where code='FRXO'")));
    // The old text is left empty, yet the missing FRXO row is what gets reported, not a wrong
    // password.
    fill(QString(), QStringLiteral("new"), QStringLiteral("new"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    // Unlike the warnings above, this message has the application name as its title.
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("用户表中没有用户 FRXO。")});
    QCOMPARE(messages->last().title, QCoreApplication::applicationName());
    QCOMPARE(messages->last().buttons, vl::MsgButtons::Ok);
    QVERIFY(dialog->isVisible());
    QCOMPARE(data->users(), QStringList{QStringLiteral("SECOND=other")});
}

void TestPassxg::unreadableUserTable()
{
    // With the table gone, the dialog's query fails; the database's error text is expected to name
    // user1.
    QVERIFY(data->run(QStringLiteral("drop table user1")));
    fill(kv::kInitialPassword, QStringLiteral("new"), QStringLiteral("new"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    QCOMPARE(messages->messages.size(), 1);
    QVERIFY2(messages->last().text.contains(QStringLiteral("user1")), qPrintable(messages->last().text));
    QCOMPARE(messages->last().title, QCoreApplication::applicationName());
    QCOMPARE(messages->last().buttons, vl::MsgButtons::Ok);
    // No icon here, unlike the exclamation on the refusals.
    QCOMPARE(messages->last().icon, vl::MsgIcon::None);
    QVERIFY(dialog->isVisible());
}

void TestPassxg::accountSetCannotBeOpened()
{
    // 4096 bytes of 'x' are not a database that opens with kv::DbPassword, so opening this file
    // fails.
    const QString notAnAccountSet = data->folders.path(QStringLiteral("prog/data/plain.dll"));
    QFile file(notAnAccountSet);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    kv::DataPath = notAnAccountSet;
    // The expected text comes from a connection opened the same way the dialog opens one, so the
    // test can check the dialog shows that error unchanged.
    const QString expected = vl::DbConnection(notAnAccountSet, kv::DbPassword).errorText();
    QVERIFY(!expected.isEmpty());

    fill(kv::kInitialPassword, QStringLiteral("new"), QStringLiteral("new"));
    dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();

    QCOMPARE(messages->texts(), QStringList{expected});
    QCOMPARE(messages->last().title, QCoreApplication::applicationName());
    QVERIFY(dialog->isVisible());
    // users() still reads the fixture's own path, which the failed attempt never reached.
    QCOMPARE(data->users(), kDelivered);
}

void TestPassxg::cancelChangesNothing()
{
    fill(kv::kInitialPassword, QStringLiteral("new"), QStringLiteral("new"));
    // Cancel is clicked with valid texts filled in, so the lack of any change shows that
    // cancelling skips the update.
    dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(data->users(), kDelivered);
}

void TestPassxg::enterMovesToNextControl()
{
    // The window must be active for keyClick to move focus the way a user's keys would.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto *oldBox = dialog->findChild<QLineEdit *>(QStringLiteral("oldpassword"));
    auto *newBox = dialog->findChild<QLineEdit *>(QStringLiteral("newpassword"));
    auto *sureBox = dialog->findChild<QLineEdit *>(QStringLiteral("surepassword"));
    auto *sure = dialog->findChild<QPushButton *>(QStringLiteral("cmdSure"));
    oldBox->setFocus();
    QCOMPARE(QApplication::focusWidget(), oldBox);

    QTest::keyClicks(oldBox, kv::kInitialPassword);
    // Return here and Enter on the keypad below both move focus on; neither presses a button.
    QTest::keyClick(oldBox, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), newBox);
    QTest::keyClicks(newBox, QStringLiteral("k9"));
    QTest::keyClick(newBox, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), sureBox);
    QTest::keyClicks(sureBox, QStringLiteral("k9"));
    QTest::keyClick(sureBox, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), sure);
    QVERIFY(messages->messages.isEmpty());  // no Enter so far reached a button

    // Enter on 确定 stays with the button and presses it.
    QTest::keyClick(sure, Qt::Key_Return);
    // The single Return on the button ran the whole change, with the texts entered key by key.
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("新密码已生效！")});
    // Both rows hold the password typed through the keyboard.
    QCOMPARE(data->users(), (QStringList{QStringLiteral("FRXO=k9"), QStringLiteral("SECOND=k9")}));
}

// QTEST_MAIN creates the application and runs each private slot, with init before and cleanup
// after each test.
QTEST_MAIN(TestPassxg)
#include "test_passxg.moc"
