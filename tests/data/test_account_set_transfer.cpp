// Copying an account set between engines (kv::TransferAccountSet): every table and row arrives,
// numbers continue where the source left them, a target holding an account set is replaced
// only when asked, and a copy that fails leaves the target as it was. The file variant copies
// file to file; the server variant (support/TestEngine.h) copies file to server, server to file
// and server to server.
#include "app/data/AccountSet.h"
#include "app/data/AccountSetTransfer.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/data/TableColumns.h"
#include "support/AccountSetContents.h"
#include "support/PrivatePostgres.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using kvtest::Contents;
using kvtest::contents;

bool run(const QString &path, const QString &sql, std::initializer_list<QVariant> values = {})
{
    vl::DbConnection cn(path, kv::DbPassword);
    const bool ok = cn.exec(sql, values).isActive();
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(cn.errorText()));
    return ok;
}

qint64 nextNumber(const QString &path, const QString &counter)
{
    vl::DbConnection cn(path, kv::DbPassword);
    return kv::GetNewId(cn, counter).value_or(-1);
}

// The number the engine gives the next lookup-list entry (cssz numbers its rows itself).
qint64 nextLookupNumber(const QString &path)
{
    vl::DbConnection cn(path, kv::DbPassword);
    QSqlQuery q = cn.exec(QStringLiteral("insert into cssz(mc,sl,lx) values(?,?,?)"), {QStringLiteral("新条目"), 9, 0});
    return q.isActive() ? cn.lastInsertId(q).toLongLong() : -1;
}

int schemaVersion(const QString &path)
{
    vl::DbConnection cn(path, kv::DbPassword);
    QString err;
    return kv::SchemaVersion(cn, err);
}

// Account sets of the test, on a file or on the test server, removed at the end.
class Places
{
public:
    ~Places()
    {
        for (const QString &uri : m_databases)
            kvtest::DropServerDatabase(uri);
    }

    // A place for an account set that does not exist yet: a file name, or an empty database.
    QString empty(const QString &engine)
    {
        if (engine == QLatin1String("server")) {
            m_databases << kvtest::NewServerDatabase();
            return m_databases.last();
        }
        return m_dir.filePath(QStringLiteral("帐套%1.dll").arg(++m_files));
    }

    // A delivered account set with `customers` customers tagged `tag`, records and reminders.
    QString accountSet(const QString &engine, int customers, const QString &tag)
    {
        const QString path = empty(engine);
        QString err;
        if (!kv::CreateAccountSetAt(path, kv::AccountSetContent::Delivered, err))
            qWarning("%s", qPrintable(err));
        if (!kvtest::addBusinessRows(path, customers, tag))
            qWarning("no business rows in %s", qPrintable(path));
        return path;
    }

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QStringList m_databases;
    int m_files = 0;
};

void addEnginePairs()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    if (!kvtest::OnServer()) {
        QTest::newRow("file to file") << "file" << "file";
        return;
    }
    QTest::newRow("file to server") << "file" << "server";
    QTest::newRow("server to file") << "server" << "file";
    QTest::newRow("server to server") << "server" << "server";
}

}  // namespace

class TestAccountSetTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void copyHoldsEveryTableAndNumbersContinue_data() { addEnginePairs(); }
    void copyHoldsEveryTableAndNumbersContinue()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Places places;
        const QString source = places.accountSet(from, 30, QStringLiteral("甲"));
        // What a used account set holds besides new rows: an edited row's version, a birthday,
        // an amount with a fraction, a lookup entry removed (its number is not given again),
        // a null and an empty text.
        QVERIFY(run(source, QStringLiteral("update Acustom set rowVersion=3, birthDate=?, birthday_prompt='Y',"
                                           " birthMonthDay='02-29', tel1=null, fax='' where ID=2"),
                    {QDate(1992, 2, 29)}));
        QVERIFY(run(source, QStringLiteral("update ACustomOperation set je=1234.56 where id=1")));
        QVERIFY(nextLookupNumber(source) > 0);
        QVERIFY(run(source, QStringLiteral("delete from cssz where mc=?"), {QStringLiteral("新条目")}));
        const Contents before = contents(source);
        // Every table the stores declare is among those compared.
        for (const kv::TableColumns *declared : {&kv::kCustomerTable, &kv::kBusinessRecordTable, &kv::kCategoryTable,
                                                 &kv::kLookupTable, &kv::kReminderTable, &kv::kUserTable,
                                                 &kv::kNavigationGroupTable, &kv::kNavigationEntryTable})
            QVERIFY2(before.contains(declared->table.toLower()), qPrintable(declared->table));
        QVERIFY(before.value(QStringLiteral("acustom")).size() == 30);

        const QString target = places.empty(to);
        QList<QPair<qint64, qint64>> reports;
        kv::TransferOptions options;
        options.rowsPerStep = 25;
        options.progress = [&reports](qint64 done, qint64 total) { reports << qMakePair(done, total); };
        QString err;
        QVERIFY2(kv::TransferAccountSet(source, target, options, err) == kv::TransferResult::Done, qPrintable(err));

        QCOMPARE(contents(target), before);
        QCOMPARE(schemaVersion(target), kv::LatestSchemaVersion());
        // Progress: rising, in steps, ending at the whole.
        QVERIFY(reports.size() > 2);
        QCOMPARE(reports.last().first, reports.last().second);
        for (qsizetype i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first > reports[i - 1].first);
        // The next numbers are those the source would give: a customer, a record, a reminder, a
        // lookup entry.
        for (const QString &counter : {QStringLiteral("CustomLb"), QStringLiteral("ACustomOperation"), QStringLiteral("prompt")})
            QCOMPARE(nextNumber(target, counter), nextNumber(source, counter));
        QCOMPARE(nextLookupNumber(target), nextLookupNumber(source));
    }

    void targetHoldingAnAccountSetIsReplacedOnlyWhenAsked_data() { addEnginePairs(); }
    void targetHoldingAnAccountSetIsReplacedOnlyWhenAsked()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Places places;
        const QString source = places.accountSet(from, 5, QStringLiteral("新"));
        const QString target = places.accountSet(to, 8, QStringLiteral("旧"));
        const Contents old = contents(target);
        QString err;
        QCOMPARE(kv::TransferAccountSet(source, target, {}, err), kv::TransferResult::TargetHoldsAccountSet);
        QVERIFY2(err.contains(vl::WithoutPassword(target)), qPrintable(err));
        QCOMPARE(contents(target), old);

        kv::TransferOptions replace;
        replace.replace = true;
        QVERIFY2(kv::TransferAccountSet(source, target, replace, err) == kv::TransferResult::Done, qPrintable(err));
        QCOMPARE(contents(target), contents(source));
    }

    // A value the target refuses (a server keeps dates in date columns; a file written by other
    // means may hold any text there), met after other tables were written: nothing of the copy
    // stays, the old account set is there as it was.
    void failureHalfWayLeavesTheTargetAsItWas()
    {
        if (!kvtest::OnServer())
            QSKIP("a file takes any value: the server variant shows this");
        Places places;
        const QString source = places.accountSet(QStringLiteral("file"), 5, QStringLiteral("新"));
        QVERIFY(run(source, QStringLiteral("update prompt set rq='下周一' where id=(select max(id) from prompt)")));
        const QString target = places.accountSet(QStringLiteral("server"), 8, QStringLiteral("旧"));
        const Contents old = contents(target);
        kv::TransferOptions replace;
        replace.replace = true;
        QString err;
        QCOMPARE(kv::TransferAccountSet(source, target, replace, err), kv::TransferResult::Failed);
        QVERIFY2(err.contains(QStringLiteral("目标帐套不接受表 prompt 中")), qPrintable(err));
        QCOMPARE(contents(target), old);

        // Into an empty database: it stays without an account set.
        const QString fresh = places.empty(QStringLiteral("server"));
        QCOMPARE(kv::TransferAccountSet(source, fresh, {}, err), kv::TransferResult::Failed);
        QCOMPARE(kv::FindTable(fresh, QStringLiteral("ACustomOperation")), kv::TableCheck::Absent);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("words");
        QTest::newRow("source missing") << "source missing" << int(kv::TransferResult::SourceMissing) << "帐套文件“%1”不存在。";
        QTest::newRow("source no account set")
            << "source no account set" << int(kv::TransferResult::SourceNotAccountSet) << "不是帐套（没有表 ACustomOperation）";
        QTest::newRow("target file no account set")
            << "target file no account set" << int(kv::TransferResult::TargetNotAccountSet) << "已经存在，但不是帐套，不会被覆盖";
        QTest::newRow("same file") << "same file" << int(kv::TransferResult::SameAccountSet) << "源帐套与目标帐套是同一个帐套。";
        if (kvtest::OnServer()) {
            QTest::newRow("server closed") << "server closed" << int(kv::TransferResult::TargetUnopened)
                                           << "无法连接目标服务器帐套";
            QTest::newRow("source server closed") << "source server closed" << int(kv::TransferResult::SourceUnopened)
                                                  << "无法打开源帐套";
            QTest::newRow("source database empty") << "source database empty"
                                                   << int(kv::TransferResult::SourceNotAccountSet) << "中没有帐套";
            QTest::newRow("same database") << "same database" << int(kv::TransferResult::SameAccountSet)
                                           << "源帐套与目标帐套是同一个帐套。";
        }
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QFETCH(QString, words);
        Places places;
        QString source = places.accountSet(QStringLiteral("file"), 2, QStringLiteral("甲"));
        QString target = places.empty(QStringLiteral("file"));
        const QString closedPort = QStringLiteral("postgresql://kvtest@127.0.0.1:%1/postgres").arg(kvtest::freeLoopbackPort());
        if (kind == QLatin1String("source missing")) {
            source = places.folder() + QStringLiteral("/没有.dll");
            words = words.arg(source);
        } else if (kind == QLatin1String("source no account set")) {
            vl::DbConnection cn(target, kv::DbPassword, QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec(QStringLiteral("create table ACustom(id integer)")).isActive());
            std::swap(source, target);
        } else if (kind == QLatin1String("target file no account set")) {
            QVERIFY(kvtest::writeFile(target, "不是帐套"));
        } else if (kind == QLatin1String("same file")) {
            target = QFileInfo(source).absolutePath() + QStringLiteral("/./") + QFileInfo(source).fileName();
        } else if (kind == QLatin1String("server closed")) {
            target = closedPort;
        } else if (kind == QLatin1String("source server closed")) {
            source = closedPort;
        } else if (kind == QLatin1String("source database empty")) {
            source = places.empty(QStringLiteral("server"));
        } else if (kind == QLatin1String("same database")) {
            source = places.accountSet(QStringLiteral("server"), 1, QStringLiteral("甲"));
            target = source;
            target.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        }
        const QByteArray targetBefore = kvtest::fileBytes(target);
        QString err;
        kv::TransferOptions replace;
        replace.replace = true;  // refused all the same
        QCOMPARE(int(kv::TransferAccountSet(source, target, replace, err)), expected);
        QVERIFY2(err.contains(words), qPrintable(err));
        if (!vl::IsServerUri(target))
            QCOMPARE(kvtest::fileBytes(target), targetBefore);
        QVERIFY(kvtest::leftovers(places.folder()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAccountSetTransfer)
#include "test_account_set_transfer.moc"
