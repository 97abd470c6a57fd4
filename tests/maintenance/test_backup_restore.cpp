// Backup and restore through the real dialogs, with scripted message boxes and file dialogs.
#include "support/AccountSetContents.h"
#include "app/main/MDIForm1.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/CopyProgress.h"
#include "app/maintenance/DataBackup.h"
#include "app/maintenance/DataRestore.h"
#include "app/maintenance/ZT_select.h"
#include "support/TestSupport.h"
#include "support/TypedPaths.h"
#include "syscom/sqlcipher/AccountSetCopy.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Tests DataBackup and DataRestore through their real dialogs. init makes a fresh account set with
// 20 rows in a temporary tree and points kv::DefaultPath and kv::DataPath at it, and backupTo
// makes backups through the dialog. The tests then restore, damage, relink or misname files and
// compare kvtest::snapshot results and raw bytes before and after. kvtest::MessageRecorder and
// kvtest::FileDialogScript are created before a dialog acts, so its boxes and file dialogs are
// recorded and answered by script; a script with no answers cancels. HOME and XDG_CONFIG_HOME
// point into a temporary home, so the documents fallback and any remembered folder belong to the
// test.
const QString kTitle = QStringLiteral("Vorland软件");
const QString kCrLf = QStringLiteral("\r\n");

// The same shape as the dialog's text: lead-in, two CR-LF pairs, label, CR-LF, then the
// description. Called with an empty description, it yields the prefix that the startsWith checks
// use.
QString backupFailure(const QString &description)
{
    return QStringLiteral("备份失败!请检查所使用数据文件是否被其它应用程序应用!请退出程序,然后重新备份!") + kCrLf + kCrLf
        + QStringLiteral(" 详细错误:") + kCrLf + description;
}
// Both restore prefixes end in CR-LF, so the variable detail follows them and tests match with
// startsWith.
const QString kRestoreFailurePrefix = QStringLiteral("数据库恢复失败！请检查目标数据库是否处于打开状态，如处于打开状态，请您关闭之后重新恢复！")
    + kCrLf + QStringLiteral("详细错误:") + kCrLf;
const QString kRestoreDamagedPrefix = QStringLiteral("数据库恢复失败！备份文件已损坏，不能用它恢复。当前帐套没有改动。") + kCrLf
    + QStringLiteral("详细错误:") + kCrLf;
const QString kNotOurs = QStringLiteral("恢复失败！！可能原因如下：") + kCrLf + kCrLf + QStringLiteral("1.该数据库不是本系统所使用的数据库")
    + kCrLf + QStringLiteral("2.该数据库版本太低") + kCrLf + kCrLf + QStringLiteral("请您检查！");
const QString kSameAccountSet
    = QStringLiteral("恢复无意义！！原因如下：") + kCrLf + QStringLiteral("备份帐套与当前正在使用的帐套为同一个帐套！！");
// Raised without a title, unlike the other restore boxes.
const QString kConnectionFailed = QStringLiteral("数据库连接失败!");

// The source is embedded as typed and the target is the account set in use, each in 【】 on its own
// paragraph.
QString restoreQuestion(const QString &source, const QString &target)
{
    return QStringLiteral("源数据库：【") + source + QStringLiteral("】") + kCrLf + kCrLf + QStringLiteral("目标数据库：【") + target
        + QStringLiteral("】") + kCrLf + kCrLf + QStringLiteral("是否覆盖目标数据库？");
}

template <typename T>
T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

