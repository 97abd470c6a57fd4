// Clearing business data: the question, the automatic backup, one transaction for the deletes,
// and what is kept.
#include "support/AccountSetContents.h"
#include "app/data/Dbms.h"
#include "app/main/MDIForm1.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/DataClear.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QPointer>

namespace {

const QString kQuestion = QStringLiteral("客户信息及相关业务信息将被删除!") + QStringLiteral("\r\n\r\n") + QStringLiteral("是否继续?");
const QString kBackupPrefix = QStringLiteral("客户管理数据备份_bak");

// The next number of `counter` in the account set in use; 0 when none could be taken.
qint64 nextId(const QString &counter)
{
    // Each call opens its own connection and takes a number from the counter, so a call uses up
    // the number it returns; that is why CustomLb reads 25 before clearing and 26 after it.
    auto cn = kv::OpenClientConnection();
    return kv::GetNewId(cn, counter).value_or(0);
}

}  // namespace

class TestDataClear : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;
    QString m_accountSet;
    QPointer<MDIForm1> m_main;

    // Only bare file names come back, not paths, and only files named with the backup prefix and
    // ending in .dll.
    QStringList automaticBackups() const
    {
        return QDir(m_folders->program()).entryList({kBackupPrefix + QStringLiteral("*.dll")}, QDir::Files);
    }
    QMap<QString, int> businessCounts() const
    {
        QMap<QString, int> counts;
        for (const QString &table : kvtest::kBusinessTables)
            counts[table] = kvtest::rowCount(m_accountSet, table);
        return counts;
    }
    // A main window that closed itself with deleteLater is only destroyed once deferred deletes
    // are run here; without this the QPointer would still hold it and the check would read as not
    // closed.
    bool mainWindowClosed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_main.isNull() || !m_main->isVisible();
    }
    void checkQuestion(const vl::MsgRequest &m)
    {
        QCOMPARE(m.text, kQuestion);
        QCOMPARE(m.buttons, vl::MsgButtons::YesNo);
        QCOMPARE(m.icon, vl::MsgIcon::Question);
        QCOMPARE(m.title, QStringLiteral("警告！"));
    }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    // Each test gets fresh temporary folders and an account set with 12 rows per business table;
    // both data paths point at it before the main window is built, so the window and the clearing
    // code use this set.
    void init()
    {
        m_folders = std::make_unique<kvtest::TempFolders>();
        m_accountSet = kv::DeliveredAccountSet();
        QVERIFY(kvtest::makeAccountSet(m_accountSet));
        QVERIFY(kvtest::addBusinessRows(m_accountSet, 12, QStringLiteral("A")));
        kv::DefaultPath = m_accountSet;
        kv::DataPath = m_accountSet;
        m_main = new MDIForm1;
        m_main->show();
    }

    // No window and no override cursor may outlive a test, so every path through the clearing
    // code, the failing ones included, must restore the busy cursor and close what it opened.
    void cleanup()
    {
        kvtest::closeAllWindows();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        kv::DefaultPath.clear();
        kv::DataPath.clear();
        m_folders.reset();
        kvtest::checkTestEnd();
    }

    // The name uses year, month and day without leading zeros, then a six-digit time padded with
    // zeros, so 09:05:01 becomes 090501 straight after the day.
    void automaticBackupName_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("name");
        QTest::newRow("7 March 2024, 15:30:12") << QDateTime(QDate(2024, 3, 7), QTime(15, 30, 12))
                                               << QStringLiteral("客户管理数据备份_bak2024-3-7153012.dll");
        QTest::newRow("31 December 2024, 09:05:01") << QDateTime(QDate(2024, 12, 31), QTime(9, 5, 1))
                                                   << QStringLiteral("客户管理数据备份_bak2024-12-31090501.dll");
    }

    void automaticBackupName()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, name);
        // The automatic backup is always placed directly in the program folder of the temporary
        // folders.
        QCOMPARE(kv::AccountSetFiles::automaticBackupPath(when), m_folders->program() + QLatin1Char('/') + name);
    }

    void answeringNoDeletesNothing()
    {
        // The whole set is compared row by row, so even a partial delete or a backup written
        // inside the set would make the check fail.
        const QStringList before = kvtest::snapshot(m_accountSet);
        kvtest::MessageRecorder messages;
        // Only the question is shown; no backup is made and the main window stays open.
        messages.answer(vl::MsgAnswer::No);
        kv::ClearBusinessData();
        QCOMPARE(messages.messages.size(), 1);
        checkQuestion(messages.messages[0]);
        QCOMPARE(kvtest::snapshot(m_accountSet), before);
        QVERIFY(automaticBackups().isEmpty());
        QVERIFY(!mainWindowClosed());
    }

    void clearingEmptiesBusinessDataAndKeepsTheRest()
    {
        QCOMPARE(nextId(QStringLiteral("CustomLb")), 25);  // 12 customers, 12 categories, this one
        const QStringList before = kvtest::snapshot(m_accountSet);
        QStringList keptBefore;
        // A snapshot row starts with its table name and a colon, so this keeps exactly the rows of
        // tables that clearing must not touch.
        for (const QString &row : before) {
            if (!kvtest::kBusinessTables.contains(row.section(QLatin1Char(':'), 0, 0)))
                keptBefore << row;
        }
        // Built without zero padding to match the date part of the backup name; only the date is
        // checked, since the time of the backup is not known.
        const QString today = QStringLiteral("%1-%2-%3")
                                  .arg(QDate::currentDate().year())
                                  .arg(QDate::currentDate().month())
                                  .arg(QDate::currentDate().day());

        kvtest::MessageRecorder messages;
        kv::ClearBusinessData();

        QCOMPARE(messages.messages.size(), 2);
        checkQuestion(messages.messages[0]);
        QCOMPARE(messages.messages[1].text, QStringLiteral("ok"));
        QCOMPARE(messages.messages[1].buttons, vl::MsgButtons::Ok);
        QCOMPARE(messages.messages[1].icon, vl::MsgIcon::None);
        QCOMPARE(messages.messages[1].title, QStringLiteral("vorlandCustom"));
        QVERIFY(mainWindowClosed());

        for (const QString &table : kvtest::kBusinessTables)
            QCOMPARE(kvtest::rowCount(m_accountSet, table), 0);
        // After clearing, the set must hold exactly the kept rows, no more and no fewer.
        QCOMPARE(kvtest::snapshot(m_accountSet), keptBefore);
        QVERIFY(kvtest::rowCount(m_accountSet, QStringLiteral("cssz")) > 0);
        QCOMPARE(kvtest::rowCount(m_accountSet, QStringLiteral("user1")), 1);
        QVERIFY(kvtest::rowCount(m_accountSet, QStringLiteral("apower")) > 0);

        // Numbers go on from where they were.
        QCOMPARE(nextId(QStringLiteral("CustomLb")), 26);
        // The business rows are gone, but their counters are not reset, so the next number is
        // still 13.
        QCOMPARE(nextId(QStringLiteral("ACustomOperation")), 13);
        QCOMPARE(nextId(QStringLiteral("prompt")), 13);

        // The automatic backup holds the data as it was, encrypted, in the program folder.
        const QStringList backups = automaticBackups();
        QCOMPARE(backups.size(), 1);
        QVERIFY2(backups.first().startsWith(kBackupPrefix + today), qPrintable(backups.first()));
        QVERIFY(!backups.first().contains(QLatin1Char('/')));
        const QString backup = m_folders->program() + QLatin1Char('/') + backups.first();
        // The backup does not start with the plain SQLite header, yet the snapshot can still read
        // it and finds every row from before the clear.
        QVERIFY(!kvtest::fileBytes(backup).startsWith("SQLite format 3"));
        QCOMPARE(kvtest::snapshot(backup), before);
    }

    // A trigger that aborts the delete on prompt makes one delete fail; dropping CustomLb makes
    // the last delete fail after the earlier ones have run, so any rollback must undo those
    // earlier deletes too.
    void failedDeleteRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("descriptionPart");
        QTest::newRow("a reminder refuses to be deleted") << "trigger" << QStringLiteral("提醒不可删除");
        QTest::newRow("the last table is missing") << "missing" << QStringLiteral("CustomLb");
    }

    void failedDeleteRollsEverythingBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, descriptionPart);
        {
            // Scoped, so the connection is closed before the snapshot and the clear open the set
            // again.
            vl::DbConnection cn(m_accountSet, kv::DbPassword);
            if (kind == QLatin1String("trigger")) {
                QVERIFY(cn.exec(QStringLiteral("create trigger keep_prompt before delete on prompt "
                                               "begin select raise(abort, '提醒不可删除'); end"))
                            .isActive());
            } else {
                QVERIFY(cn.exec(QStringLiteral("drop table CustomLb")).isActive());
            }
        }
        const QStringList before = kvtest::snapshot(m_accountSet);
        const QMap<QString, int> counts = businessCounts();
        QCOMPARE(counts.value(QStringLiteral("ACustom")), 12);

        kvtest::MessageRecorder messages;
        kv::ClearBusinessData();

        QCOMPARE(messages.messages.size(), 2);
        checkQuestion(messages.messages[0]);
        QVERIFY2(messages.messages[1].text.contains(descriptionPart), qPrintable(messages.messages[1].text));
        QCOMPARE(messages.messages[1].icon, vl::MsgIcon::Information);
        QCOMPARE(kvtest::snapshot(m_accountSet), before);
        QCOMPARE(businessCounts(), counts);
        // The backup is made before the deletes start, so it exists even though they are rolled
        // back.
        QCOMPARE(automaticBackups().size(), 1);  // the backup stays
        QVERIFY(!mainWindowClosed());
    }

    void failedBackupDeletesNothing()
    {
        // The program folder cannot hold a file: its place is taken by a file.
        QVERIFY(kvtest::writeFile(m_folders->path(QStringLiteral("occupied")), "a file"));
        // A regular file sits where a parent folder would have to be, so the program folder cannot
        // be made and the backup fails before any delete runs.
        vl::setProgramFolder(m_folders->path(QStringLiteral("occupied/prog")));
        const QStringList before = kvtest::snapshot(m_accountSet);
        kvtest::MessageRecorder messages;
        kv::ClearBusinessData();
        QCOMPARE(messages.messages.size(), 2);
        checkQuestion(messages.messages[0]);
        QVERIFY(!messages.messages[1].text.isEmpty());
        QCOMPARE(messages.messages[1].icon, vl::MsgIcon::Information);
        QCOMPARE(kvtest::snapshot(m_accountSet), before);
        QVERIFY(!mainWindowClosed());
    }

    void refusalText()
    {
        // The operation name is placed inside 【】 within the fixed refusal sentence.
        QCOMPARE(kv::ClearRefusalText(QStringLiteral("提醒设置")), QStringLiteral("您正在进行【提醒设置】操作！不能退出！"));
    }
};

QTEST_MAIN(TestDataClear)
#include "test_data_clear.moc"
