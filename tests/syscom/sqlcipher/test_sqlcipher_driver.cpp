// The account-set database layer against real encrypted files.
#include "syscom/sqlcipher/DbConnection.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using vl::DbConnection;

namespace {
// The key used to open and create every encrypted file here.
const QString kKey = QStringLiteral("_#QK_@RTM$uXb&_%$云木");
}

// The temporary directory is a member, so it lives for the whole run. Each test gets a new file in
// it, created in `init`.
class TestSqlCipherDriver : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // How many descriptors of this process have `file` open.
    static int openDescriptors(const QString &file)
    {
        // Comparing canonical paths lets a descriptor's symlink target match the file.
        const QString target = QFileInfo(file).canonicalFilePath();
        int n = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        // Each entry of `/proc/self/fd` is a symlink to what that descriptor has open; each match
        // adds 1.
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            n += fd.symLinkTarget() == target;
        return n;
    }

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void init()
    {
        static int serial = 0;
        // The static counter gives every test and data row its own file, `t1.dll`, `t2.dll` and so
        // on, because all files share one directory. `KV_CREATE` is the only open here that
        // creates the file.
        m_path = path(QStringLiteral("t%1.dll").arg(++serial));
        DbConnection cn(m_path, kKey, QStringLiteral("KV_CREATE"));
        QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
        QVERIFY(cn.exec(QStringLiteral("create table t (id integer primary key, name text collate nocase,"
                                       " born date, seen datetime, amount real, n integer)"))
                    .isActive());
        // Later tests rely on these two rows: id 1 with every column set, and id 2 with only its
        // id, so `name` and the dates are NULL. Counts of 2 and ids 1 and 2 come from here.
        QVERIFY(cn.exec(QStringLiteral("insert into t values(1,'Abc','2024-03-07','2024-03-07 15:30:12',2.5,7)")).isActive());
        QVERIFY(cn.exec(QStringLiteral("insert into t(id,name) values(2,null)")).isActive());
    }

    void fileIsEncrypted()
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // Neither the plain SQLite header nor row 1's name may appear anywhere in the bytes.
        QVERIFY(!all.startsWith("SQLite format 3"));
        QVERIFY(!all.contains("Abc"));
    }

    void openFailuresAreClear_data()
    {
        QTest::addColumn<QString>("file");
        // In `file`, an empty value means this test's existing encrypted file, and `-` means no
        // path at all. `content` of `-` means nothing is written first.
        QTest::addColumn<QByteArray>("content");  // written first unless "-"
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing.dll" << QByteArray("-") << kKey << QStringLiteral("找不到文件");
        QTest::newRow("text file") << "text.dll" << QByteArray("just some text, not a database\n") << kKey
                                   << QStringLiteral("不是数据库文件");
        QTest::newRow("empty file") << "empty.dll" << QByteArray() << kKey << QStringLiteral("不是数据库文件");
        QTest::newRow("other key") << "" << QByteArray("-") << QStringLiteral("another key") << QStringLiteral("不是数据库文件");
        QTest::newRow("no path") << "-" << QByteArray("-") << kKey << QStringLiteral("未指定数据库文件");
    }

    void openFailuresAreClear()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // For example, the `other key` row targets `m_path`, which `init` just created with
        // `kKey`, and opens it with `another key`.
        QString target = file.isEmpty() ? m_path : file == QLatin1String("-") ? QString() : path(file);
        if (content != "-") {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // A file that does not exist reports size 0, so the missing and no-path rows are measured
        // too.
        const qint64 sizeBefore = QFileInfo(target).size();
        DbConnection cn(target, key);
        QVERIFY(!cn.isOpen());
        QVERIFY2(cn.errorText().contains(expected), qPrintable(cn.errorText()));
        // Nothing is created or changed by a failed open.
        if (file == QLatin1String("missing.dll"))
            QVERIFY(!QFile::exists(target));
        else if (!target.isEmpty())
            QCOMPARE(QFileInfo(target).size(), sizeBefore);
    }

    void plainSqliteFileIsRefused()
    {
        // A file written without a key (another program's database) does not open with the key.
        const QString plain = path(QStringLiteral("plain.dll"));
        {
            // `KV_PLAINTEXT` together with an empty key writes an ordinary SQLite file. The inner
            // scope closes that connection before the header is read.
            DbConnection cn(plain, QString(), QStringLiteral("KV_CREATE;KV_PLAINTEXT"));
            QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
            QVERIFY(cn.exec(QStringLiteral("create table x(a)")).isActive());
        }
        QFile f(plain);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(15) == "SQLite format 3");
        DbConnection cn(plain, kKey);
        QVERIFY(!cn.isOpen());
        // Without a key nothing opens unless plain text is asked for.
        DbConnection noKey(m_path, QString());
        QVERIFY(!noKey.isOpen());
    }

    // The program reads the local zone once (TZ=":/etc/localtime") unless the user chose one;
    // a stored date-time reads as the same wall-clock time in that zone either way.
    void localTimeZoneReadOnce_data()
    {
        // An empty `userZone` means `TZ` is unset before `CacheLocalTimeZone` runs.
        QTest::addColumn<QByteArray>("userZone");
        QTest::addColumn<QByteArray>("expectedTz");
        QTest::newRow("no TZ") << QByteArray() << QByteArray(":/etc/localtime");
        QTest::newRow("user's TZ kept") << QByteArray("Asia/Shanghai") << QByteArray("Asia/Shanghai");
    }

    void localTimeZoneReadOnce()
    {
        QFETCH(QByteArray, userZone);
        QFETCH(QByteArray, expectedTz);
        // The previous value is saved, and whether `TZ` was set at all is recorded separately, so
        // both cases can be put back.
        const QByteArray before = qgetenv("TZ");
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        if (userZone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", userZone);
        ::tzset();
        vl::CacheLocalTimeZone();
        const QByteArray tz = qgetenv("TZ");
        QDateTime seen;
        int offset = -1;
        {
            DbConnection cn(m_path, kKey);
            QSqlQuery q = cn.exec(QStringLiteral("select seen from t order by id"));
            QVERIFY(q.next());
            seen = q.value(0).toDateTime();
            offset = seen.offsetFromUtc();  // worked out in the zone of this test row
        }
        // The environment is restored before any comparison, because a failing `QCOMPARE` returns
        // at once and would leave `TZ` changed for later tests.
        if (hadTz)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        ::tzset();
        QCOMPARE(tz, expectedTz);
        QCOMPARE(seen.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2024-03-07 15:30:12"));
        // Asia/Shanghai is UTC+8 with no daylight saving, so 15:30:12 there has an offset of 28800
        // seconds.
        if (userZone == "Asia/Shanghai")
            QCOMPARE(offset, 8 * 3600);
    }

    void typesComeBackAsStored()
    {
        DbConnection cn(m_path, kKey);
        QSqlQuery q = cn.exec(QStringLiteral("select id,name,born,seen,amount,n from t order by id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(2).typeId(), QMetaType::QDate);
        QCOMPARE(q.value(2).toDate(), QDate(2024, 3, 7));
        QCOMPARE(q.value(3).typeId(), QMetaType::QDateTime);
        QCOMPARE(q.value(3).toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(15, 30, 12)));
        QCOMPARE(q.value(4).toDouble(), 2.5);
        QCOMPARE(q.value(5).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Abc"));
        QVERIFY(q.next());
        QVERIFY(q.isNull(1));
        QVERIFY(q.isNull(2));
        // Row 2's `born` is NULL, yet its value still carries the column's date type.
        QCOMPARE(q.value(2).typeId(), QMetaType::QDate);  // a typed null
        QVERIFY(!q.next());

        // Asking for `T` finds table `t`, because SQLite table names ignore case. `tables()` lists
        // the name as it was created.
        const QSqlRecord rec = cn.database().record(QStringLiteral("T"));
        QCOMPARE(rec.count(), 6);
        QCOMPARE(rec.field(QStringLiteral("born")).metaType().id(), int(QMetaType::QDate));
        QVERIFY(cn.database().tables().contains(QStringLiteral("t")));
    }

    // A date column gives the date of each form rows may hold, with or without a time.
    void storedDateForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        QTest::newRow("ISO date") << "2024-03-07" << QDate(2024, 3, 7);
        QTest::newRow("ISO date and time") << "2024-03-07 23:59:00" << QDate(2024, 3, 7);
        QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
        QTest::newRow("short form") << "2024-3-7" << QDate(2024, 3, 7);
        QTest::newRow("short form, two-digit day") << "2024-3-17 9:05" << QDate(2024, 3, 17);
        QTest::newRow("slashes and time") << "2024/3/7 9:05" << QDate(2024, 3, 7);
        QTest::newRow("one-digit day, time") << "2024-03-7 9:05" << QDate(2024, 3, 7);
        // 2023 is not a leap year, so this date is invalid and the value should come back as the
        // stored text.
        QTest::newRow("no such day") << "2023-02-29" << QDate();
    }

    void storedDateForms()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        DbConnection cn(m_path, kKey);
        QVERIFY(cn.exec(QStringLiteral("create table d (v date)")).isActive());
        // The value is bound as a string, so the column holds the text exactly as written in the
        // row.
        QVERIFY(cn.exec(QStringLiteral("insert into d values(?)"), {stored}).isActive());
        QSqlQuery q = cn.exec(QStringLiteral("select v from d"));
        QVERIFY(q.next());
        if (date.isValid())
            QCOMPARE(q.value(0).toDate(), date);
        else
            QCOMPARE(q.value(0).toString(), stored);  // not a date: the text as stored
    }

    void boundValuesRoundTrip()
    {
        DbConnection cn(m_path, kKey);
        // The value holds a single quote, LIKE wildcards, double quotes and CJK text. Because it
        // is only ever bound and never spliced into the SQL, it must come back unchanged.
        const QString odd = QStringLiteral("O'Brien 100% _x_ \"q\" 张三");
        QVERIFY(cn.exec(QStringLiteral("insert into t(id,name,born,seen) values(?,?,?,?)"),
                        {3, odd, QDate(2000, 1, 2), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))})
                    .isActive());
        QCOMPARE(cn.scalar(QStringLiteral("select name from t where id=3")).toString(), odd);
        QCOMPARE(cn.scalar(QStringLiteral("select born from t where id=3")).toDate(), QDate(2000, 1, 2));
        // The `%` marks are concatenated around the bound text in SQL, so the search `'Brien`
        // matches only row 3.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from t where name like '%'||?||'%'"), {QStringLiteral("'Brien")})
                     .toInt(),
                 1);
        // Named placeholders used twice are bound everywhere they stand.
        QSqlQuery q = cn.query();
        QVERIFY(q.prepare(QStringLiteral("select count(*) from t where name=:n or name=:n")));
        q.bindValue(QStringLiteral(":n"), odd);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void dateFunctionsAndNocase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // These queries use functions and a `top` clause beyond plain SQLite; the expected values
        // show what this connection must return for them.
        QTest::newRow("year") << "select year(born) from t where id=1" << QVariant(2024);
        QTest::newRow("month") << "select month(seen) from t where id=1" << QVariant(3);
        QTest::newRow("day") << "select day(born) from t where id=1" << QVariant(7);
        QTest::newRow("year of null") << "select year(born) is null from t where id=2" << QVariant(1);
        QTest::newRow("format date") << "select format(born,'yyyy-mm-dd') from t where id=1" << QVariant("2024-03-07");
        QTest::newRow("format datetime") << "select format(seen,'yyyy年m月d日 hh:nn:ss') from t where id=1"
                                         << QVariant(QStringLiteral("2024年3月7日 15:30:12"));
        // In `format`, `mm` right after `hh`, or right before `ss`, means minutes, and anywhere
        // else means month. Single `m` and `d` give unpadded numbers, such as `3月7日`.
        QTest::newRow("format datetime, mm after hh is minutes")
            << "select format(seen,'yyyy-mm-dd hh:mm:ss') from t where id=1" << QVariant("2024-03-07 15:30:12");
        QTest::newRow("format mm before ss is minutes") << "select format(seen,'mm:ss') from t where id=1" << QVariant("30:12");
        QTest::newRow("format typed date") << "select format('2024-3-7','yyyy-mm-dd hh:mm:ss')"
                                           << QVariant("2024-03-07 00:00:00");
        // `0.00` gives two decimals, so 2.5 becomes `2.50`. `#,##0.00` also groups thousands, so
        // 1234567.5 becomes `1,234,567.50`.
        QTest::newRow("format number") << "select format(amount,'0.00') from t where id=1" << QVariant("2.50");
        QTest::newRow("format grouped number") << "select format(1234567.5,'#,##0.00')" << QVariant("1,234,567.50");
        // `aBC` equals the stored `Abc` through the column's NOCASE collation.
        QTest::newRow("nocase equal") << "select count(*) from t where name='aBC'" << QVariant(1);
        QTest::newRow("top 1") << "select top 1 id from t order by id desc" << QVariant(2);
        QTest::newRow("where on month/day") << "select count(*) from t where month(born)=3 and day(born)=7" << QVariant(1);
    }

    void dateFunctionsAndNocase()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        DbConnection cn(m_path, kKey);
        // An invalid variant means the statement failed, so the connection's error is printed.
        // Comparing as strings lets an integer result match `QVariant(2024)`.
        const QVariant v = cn.scalar(sql);
        QVERIFY2(v.isValid(), qPrintable(cn.errorText()));
        QCOMPARE(v.toString(), expected.toString());
    }

    void transactionsRollBack()
    {
        {
            DbConnection cn(m_path, kKey);
            vl::Transaction tx(cn);
            QVERIFY(tx.isActive());
            QVERIFY(cn.inTransaction());
            QVERIFY(cn.exec(QStringLiteral("delete from t")).isActive());
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
            // leaving the scope without commit rolls back
        }
        DbConnection cn(m_path, kKey);
        // Both rows are back, so leaving the scope of the first `Transaction` undid the delete.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);
        {
            // A query read half-way before a rolled-back transaction goes on with its own rows.
            QSqlQuery open = cn.exec(QStringLiteral("select id from t order by id"));
            QVERIFY(open.next());
            QCOMPARE(open.value(0).toInt(), 1);
            {
                // This delete is rolled back when the scope ends. The half-read query opened
                // before it must go on and still yield id 2.
                vl::Transaction tx(cn);
                QVERIFY(cn.exec(QStringLiteral("delete from t where id=2")).isActive());
            }
            QVERIFY(open.next());
            QCOMPARE(open.value(0).toInt(), 2);
            QVERIFY(!open.next());
        }
        {
            vl::Transaction tx(cn);
            QVERIFY(cn.exec(QStringLiteral("delete from t where id=2")).isActive());
            // Only this committed delete lasts, so one row is left.
            QVERIFY(tx.commit());
        }
        QVERIFY(!cn.inTransaction());
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
    }

    void forwardOnlyAndScrollable()
    {
        DbConnection cn(m_path, kKey);
        QSqlQuery fwd = cn.exec(QStringLiteral("select id from t order by id"));
        QVERIFY(fwd.next());
        QVERIFY(fwd.next());
        QCOMPARE(fwd.value(0).toInt(), 2);
        // `exec` gives a forward-only query, so `previous` fails. `last` still succeeds here
        // because the query already stands on row 2.
        QVERIFY(!fwd.previous());
        QVERIFY(fwd.last());  // already on the last row
        QCOMPARE(fwd.value(0).toInt(), 2);

        // A query built on the database is scrollable. `seek` counts from 0, so `seek(1)` lands on
        // id 2, and `seek(5)` is past the two rows.
        QSqlQuery scroll(cn.database());
        QVERIFY(scroll.exec(QStringLiteral("select id from t order by id")));
        QVERIFY(scroll.last());
        QCOMPARE(scroll.value(0).toInt(), 2);
        QVERIFY(scroll.first());
        QCOMPARE(scroll.value(0).toInt(), 1);
        QVERIFY(scroll.seek(1));
        QCOMPARE(scroll.value(0).toInt(), 2);
        QVERIFY(scroll.previous());
        QCOMPARE(scroll.value(0).toInt(), 1);
        QVERIFY(!scroll.seek(5));
    }

    // A stream reads every row once, stops at the end and stays stopped; a row that fails to
    // step ends it with the query's error set, so a caller tells a failed list from a short one.
    void rowStreamReadsEveryRowAndTellsAFailure()
    {
        DbConnection cn(m_path, kKey);
        // A third row makes the stream pass a NULL in the middle. Row 2 prints as `2:(null)`,
        // because its empty text is followed by the NULL marker.
        QVERIFY(cn.exec(QStringLiteral("insert into t(id,name) values(3,'Xyz')")).isActive());
        QSqlQuery q = cn.exec(QStringLiteral("select id,name from t order by id"));
        vl::RowStream rows(q);
        QStringList seen;
        while (rows.next())
            seen << QString::number(rows.integer(0)) + QLatin1Char(':') + QString::fromUtf8(rows.text(1).toByteArray())
                        + (rows.isNull(1) ? QStringLiteral("(null)") : QString());
        QCOMPARE(seen, QStringList({QStringLiteral("1:Abc"), QStringLiteral("2:(null)"), QStringLiteral("3:Xyz")}));
        QVERIFY(!rows.next());
        QVERIFY(!q.lastError().isValid());

        QSqlQuery scroll(cn.database());  // not forward-only: the query's own next()
        QVERIFY(scroll.exec(QStringLiteral("select id from t order by id")));
        vl::RowStream scrolled(scroll);
        int count = 0;
        while (scrolled.next())
            count += scroll.value(0).toInt();
        // The ids 1 + 2 + 3 give 6, so every row was read exactly once.
        QCOMPARE(count, 6);

        // The second row overflows: the first is read, then the stream ends with the error.
        QSqlQuery failing =
            cn.exec(QStringLiteral("select id, case when id=2 then abs(-9223372036854775807-1) else 0 end from t order by id"));
        // The statement starts fine: row 1's expression is 0. Only stepping to row 2 runs `abs` on
        // the most negative 64-bit integer, which SQLite rejects as an integer overflow.
        QVERIFY(failing.isActive());
        vl::RowStream failingRows(failing);
        QVERIFY(failingRows.next());
        QCOMPARE(failingRows.integer(0), 1);
        QVERIFY(!failingRows.next());
        QVERIFY(failing.lastError().isValid());
        QVERIFY2(failing.lastError().text().contains(QStringLiteral("overflow")), qPrintable(failing.lastError().text()));
    }

    void errorsAndAffectedRows()
    {
        DbConnection cn(m_path, kKey);
        QSqlQuery bad = cn.exec(QStringLiteral("select nosuchcolumn from t"));
        QVERIFY(!bad.isActive());
        // A failed `exec` leaves its message on the connection, and the message includes the
        // unknown column's name.
        QVERIFY(cn.errorText().contains(QStringLiteral("nosuchcolumn")));
        QSqlQuery upd = cn.exec(QStringLiteral("update t set n=1"));
        // Both rows from `init` are updated.
        QCOMPARE(upd.numRowsAffected(), 2);
        QVERIFY2(cn.errorText().isEmpty(), qPrintable(cn.errorText()));  // a success leaves no old error
        // Two statements in one call are refused.
        QVERIFY(!cn.exec(QStringLiteral("select 1; select 2")).isActive());
        QVERIFY(!cn.errorText().isEmpty());

        // A statement on a file that did not open tells why it did not open.
        DbConnection gone(path(QStringLiteral("gone.dll")), kKey);
        // `gone.dll` does not exist, so the connection never opened. The statement's error repeats
        // the reason the open failed.
        QVERIFY(!gone.exec(QStringLiteral("select 1")).isActive());
        QVERIFY2(gone.errorText().contains(QStringLiteral("找不到文件")), qPrintable(gone.errorText()));
        // So does a transaction begun on it, which a save reports through its store.
        {
            vl::Transaction tx(gone);
            // A transaction on that connection does not start, and the connection's error still
            // gives the open failure.
            QVERIFY(!tx.isActive());
            QVERIFY2(gone.errorText().contains(QStringLiteral("找不到文件")), qPrintable(gone.errorText()));
        }

        // Opening again with the right key leaves no error of the failed attempt behind.
        {
            // The scope ends, and `db` is destroyed, before `removeDatabase` is called, so no
            // handle still refers to the `reopen` connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(vl::kSqlCipherDriverName), "reopen");
            db.setDatabaseName(m_path);
            db.setPassword(QStringLiteral("wrong"));
            QVERIFY(!db.open());
            QVERIFY(db.lastError().isValid());
            db.setPassword(kKey);
            QVERIFY(db.open());
            QVERIFY2(!db.lastError().isValid(), qPrintable(db.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase("reopen");
    }

    void lockedPastTheTimeoutIsExplained_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("statement");
        QTest::newRow("write while another writes") << "BEGIN IMMEDIATE" << "update t set n=5";
        QTest::newRow("write while another holds it all") << "BEGIN EXCLUSIVE" << "insert into t(id) values(9)";
    }

    // Another instance keeping the file locked past the busy timeout: the user reads why in
    // Chinese, with the driver's own text after it.
    void lockedPastTheTimeoutIsExplained()
    {
        // `BEGIN IMMEDIATE` reserves the file for writing, and `BEGIN EXCLUSIVE` also blocks
        // readers. Either way, the other connection's write cannot get its lock.
        QFETCH(QString, holder);
        QFETCH(QString, statement);
        DbConnection cn(m_path, kKey);
        // A 50 ms busy timeout makes `cn` give up quickly instead of waiting.
        QVERIFY(cn.exec(QStringLiteral("PRAGMA busy_timeout=50")).isActive());
        DbConnection other(m_path, kKey);
        QVERIFY(other.exec(holder).isActive());
        QSqlQuery q = cn.exec(statement);
        if (q.isActive())
            q.next();
        // The lock can be refused when the statement starts, leaving the error on the connection,
        // or only at its first step, leaving it on the query. Both paths must give the same
        // message.
        const QString text = q.isActive() ? vl::describeError(q.lastError()) : cn.errorText();
        QVERIFY2(text.startsWith(QStringLiteral("另一个程序实例正在使用此帐套，请稍后再试。\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("database is locked")), qPrintable(text));
        // Rolling back releases the other connection's lock before the next check.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")).isActive());
        // Any other failure keeps the driver's text alone.
        QVERIFY(!cn.exec(QStringLiteral("select nosuchcolumn from t")).isActive());
        QVERIFY(!cn.errorText().contains(QStringLiteral("另一个程序实例")));
    }

    void closeFinishesLiveStatements()
    {
        // The connection is made on the heap so it can be deleted last, after the query and the
        // database handle that refer to it are released.
        auto *cn = new DbConnection(m_path, kKey);
        QSqlQuery q = cn->exec(QStringLiteral("select id from t"));
        QVERIFY(q.next());  // a statement is mid-way
        // While the statement is mid-way, exactly one descriptor has the file open.
        QCOMPARE(openDescriptors(m_path), 1);
        QSqlDatabase db = cn->database();
        db.close();
        QVERIFY(!db.isOpen());
        QVERIFY2(!db.lastError().isValid(), qPrintable(db.lastError().text()));
        // The file itself is closed, not left to the live statement.
        QCOMPARE(openDescriptors(m_path), 0);
        // Once the database is closed, the statement yields no more rows.
        QVERIFY(!q.next());
        // Resetting the query first, then the database handle, and then deleting the connection
        // releases them in reverse order of use.
        q = QSqlQuery();
        db = QSqlDatabase();
        delete cn;
    }

    void cipherIsInUse()
    {
        DbConnection cn(m_path, kKey);
        // `cipher_version` gives a non-empty answer only when SQLCipher is in use. The journal
        // mode is expected to be `delete`.
        const QString version = cn.scalar(QStringLiteral("PRAGMA cipher_version")).toString();
        QVERIFY(!version.isEmpty());
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        // Plain SQLite (Qt's own driver links it) must never be loaded beside SQLCipher: calls
        // could go to it and write unencrypted files.
        QFile maps(QStringLiteral("/proc/self/maps"));
        // `/proc/self/maps` lists every library mapped into this process.
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libsqlcipher"));
        QVERIFY(!mapped.contains("libsqlite3"));
    }
};

QTEST_MAIN(TestSqlCipherDriver)
#include "test_sqlcipher_driver.moc"