// Both helpers dereference the lookup result, so a missing Txt_path or button crashes the test
// instead of failing it.
void setPath(QWidget *form, const QString &path) { child<QLineEdit>(form, "Txt_path")->setText(path); }
void click(QWidget *form, const char *name) { child<QPushButton>(form, name)->click(); }

}  // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;
    // Reassigned by the upper-case row of backupSucceeds, so tests use this member rather than
    // recomputing the path.
    QString m_accountSet;  // the account set in use
    // A QPointer, so it reads null once the main window has been deleted.
    QPointer<MDIForm1> m_main;

    // Valid only between init and cleanup, since cleanup resets m_folders.
    QString path(const QString &relative) const { return m_folders->path(relative); }

    void openMainWindow()
    {
        m_main = new MDIForm1;
        m_main->show();
    }
    bool mainWindowClosed()
    {
        // Deferred deletes are flushed first so a window closed with deleteLater is really gone;
        // after that, either a null pointer or a hidden window counts as closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_main.isNull() || !m_main->isVisible();
    }

    // Makes a backup of the account set in use through the dialog.
    bool backupTo(const QString &target)
    {
        // True only when the dialog accepted and the single box was the success text. The dialog
        // is never shown; the click still runs its handler.
        kvtest::MessageRecorder messages;
        DataBackup dialog;
        setPath(&dialog, target);
        click(&dialog, "Cmd_sure");
        return dialog.result() == QDialog::Accepted && messages.texts() == QStringList{QStringLiteral("帐套备份成功！")};
    }

    // A home folder of the test's own, with its documents folder: where backup dialogs start.
    QTemporaryDir m_home;
    // Created in initTestCase before HOME is moved here, so dialogs that fall back to the
    // documents folder find it existing.
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom"));
        QVERIFY(QDir().mkpath(documents()));
        // QDir::homePath on Unix follows HOME, so the documents fallback resolves inside m_home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // Keeps settings written during the tests inside the temporary home, so remembered folders
        // start empty and do not leak into the user's configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    }

    void init()
    {
        // Every test gets a new tree and a new account set, so damage or edits from one test never
        // reach the next.
        m_folders = std::make_unique<kvtest::TempFolders>();
        QVERIFY(QDir().mkpath(path(QStringLiteral("books"))));
        m_accountSet = path(QStringLiteral("books/我的帐本.dll"));
        QVERIFY(kvtest::makeAccountSet(m_accountSet));
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 20, QStringLiteral("A")));
        // Both globals name the same file here; individual rows later change only DefaultPath to
        // test how the dialogs resolve it.
        kv::DefaultPath = m_accountSet;
        kv::DataPath = m_accountSet;
    }

    void cleanup()
    {
        kvtest::closeAllWindows();
        // Every top-level window must be gone, not just hidden, so a dialog left open by a failing
        // path is caught.
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        kv::DefaultPath.clear();
        kv::DataPath.clear();
        // The globals are cleared before the tree is removed, so no later code resolves a path
        // into a deleted folder.
        m_folders.reset();
        kvtest::checkTestEnd();
    }

    // ---- backup --------------------------------------------------------------------------

    void backupDialogControls()
    {
        // Checks names, caption and button texts, and that all three buttons and the path box sit
        // inside the SSTab1 tab.
        DataBackup dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("DataBackup"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vorland软件-----数据备份"));
        auto *tab = child<QTabWidget>(&dialog, "SSTab1");
        QVERIFY(tab);
        const QList<QPair<const char *, QString>> buttons{{"Cmd_select", QStringLiteral("选择备份路径及备份之后的文件名")},
                                                          {"Cmd_sure", QStringLiteral("确定备份")},
                                                          {"Cmd_exit", QStringLiteral("取消备份")}};
        for (const auto &[name, caption] : buttons) {
            auto *button = child<QPushButton>(&dialog, name);
            // QVERIFY2 names the missing button, rather than crashing on the null pointer in the
            // next line.
            QVERIFY2(button, name);
            QCOMPARE(button->text(), caption);
            QVERIFY(tab->isAncestorOf(button));
        }
        QVERIFY(tab->isAncestorOf(child<QLineEdit>(&dialog, "Txt_path")));

        dialog.show();
        // Cancel rejects and hides the shown dialog.
        click(&dialog, "Cmd_exit");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void suggestedBackupName_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("5 January 2024") << QDate(2024, 1, 5) << QStringLiteral("帐本2024年01月05日备份");
        QTest::newRow("7 March 2024") << QDate(2024, 3, 7) << QStringLiteral("帐本2024年03月07日备份");
        QTest::newRow("31 December 2009") << QDate(2009, 12, 31) << QStringLiteral("帐本2009年12月31日备份");
    }

    void suggestedBackupName()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        // Only the day is passed, so the 帐本 prefix does not depend on the account set's name.
        // Month and day are zero-padded: 5 January 2024 gives 2024年01月05日.
        QCOMPARE(kv::AccountSetFiles::suggestedBackupName(day), name);
    }

    void backupSaveDialog()
    {
        // Two answers are queued, but only one click happens before the request count is checked.
        // The second answer, a cancel, serves the click further down.
        kvtest::FileDialogScript files;
        files.answers.push_back(path(QStringLiteral("备份.DLL")));
        files.answers.push_back(std::nullopt);
        DataBackup dialog;
        click(&dialog, "Cmd_select");
        QCOMPARE(files.requests.size(), 1);
        const vl::FileDialogRequest &r = files.requests.first();
        QCOMPARE(r.mode, vl::FileDialogRequest::Save);
        QCOMPARE(r.title, QStringLiteral("请您输入备份文件名称"));
        // The filter is checked in its description-pipe-pattern form as the dialog passes it.
        QCOMPARE(r.filter, QStringLiteral("(ACCESS文件)*.DLL|*.DLL"));
        // Nothing in the box: the user's documents, with the suggested name (never the program's
        // own hidden folder).
        QCOMPARE(r.fileName, documents() + QLatin1Char('/') + kv::AccountSetFiles::suggestedBackupName(QDate::currentDate()));
        // The chosen path lands in the box unchanged, including the upper-case extension.
        QCOMPARE(child<QLineEdit>(&dialog, "Txt_path")->text(), path(QStringLiteral("备份.DLL")));
        click(&dialog, "Cmd_select");  // cancelled: the path stays
        QCOMPARE(child<QLineEdit>(&dialog, "Txt_path")->text(), path(QStringLiteral("备份.DLL")));
    }

    void backupRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("defaultPath");
        QTest::addColumn<QString>("message");
        // "@inuse" leaves DefaultPath as init set it; any other value is a path under the root
        // that replaces it.
        QTest::newRow("no path") << "" << "@inuse" << QStringLiteral("请您选择备份路径！");
        QTest::newRow("blank path") << "   " << "@inuse" << QStringLiteral("请您选择备份路径！");
        QTest::newRow("default account set missing")
            << "backup.dll" << "books/gone.dll" << QStringLiteral("备份失败！原因如下：") + kCrLf + QStringLiteral("默认数据库不存在！！");
    }

    void backupRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, defaultPath);
        QFETCH(QString, message);
        if (defaultPath != QLatin1String("@inuse"))
            kv::DefaultPath = path(defaultPath);
        // Empty and blank targets are passed as they are so the dialog's trimming is tested; the
        // rest become paths under the root.
        const QString targetPath = target.trimmed().isEmpty() ? target : path(target);
        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        setPath(&dialog, targetPath);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, kTitle);
        QVERIFY(dialog.isVisible());
        // Checked in every row: no refusal may create backup.dll.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("backup.dll"))));
    }

    void backupSucceeds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new file") << "new";
        // An older account set already at the target is replaced with no question asked.
        QTest::newRow("existing file is overwritten without asking") << "existing";
        QTest::newRow("Dfile with a character after dll") << "normalise";
        QTest::newRow("upper-case extension") << "upper";
    }

    void backupSucceeds()
    {
        QFETCH(QString, kind);
        QString target = path(QStringLiteral("备份/帐本备份.dll"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("备份"))));
        if (kind == QLatin1String("existing")) {
            QVERIFY(kvtest::makeAccountSet(target));  // an older backup
        } else if (kind == QLatin1String("normalise")) {
            // DefaultPath gets an extra character after .dll, yet the backup must still match
            // m_accountSet's snapshot, so the dialog has to recover the real file from that
            // spelling.
            kv::DefaultPath = m_accountSet + QStringLiteral("x");
        } else if (kind == QLatin1String("upper")) {
            const QString upper = path(QStringLiteral("books/UPPER.DLL"));
            // The file is renamed to an upper-case .DLL and all three paths follow, so the backup
            // must find a file whose extension case differs.
            QVERIFY(QFile::rename(m_accountSet, upper));
            m_accountSet = upper;
            kv::DefaultPath = upper;
            kv::DataPath = upper;
        }
        // Taken before the backup, to prove below that the copy holds the same data and that the
        // source file is not altered.
        const QStringList before = kvtest::snapshot(m_accountSet);
        const QByteArray sourceBytes = kvtest::fileBytes(m_accountSet);

        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        // The spaces around the path check that it is trimmed before use.
        setPath(&dialog, QStringLiteral("  ") + target + QStringLiteral(" "));
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("帐套备份成功！")});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, kTitle);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());

        // A complete copy, still encrypted, that opens with the key.
        QVERIFY(!kvtest::fileBytes(target).startsWith("SQLite format 3"));
        QCOMPARE(kvtest::snapshot(target), before);
        QCOMPARE(kvtest::fileBytes(m_accountSet), sourceBytes);
        // Nothing besides the backup may remain in the target folder.
        QCOMPARE(kvtest::leftovers(path(QStringLiteral("备份"))), QStringList());
    }

    void backupOntoTheAccountSetItselfIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("same path") << "same";
        QTest::newRow("symbolic link to it") << "link";
        QTest::newRow("dot-dot spelling") << "dotdot";
    }

    // Three spellings of the account set itself: the plain path, a symbolic link, and a path with
    // .. and . components. Each must be recognised as the same file before anything is written.
    void backupOntoTheAccountSetItselfIsRefused()
    {
        QFETCH(QString, kind);
        QString target = m_accountSet;
        if (kind == QLatin1String("link")) {
            target = path(QStringLiteral("link.dll"));
            QVERIFY(QFile::link(m_accountSet, target));
        } else if (kind == QLatin1String("dotdot")) {
            target = path(QStringLiteral("books/../books/./我的帐本.dll"));
        }
        const QByteArray bytes = kvtest::fileBytes(m_accountSet);
        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        setPath(&dialog, target);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.texts(), QStringList{backupFailure(QStringLiteral("备份文件就是正在使用的帐套本身，请另选一个文件名。"))});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(messages.last().title, kTitle);
        QVERIFY(dialog.isVisible());
        QCOMPARE(kvtest::fileBytes(m_accountSet), bytes);
        // The target still exists afterwards, so a link is not removed by the refusal.
        QVERIFY(QFileInfo(target).exists());
    }

    // A file named blocked stands where the target's folder should be, so the target cannot be
    // created. The description depends on the system, so only the prefix and a non-empty tail are
    // checked.
    void backupCopyFailureKeepsDialogOpen()
    {
        // The folder of the target is a file: nothing can be written there.
        QVERIFY(kvtest::writeFile(path(QStringLiteral("blocked")), "not a folder"));
        const QString target = path(QStringLiteral("blocked/backup.dll"));
        const QByteArray bytes = kvtest::fileBytes(m_accountSet);
        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        setPath(&dialog, target);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(messages.last().text.startsWith(backupFailure(QString())));
        QVERIFY(messages.last().text.size() > backupFailure(QString()).size());  // the description follows
        QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(messages.last().title, kTitle);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(kvtest::fileBytes(m_accountSet), bytes);
        // The whole root is checked, not just one folder, so the failed attempt leaves no partial
        // file anywhere.
        QCOMPARE(kvtest::leftovers(m_folders->root()), QStringList());
    }

    // ---- restore -------------------------------------------------------------------------

    void restoreDialogControls()
    {
        kvtest::FileDialogScript files;
        // One scripted answer for the single Cmd_select click below; it must appear in the box.
        files.answers.push_back(path(QStringLiteral("old.DLL")));
        DataRestore dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("DataRestore"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vorland软件-----数据恢复"));
        auto *label = child<QLabel>(&dialog, "Label1");
        QCOMPARE(label->text(), QStringLiteral("已备份的文件路径"));
        // The label is the buddy of the path box, so its mnemonic moves focus there.
        QCOMPARE(label->buddy(), child<QLineEdit>(&dialog, "Txt_path"));
        QCOMPARE(child<QPushButton>(&dialog, "Cmd_select")->text(), QStringLiteral("选择您已经备份的文件"));
        QCOMPARE(child<QPushButton>(&dialog, "Cmd_sure")->text(), QStringLiteral("确定恢复"));
        QCOMPARE(child<QPushButton>(&dialog, "Cmd_exit")->text(), QStringLiteral("取消恢复"));

        click(&dialog, "Cmd_select");
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().mode, vl::FileDialogRequest::Open);
        QCOMPARE(files.requests.first().title, QStringLiteral("请您选择备份文件"));
        QCOMPARE(files.requests.first().filter, QStringLiteral("(ACCESS文件)*.DLL|*.DLL"));
        QCOMPARE(child<QLineEdit>(&dialog, "Txt_path")->text(), path(QStringLiteral("old.DLL")));
    }

    // The dialogs have no default button: Enter presses the focused button and nothing else.
    void enterPressesTheFocusedButton_data()
    {
        // Eight rows: four controls in each of the two dialogs. Enter in Txt_path does nothing, on
        // Cmd_select it opens one file dialog (cancelled), on Cmd_sure with an empty box it gives
        // the prompt, and on Cmd_exit it closes.
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("fileDialogs");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("open");
        for (const bool restore : {false, true}) {
            const char *form = restore ? "restore, " : "backup, ";
            const QString empty = restore ? QStringLiteral("请您选择备份文件！") : QStringLiteral("请您选择备份路径！");
            QTest::addRow("%sTxt_path", form) << restore << "Txt_path" << 0 << QStringList() << true;
            QTest::addRow("%sCmd_select", form) << restore << "Cmd_select" << 1 << QStringList() << true;
            QTest::addRow("%sCmd_sure", form) << restore << "Cmd_sure" << 0 << QStringList{empty} << true;
            QTest::addRow("%sCmd_exit", form) << restore << "Cmd_exit" << 0 << QStringList() << false;
        }
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(bool, restore);
        QFETCH(QString, focus);
        QFETCH(int, fileDialogs);
        QFETCH(QStringList, texts);
        QFETCH(bool, open);
        kvtest::MessageRecorder messages;
        kvtest::FileDialogScript files;  // cancelled
        // The static_cast gives the conditional operator a common type.
        std::unique_ptr<QDialog> dialog(restore ? static_cast<QDialog *>(new DataRestore) : new DataBackup);
        dialog->show();
        // The window must be active before focus is set, or the key press would not reach the
        // focused control.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QWidget *control = dialog->findChild<QWidget *>(focus);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(files.requests.size(), fileDialogs);
        QCOMPARE(messages.texts(), texts);
        QCOMPARE(dialog->isVisible(), open);
    }

    void backupThenRestoreRoundTrip()
    {
        // The name only looks like a suggested backup name; the test does not depend on today's
        // date.
        const QString backup = path(QStringLiteral("备份/帐本2024年01月05日备份.dll"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("备份"))));
        QVERIFY(backupTo(backup));
        const QStringList backedUp = kvtest::snapshot(m_accountSet);
        const QByteArray backupBytes = kvtest::fileBytes(backup);

        // Work goes on after the backup.
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 5, QStringLiteral("B")));
        {
            // The inner block ends this connection before the restore runs over the same file.
            vl::DbConnection cn(m_accountSet, kv::DbPassword);
            QVERIFY(cn.exec(QStringLiteral("update Acustom set name1=? where number1=?"), {QStringLiteral("改名"), QStringLiteral("A1")})
                        .isActive());
            QVERIFY(cn.exec(QStringLiteral("delete from cssz where lx=7")).isActive());
        }
        // Guards the test itself: without a real change, the final comparison would prove nothing.
        QVERIFY(kvtest::snapshot(m_accountSet) != backedUp);

        openMainWindow();
        kvtest::MessageRecorder messages;
        // Parented to the main window; guard checks that the restore closing the main window does
        // not destroy this dialog.
        auto *dialog = new DataRestore(m_main);
        QPointer<DataRestore> guard(dialog);
        dialog->show();
        setPath(dialog, backup);
        click(dialog, "Cmd_sure");

        // No answer was scripted, yet the restore went ahead, so the recorder's default answer to
        // the question counts as Yes here.
        QCOMPARE(messages.texts(), (QStringList{restoreQuestion(backup, m_accountSet), QStringLiteral("恭喜！恢复成功！")}));
        QCOMPARE(messages.messages[0].buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages.messages[0].icon, vl::MsgIcon::Question);
        QCOMPARE(messages.messages[0].title, kTitle);
        // The success box uses an Exclamation icon, not Information.
        QCOMPARE(messages.messages[1].icon, vl::MsgIcon::Exclamation);
        QCOMPARE(messages.messages[1].title, kTitle);
        QVERIFY(guard);  // closing the main window does not take the dialog with it
        // After a successful restore the caption stays at the short form it takes while copying.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据恢复"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindowClosed());
        // Deleted by hand, since the dialog outlives its closed parent.
        delete dialog;

        // The account set is back to its state at backup time, still encrypted, and the backup
        // file is untouched.
        QCOMPARE(kvtest::snapshot(m_accountSet), backedUp);
        QVERIFY(!kvtest::fileBytes(m_accountSet).startsWith("SQLite format 3"));
        QCOMPARE(kvtest::fileBytes(backup), backupBytes);
        QCOMPARE(kvtest::leftovers(path(QStringLiteral("books"))), QStringList());
    }

    void restoreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");  // "@question" stands for the confirmation
        QTest::newRow("no path") << "empty" << QStringList{QStringLiteral("请您选择备份文件！")};
        QTest::newRow("file missing") << "missing" << QStringList{QStringLiteral("该备份文件不存在！！")};
        QTest::newRow("a folder") << "folder" << QStringList{QStringLiteral("该备份文件不存在！！")};
        QTest::newRow("database of another program") << "foreign" << QStringList{kNotOurs};
        // A file with the right tables but another key, and a plain text file, both fail to
        // connect first and then get the not-ours text.
        QTest::newRow("keyed with another key") << "otherkey" << QStringList{kConnectionFailed, kNotOurs};
        QTest::newRow("text file") << "text" << QStringList{kConnectionFailed, kNotOurs};
        QTest::newRow("account set without cssz") << "nocssz" << QStringList{kNotOurs};
        QTest::newRow("the account set in use") << "same" << QStringList{kSameAccountSet};
        QTest::newRow("the account set in use through a link") << "link" << QStringList{kSameAccountSet};
        QTest::newRow("the account set in use by a relative path") << "relative" << QStringList{kSameAccountSet};
        QTest::newRow("the account set in use with dot-dot") << "dotdot" << QStringList{kSameAccountSet};
        QTest::newRow("answered No") << "no" << QStringList{QStringLiteral("@question")};
    }

    void restoreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        QString source = path(QStringLiteral("backup.dll"));
        // The backup is made, then two rows are added, so the account set differs from the backup
        // and any accidental restore would show in its bytes.
        QVERIFY(backupTo(source));
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 2, QStringLiteral("B")));

        if (kind == QLatin1String("empty")) {
            source = QStringLiteral("  ");
        } else if (kind == QLatin1String("missing")) {
            source = path(QStringLiteral("gone.dll"));
        } else if (kind == QLatin1String("folder")) {
            source = path(QStringLiteral("books"));
        } else if (kind == QLatin1String("foreign")) {
            source = path(QStringLiteral("foreign.dll"));
            vl::DbConnection cn(source, kv::DbPassword, QStringLiteral("KV_CREATE"));
            // The table merely has a column named cssz, so a name search that is too loose would
            // wrongly accept this file.
            QVERIFY(cn.exec(QStringLiteral("create table orders(id integer, cssz text)")).isActive());
        } else if (kind == QLatin1String("otherkey")) {
            source = path(QStringLiteral("otherkey.dll"));
            // The right table names, but another key, so the file cannot be read with the
            // program's key.
            vl::DbConnection cn(source, QStringLiteral("another key"), QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec(QStringLiteral("create table ACustom(id integer)")).isActive());
            QVERIFY(cn.exec(QStringLiteral("create table cssz(id integer)")).isActive());
        } else if (kind == QLatin1String("text")) {
            source = path(QStringLiteral("notes.dll"));
            QVERIFY(kvtest::writeFile(source, QByteArray(2048, 'x')));
        } else if (kind == QLatin1String("nocssz")) {
            // Here the real backup loses its cssz table and keeps everything else.
            vl::DbConnection cn(source, kv::DbPassword);
            QVERIFY(cn.exec(QStringLiteral("drop table cssz")).isActive());
        } else if (kind == QLatin1String("same")) {
            source = m_accountSet;
        } else if (kind == QLatin1String("link")) {
            source = path(QStringLiteral("link.dll"));
            QVERIFY(QFile::link(m_accountSet, source));
        } else if (kind == QLatin1String("relative")) {
            source = QStringLiteral("./../books/我的帐本.dll");  // from the program folder
        } else if (kind == QLatin1String("dotdot")) {
            source = path(QStringLiteral("books/../books/我的帐本.dll"));
        }
        // The question embeds the source path, so its text can only be built once the row has
        // chosen the source.
        for (QString &text : expected) {
            if (text == QLatin1String("@question"))
                text = restoreQuestion(source, m_accountSet);
        }
        // The file whose bytes must survive: none for a blank box, the account set itself for the
        // relative spelling, otherwise the absolute form of the source.
        const QString sourceFile = source.trimmed().isEmpty() ? QString()
            : kind == QLatin1String("relative")               ? m_accountSet
                                                              : QFileInfo(source).absoluteFilePath();
        const QByteArray sourceBytes = sourceFile.isEmpty() ? QByteArray() : kvtest::fileBytes(sourceFile);
        const QByteArray targetBytes = kvtest::fileBytes(m_accountSet);

        openMainWindow();
        kvtest::MessageRecorder messages;
        if (kind == QLatin1String("no"))
            messages.answer(vl::MsgAnswer::No);
        DataRestore dialog;
        dialog.show();
        setPath(&dialog, source);
        click(&dialog, "Cmd_sure");

        QCOMPARE(messages.texts(), expected);
        for (const vl::MsgRequest &m : messages.messages) {
            // The connection-failure box is the only one without a title, and its icon is not
            // checked.
            if (m.text == kConnectionFailed) {
                QCOMPARE(m.title, vl::kNoTitle);
                continue;
            }
            QCOMPARE(m.title, kTitle);
            QCOMPARE(m.icon, kind == QLatin1String("no") ? vl::MsgIcon::Question : vl::MsgIcon::Information);
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vorland软件-----数据恢复"));
        // A refused restore must leave the main window open.
        QVERIFY(!mainWindowClosed());
        QCOMPARE(kvtest::fileBytes(m_accountSet), targetBytes);
        if (!sourceFile.isEmpty())
            QCOMPARE(kvtest::fileBytes(sourceFile), sourceBytes);
    }

    // Damage rows come from kvtest::kDamageKinds. The two extra rows are whole files that are not
    // account sets and expect the not-ours path instead.
    static void addDamageRows()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("damage");  // false: a whole file that is simply not an account set
        for (const QString &kind : kvtest::kDamageKinds)
            QTest::newRow(qPrintable(kind)) << kind << true;
        QTest::newRow("another key") << QStringLiteral("another key") << false;
        QTest::newRow("plain SQLite") << QStringLiteral("plain SQLite") << false;
    }

    // How the detail of a damage message starts: the page to blame, where there is one.
    static QString damagedStart(qint64 page)
    {
        // Page 0 means damage that names no page. For example page 3 gives 数据库文件已损坏（第 3 页）：, while
        // 0 gives the form without a page.
        return page > 0 ? QStringLiteral("数据库文件已损坏（第 %1 页）：").arg(page) : QStringLiteral("数据库文件已损坏：");
    }

    // A backup that is not whole is never installed: the restore says the backup is damaged
    // (naming the page where it can), and the account set in use keeps every byte.
    void damagedBackupIsRefused_data() { addDamageRows(); }

    void damagedBackupIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, damage);
        const QString backup = path(QStringLiteral("damaged.dll"));
        // A hundred extra rows make the file larger before the backup is made and damaged.
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 100, QStringLiteral("C")));
        QVERIFY(backupTo(backup));
        qint64 page = 0;
        // damageFile reports through page which page it damaged, or leaves 0, and that decides the
        // expected message start.
        QVERIFY(kvtest::damageFile(backup, kind, page));
        const QByteArray backupBytes = kvtest::fileBytes(backup);
        const QByteArray targetBytes = kvtest::fileBytes(m_accountSet);

        openMainWindow();
        kvtest::MessageRecorder messages;
        DataRestore dialog;
        dialog.show();
        setPath(&dialog, backup);
        click(&dialog, "Cmd_sure");

        if (damage) {
            // Damage that keeps the file from opening is found before anything is asked; the rest
            // once the copy is checked.
            const bool atOpening = kind == QLatin1String("zero page 1") || kind == QLatin1String("truncated by one page");
            // The two kinds that stop the file from opening give one box; the others first ask the
            // question and then report the damage after the copy is checked.
            QCOMPARE(messages.messages.size(), atOpening ? 1 : 2);
            if (messages.messages.size() == 2)
                QCOMPARE(messages.messages[0].text, restoreQuestion(backup, m_accountSet));
            const vl::MsgRequest &failure = messages.messages.last();
            QVERIFY2(failure.text.startsWith(kRestoreDamagedPrefix + damagedStart(page)), qPrintable(failure.text));
            QCOMPARE(failure.icon, vl::MsgIcon::Exclamation);
            QCOMPARE(failure.title, kTitle);
        } else {
            QCOMPARE(messages.texts(), (QStringList{kConnectionFailed, kNotOurs}));
        }
        QVERIFY(dialog.isVisible());
        // The caption changes only while a copy runs.
        const bool copied = damage && kind != QLatin1String("zero page 1") && kind != QLatin1String("truncated by one page");
        QCOMPARE(dialog.windowTitle(), copied ? QStringLiteral("数据恢复") : QStringLiteral("Vorland软件-----数据恢复"));
        QVERIFY(!mainWindowClosed());
        QCOMPARE(kvtest::fileBytes(m_accountSet), targetBytes);
        QCOMPARE(kvtest::fileBytes(backup), backupBytes);
        QCOMPARE(kvtest::leftovers(path(QStringLiteral("books"))), QStringList());
    }

    // A backup is proved whole right after it is written: a damaged account set is not copied
    // into a backup that looks good, the message says the account set is damaged, and the set
    // keeps every byte.
    void backupOfADamagedAccountSetFails_data() { addDamageRows(); }

    // The account set itself is damaged here, and the backup must fail without creating the target
    // file.
    void backupOfADamagedAccountSetFails()
    {
        QFETCH(QString, kind);
        QFETCH(bool, damage);
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 100, QStringLiteral("C")));
        qint64 page = 0;
        QVERIFY(kvtest::damageFile(m_accountSet, kind, page));
        const QByteArray accountSetBytes = kvtest::fileBytes(m_accountSet);
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        const QString target = path(QStringLiteral("out/backup.dll"));
        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        setPath(&dialog, target);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.messages.size(), 1);
        const QString text = messages.messages[0].text;
        if (damage) {
            QVERIFY2(text.startsWith(QStringLiteral("备份失败！帐套文件已损坏，无法备份。请用以前的备份恢复帐套。") + kCrLf + kCrLf
                                     + QStringLiteral(" 详细错误:") + kCrLf + damagedStart(page)),
                     qPrintable(text));
        } else {
            // Whole files that are not this program's account set fail with the general backup
            // text, and the detail says the file is no database or the password is wrong.
            QVERIFY2(text.startsWith(backupFailure(QString())) && text.contains(QStringLiteral("不是数据库文件，或数据库密码不对")),
                     qPrintable(text));
        }
        QCOMPARE(messages.messages[0].icon, vl::MsgIcon::Exclamation);
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(kvtest::fileBytes(m_accountSet), accountSetBytes);
        QCOMPARE(kvtest::leftovers(path(QStringLiteral("out"))), QStringList());
    }

    // kvtest::addTypedPathRows supplies typed and expected columns built around the given file
    // name.
    void typedPathsAreTakenFromTheProgramFolder_data() { kvtest::addTypedPathRows(QStringLiteral("帐本备份.dll")); }

    // Started from another folder that holds files of its own at the same relative places: the
    // backup copies the program folder's account set (named by a relative Dfile) into the file
    // the typed path names from the program folder, and the restore reads that file back.
    void typedPathsAreTakenFromTheProgramFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Moves the test to another starting folder. The decoys planted at the same relative
        // places show whether a path was resolved from there instead of the program folder.
        kvtest::StartedElsewhere elsewhere(*m_folders);
        const QString decoy = path(QStringLiteral("decoy.dll"));
        QVERIFY(kvtest::makeAccountSet(decoy));
        QVERIFY(kvtest::addBusinessRows(decoy, 3, QStringLiteral("D")));
        const QString accountSetTyped = QStringLiteral("../books/我的帐本.dll");
        kv::DefaultPath = accountSetTyped;
        // Decoys are planted under the unexpanded relative spellings, before typed is expanded
        // below.
        QVERIFY(elsewhere.plantDecoy(accountSetTyped, decoy));
        QVERIFY(elsewhere.plantDecoy(typed, decoy));
        const QByteArray decoyBytes = kvtest::fileBytes(decoy);
        const QString backup = path(expected);
        QVERIFY(QDir().mkpath(QFileInfo(backup).absolutePath()));
        typed = elsewhere.expand(typed);

        QVERIFY(backupTo(typed));
        const QStringList backedUp = kvtest::snapshot(m_accountSet);
        // The backup must hold the program folder's account set, not the decoy with three D rows.
        QCOMPARE(kvtest::snapshot(backup), backedUp);

        QVERIFY(kvtest::addBusinessRows(m_accountSet, 2, QStringLiteral("B")));
        openMainWindow();
        kvtest::MessageRecorder messages;
        DataRestore dialog;
        dialog.show();
        setPath(&dialog, typed);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.texts(), (QStringList{restoreQuestion(backup, m_accountSet), QStringLiteral("恭喜！恢复成功！")}));
        QCOMPARE(kvtest::snapshot(m_accountSet), backedUp);
        // Only relative rows have a decoy on disk; each decoy must be left byte for byte as
        // planted.
        for (const QString &relative : {accountSetTyped, typed}) {
            if (QFileInfo::exists(elsewhere.decoyPath(relative)))  // relative rows only
                QCOMPARE(kvtest::fileBytes(elsewhere.decoyPath(relative)), decoyBytes);
        }
    }

    void fileDialogsStartInTheFolderOfTheBox_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");    // "@" stands for the temporary root
        QTest::addColumn<QString>("start");  // the folder the dialog opens in, under the root
        // Without a folder in the box, account sets are chosen in the data folder, backups in the
        // user's documents ("~docs").
        for (const char *form : {"ZT_select", "DataBackup", "DataRestore"}) {
            // Fifteen rows, five per form. ZT_select falls back to prog/data, and both backup
            // forms fall back to the documents folder.
            const char *fallback = QByteArray(form) == "ZT_select" ? "prog/data" : "~docs";
            QTest::addRow("%s, file in an existing folder", form) << form << "@/备份 2024/帐本.dll" << "备份 2024";
            QTest::addRow("%s, relative path", form) << form << "../备份 2024/帐本.dll" << "备份 2024";
            QTest::addRow("%s, a folder", form) << form << "@/备份 2024" << "备份 2024";
            QTest::addRow("%s, empty box", form) << form << "" << fallback;
            QTest::addRow("%s, folder does not exist", form) << form << "@/没有/帐本.dll" << fallback;
        }
    }

    // The file dialogs open where the path in the box lies, else in the program's data folder
    // (account sets) or the documents folder (backups); the save dialog offers the suggested name
    // there.
    void fileDialogsStartInTheFolderOfTheBox()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, start);
        kvtest::StartedElsewhere elsewhere(*m_folders);
        QVERIFY(QDir().mkpath(path(QStringLiteral("备份 2024"))));
        QVERIFY(QDir().mkpath(elsewhere.current() + QStringLiteral("/../备份 2024")));
        std::unique_ptr<QDialog> dialog;
        if (form == QLatin1String("ZT_select"))
            dialog = std::make_unique<ZT_select>();
        else if (form == QLatin1String("DataBackup"))
            dialog = std::make_unique<DataBackup>();
        else
            dialog = std::make_unique<DataRestore>();
        // The documents folder of the home in force (this test moves it).
        const QString docs = QDir::homePath() + QStringLiteral("/Documents");
        QVERIFY(QDir().mkpath(docs));
        kvtest::FileDialogScript files;  // cancelled
        // The box holds a path, a folder or nothing; the click opens one cancelled dialog whose
        // start path is checked.
        setPath(dialog.get(), elsewhere.expand(box));
        click(dialog.get(), "Cmd_select");
        QCOMPARE(files.requests.size(), 1);
        // For the backup form the save dialog also offers today's suggested name inside the start
        // folder.
        QString expected = start == QLatin1String("~docs") ? docs : path(start);
        if (form == QLatin1String("DataBackup"))
            expected += QLatin1Char('/') + kv::AccountSetFiles::suggestedBackupName(QDate::currentDate());
        QCOMPARE(files.requests.first().fileName, expected);
        // A cancelled dialog leaves the box exactly as it was.
        QCOMPARE(child<QLineEdit>(dialog.get(), "Txt_path")->text(), elsewhere.expand(box));
    }

    // Once a backup was made, the backup and restore dialogs start in its folder.
    void backupDialogsStartInTheLastBackupFolder()
    {
        // One backup into U盘 makes that the remembered folder for both dialogs.
        QVERIFY(QDir().mkpath(path(QStringLiteral("U盘"))));
        QVERIFY(backupTo(path(QStringLiteral("U盘/周一.dll"))));
        kvtest::FileDialogScript files;  // cancelled
        DataRestore restore;
        click(&restore, "Cmd_select");
        DataBackup backup;
        click(&backup, "Cmd_select");
        QCOMPARE(files.requests.size(), 2);
        // The restore dialog starts at the folder itself, while the backup dialog starts at the
        // folder plus today's suggested name.
        QCOMPARE(files.requests[0].fileName, path(QStringLiteral("U盘")));
        QCOMPARE(files.requests[1].fileName,
                 path(QStringLiteral("U盘/")) + kv::AccountSetFiles::suggestedBackupName(QDate::currentDate()));
        // A folder since removed: the documents again.
        QVERIFY(QDir(path(QStringLiteral("U盘"))).removeRecursively());
        // The remembered folder is gone, so the restore falls back to the documents folder.
        click(&restore, "Cmd_select");
        QCOMPARE(files.requests[2].fileName, documents());
    }

    void progressWindowOnlyForLongCopies()
    {
        QWidget owner;
        owner.show();
        auto window = [&owner] { return owner.findChild<QProgressDialog *>(QStringLiteral("copyProgress")); };
        {
            // An injected clock: the window reads now through the lambda, so showing the window
            // depends only on this value.
            qint64 now = 0;  // milliseconds since the copy started
            kv::CopyProgressWindow progress(&owner, QStringLiteral("正在恢复数据库，请稍候..."), [&now] { return now; });
            const kv::CopyProgress report = progress.callback();
            now = kv::CopyProgressWindow::kShowAfterMs - 1;
            // At kShowAfterMs minus 1, no window is created even though progress is reported.
            report(1, 10);
            QVERIFY(!window());  // a short copy shows no window
            now = kv::CopyProgressWindow::kShowAfterMs + 50;
            // Past the threshold the window appears; 2 of 10 is shown as 20.
            report(2, 10);
            QProgressDialog *shown = window();
            QVERIFY(shown);
            QVERIFY(shown->isVisible());
            QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
            QCOMPARE(shown->labelText(), QStringLiteral("正在恢复数据库，请稍候..."));
            QCOMPARE(shown->value(), 20);
            QVERIFY(!shown->findChild<QPushButton *>());  // nothing to cancel half-way
            // Neither Escape nor close hides it, since the copy cannot stop half-way.
            QTest::keyClick(shown, Qt::Key_Escape);
            shown->close();
            QVERIFY(shown->isVisible());
            // 10 of 10 gives 100.
            report(10, 10);
            QCOMPARE(shown->value(), 100);
        }
        // Once the progress object is out of scope, the window no longer exists under the owner.
        QVERIFY(!window());
    }

    void refusalTextsOfTheMainWindow()
    {
        // The operation name is placed inside 【】. Only the restore text ends with a final
        // exclamation mark after 恢复.
        QCOMPARE(kv::BackupRefusalText(QStringLiteral("提醒设置")), QStringLiteral("您正在进行【提醒设置】相关操作！不可以备份"));
        QCOMPARE(kv::RestoreRefusalText(QStringLiteral("提醒设置")), QStringLiteral("您正在进行【提醒设置】相关操作！不可以恢复！"));
    }
};

// QTEST_MAIN supplies main() and the application object the widgets need.
QTEST_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"
