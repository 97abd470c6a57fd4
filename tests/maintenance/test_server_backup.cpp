// Backup and restore of a server account set through the real dialogs: the backup is an
// encrypted account-set file like any other (it opens on its own and passes the check a restore
// makes); a restore replaces the server's rows by a backup's, and a damaged backup leaves them as
// they were. Runs on the test server only (support/TestEngine.h).
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/maintenance/DataBackup.h"
#include "app/maintenance/DataRestore.h"
#include "support/AccountSetContents.h"
#include "support/AccountSetFixture.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/AccountSetCopy.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Expected message texts join their lines with CR LF, and the comparisons below are exact, so any
// other line break would fail them.
const QString kCrLf = QStringLiteral("\r\n");
// Only the start of the damaged-backup message is fixed; the error details after it differ with
// each kind of damage, so the test checks it with startsWith.
const QString kRestoreDamagedPrefix = QStringLiteral("数据库恢复失败！备份文件已损坏，不能用它恢复。当前帐套没有改动。") + kCrLf
    + QStringLiteral("详细错误:") + kCrLf;

// Builds the exact confirmation text a restore shows first: the backup path as source and the
// server account set as target, each followed by a blank line.
QString restoreQuestion(const QString &source, const QString &target)
{
    return QStringLiteral("源数据库：【") + source + QStringLiteral("】") + kCrLf + kCrLf + QStringLiteral("目标数据库：【") + target
        + QStringLiteral("】") + kCrLf + kCrLf + QStringLiteral("是否覆盖目标数据库？");
}

// Widgets are looked up by object name, so renaming the path field or a button in a dialog breaks
// these helpers.
void setPath(QWidget *form, const QString &path) { form->findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(path); }
void click(QWidget *form, const char *name) { form->findChild<QPushButton *>(QString::fromLatin1(name))->click(); }

// A file account set with `customers` customers tagged `tag`: the backup a restore reads.
QString fileAccountSet(const kvtest::AccountSetFixture &data, const QString &name, int customers, const QString &tag)
{
    const QString path = data.pathOf(name);
    // A failure here only warns and the path is still returned, so a broken fixture shows up as
    // failed comparisons later.
    if (!kvtest::makeAccountSet(path) || !kvtest::addBusinessRows(path, customers, tag))
        qWarning("no account set %s", qPrintable(path));
    return path;
}

}  // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function; closing windows matters because a failed restore leaves its
    // dialog open.
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void backupIsAnAccountSetFileThatPassesTheCheck()
    {
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QVERIFY(kvtest::addBusinessRows(data.path, 20, QStringLiteral("A")));
        // Adds a date value and a changed row version to row 2, so the comparison of contents also
        // covers these columns.
        QVERIFY(data.run(QStringLiteral("update Acustom set rowVersion=4, birthDate=?, birthday_prompt='Y' where ID=2"),
                         {QDate(1990, 5, 17)}));
        const kvtest::Contents server = kvtest::contents(data.path);
        // An older backup in the way is replaced, as for a file account set.
        const QString target = fileAccountSet(data, QStringLiteral("帐本备份.dll"), 1, QStringLiteral("旧"));

        kvtest::MessageRecorder messages;
        DataBackup dialog;
        dialog.show();
        setPath(&dialog, target);
        click(&dialog, "Cmd_sure");
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("帐套备份成功！")});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // An unencrypted SQLite file would start with this header.
        QVERIFY(!kvtest::fileBytes(target).startsWith("SQLite format 3"));  // encrypted
        // The backup holds the server's rows, and the server's own rows stay unchanged.
        QCOMPARE(kvtest::contents(target), server);
        QCOMPARE(kvtest::contents(data.path), server);
        // The check a restore makes: the copy is whole, every page and index.
        QString err;
        // Copying the backup with these required tables is the same check a restore runs, so this
        // copy must succeed.
        vl::AccountSetCopyOptions check;
        check.requiredTables = {QStringLiteral("ACustom"), QStringLiteral("cssz")};
        QVERIFY2(vl::CopyAccountSet(target, data.pathOf(QStringLiteral("checked.dll")), kv::DbPassword, err, check), qPrintable(err));
        vl::DbConnection cn(target, kv::DbPassword);
        QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
        // The id counter of the server must carry over into the backup.
        QCOMPARE(kv::GetNewId(cn, QStringLiteral("CustomLb")).value_or(0), 41);
        // The backup must leave no temporary files behind in the fixture folder.
        QCOMPARE(kvtest::leftovers(data.pathOf(QString())), QStringList());
    }

    void restoreReplacesTheServerData()
    {
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QVERIFY(kvtest::addBusinessRows(data.path, 4, QStringLiteral("A")));
        const QString backup = fileAccountSet(data, QStringLiteral("备份.dll"), 7, QStringLiteral("B"));
        const kvtest::Contents backedUp = kvtest::contents(backup);
        const QByteArray backupBytes = kvtest::fileBytes(backup);

        kvtest::MessageRecorder messages;
        DataRestore dialog;
        dialog.show();
        setPath(&dialog, backup);
        click(&dialog, "Cmd_sure");
        // The question comes before the success message, so the order of this list matters.
        QCOMPARE(messages.texts(), (QStringList{restoreQuestion(backup, data.path), QStringLiteral("恭喜！恢复成功！")}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QCOMPARE(kvtest::contents(data.path), backedUp);
        // A restore only reads the backup: its bytes must stay the same.
        QCOMPARE(kvtest::fileBytes(backup), backupBytes);
        vl::DbConnection cn(data.path, kv::DbPassword);
        // The id counter is read from the restored server file itself.
        QCOMPARE(kv::GetNewId(cn, QStringLiteral("CustomLb")).value_or(0), 15);
    }

    // Adds one test row for each kind of damage in kDamageKinds.
    void damagedBackupLeavesTheServerAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : kvtest::kDamageKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void damagedBackupLeavesTheServerAsItWas()
    {
        QFETCH(QString, kind);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        QVERIFY(kvtest::addBusinessRows(data.path, 4, QStringLiteral("A")));
        const kvtest::Contents before = kvtest::contents(data.path);
        const QString backup = fileAccountSet(data, QStringLiteral("damaged.dll"), 100, QStringLiteral("C"));
        qint64 page = 0;
        // damageFile damages the backup in the way named by kind; the page it sets is not checked
        // here.
        QVERIFY(kvtest::damageFile(backup, kind, page));

        kvtest::MessageRecorder messages;
        DataRestore dialog;
        dialog.show();
        setPath(&dialog, backup);
        click(&dialog, "Cmd_sure");
        QVERIFY(!messages.messages.isEmpty());
        QVERIFY2(messages.last().text.startsWith(kRestoreDamagedPrefix), qPrintable(messages.last().text));
        // A refused backup does not close the dialog, so the user can choose another file.
        QVERIFY(dialog.isVisible());
        // The server's rows must equal those taken before the restore was tried.
        QCOMPARE(kvtest::contents(data.path), before);
    }
};

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included at the end of
// the file.
QTEST_MAIN(TestServerBackup)
#include "test_server_backup.moc"
