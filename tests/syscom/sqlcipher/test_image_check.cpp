// The structural check of decrypted pages: it passes every index as SQLite builds it (all kinds
// of keys, entries spilling onto overflow pages, partial and unique indexes, collations) and finds
// an index that does not hold its table's rows in order, which SQLite's quick check alone misses.
#include "support/AccountSetContents.h"
#include "syscom/sqlcipher/ImageCheck.h"
#include "syscom/sqlcipher/PlainImage.h"

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Opens the file at `path` and runs the statements in order, creating the file if it is missing.
// After the first failure, the remaining statements are skipped but each `err` is still freed. The
// handle is closed even when the open failed. The result is true only if the open and every
// statement succeeded.
bool execAll(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    for (const QString &sql : statements) {
        char *err = nullptr;
        if (ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            qWarning("%s: %s", qPrintable(sql), err);
            ok = false;
        }
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return ok;
}

// Gives column 0 of the first row as text, and reads no further rows. If the open, the prepare or
// the first step fails, or there is no row, it returns an empty string. Finalizing a statement
// that was never prepared, or closing a handle that failed to open, is harmless in SQLite.
QString firstValue(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    QString value;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Copies the whole file into a `PlainImage` buffer and runs `CheckPlainImage` on it. If the buffer
// cannot be made, the result has `whole` false and `detail` set to the creation error.
vl::ImageCheckResult checkFile(const QString &path)
{
    const QByteArray bytes = kvtest::fileBytes(path);
    vl::PlainImage image;
    QString err;
    if (!image.create(bytes.size(), err))
        return {false, 0, err};
    std::memcpy(image.data(), bytes.constData(), size_t(bytes.size()));
    // The page size comes from a second open of the file through SQLite, not from the copied
    // bytes.
    const int pageSize = firstValue(path, "PRAGMA page_size").toInt();
    return vl::CheckPlainImage(image, pageSize);
}

// Rows of every kind of key: integers of every width and sign, reals (whole ones too), text in
// both cases and of every length up to several overflow pages, blobs and NULLs.
QStringList mixedRows()
{
    // Inserting all rows between `begin` and `commit` makes them one transaction, not 1200.
    QStringList sql{QStringLiteral("create table t(id integer primary key, k text collate nocase, n real, i integer, "
                                   "b blob, flag text, r text collate rtrim)"),
                    QStringLiteral("begin")};
    // The ints are picked by `row % 12`, so across rows 1 to 1200 each of the twelve values
    // appears exactly 100 times.
    const qint64 ints[] = {0, 1, -1, 127, -128, 32767, -40000, 8388607, -2147483648LL, 140737488355327LL,
                           -9223372036854775807LL, 9223372036854775807LL};
    for (int row = 1; row <= 1200; ++row) {
        // Every 50th row gets `3000 + row` characters; for example, row 50 has 3050. Other
        // multiples of 7 get 300, and the rest get `8 + row % 40`, so row 3 has 11. Row 350 is a
        // multiple of both 50 and 7, and the 50 branch wins.
        const int length = row % 50 == 0 ? 3000 + row : row % 7 == 0 ? 300 : 8 + row % 40;
        // Multiples of 3 start with lowercase `zhang` and the others with `Zhang`, so a NOCASE
        // index must fold case. Odd rows are padded with `x` and even rows with `X`. For example,
        // row 3 is `zhang客户3` padded with `x` to 11 characters.
        QString text = QStringLiteral("%1客户%2").arg(row % 3 ? QStringLiteral("Zhang") : QStringLiteral("zhang")).arg(row);
        text = text.leftJustified(length, QLatin1Char(row % 2 ? 'x' : 'X'));
        // Multiples of 5 get a whole real, so row 10 gives `10.0`. The others get `row % 23 - 11`
        // plus `.25`, so row 1 gives `-10.25`. Multiples of 11 store NULL instead.
        const QString real = row % 5 == 0 ? QStringLiteral("%1.0").arg(row % 17) : QStringLiteral("%1.25").arg(row % 23 - 11);
        sql << QStringLiteral("insert into t(k, n, i, b, flag, r) values('%1', %2, %3, %4, '%5', '%6')")
                   .arg(text, row % 11 == 0 ? QStringLiteral("NULL") : real)
                   .arg(ints[row % 12])
                   .arg(row % 13 == 0 ? QStringLiteral("NULL") : QStringLiteral("randomblob(%1)").arg(row % 9))
                   .arg(row % 4 == 0 ? QStringLiteral("Y") : QStringLiteral("N"))
                   .arg(QStringLiteral("r%1").leftJustified(4 + row % 3, QLatin1Char(' ')).arg(row % 30));
    }
    sql << QStringLiteral("commit");
    return sql;
}

// The bytes of the first page of the index `name` (its root) in the file at `path`.
qint64 rootPageOf(const QString &path, const QString &name)
{
    // If the name matches no row, `firstValue` returns an empty string, which converts to 0.
    return firstValue(path, QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(name).toUtf8()).toLongLong();
}

}  // namespace

class TestImageCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set afresh in `init`, so each test, and each data row, starts from a new empty directory.
    // `cleanup` removes that directory with the file in it.
    QString m_path;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath(QStringLiteral("plain.db"));
    }
    void cleanup() { m_dir.reset(); }

    void indexesAsSqliteBuildsThemPass_data()
    {
        QTest::addColumn<QStringList>("indexes");
        // Each row lists statements that run after `mixedRows`, so every index is built over the
        // same 1200 rows.
        QTest::newRow("text, collation NOCASE, long keys") << QStringList{QStringLiteral("create index ix on t(k)")};
        QTest::newRow("reals, integers of every width")
            << QStringList{QStringLiteral("create index ix on t(n, i)"), QStringLiteral("create index ix2 on t(i)")};
        QTest::newRow("descending, blobs and NULLs") << QStringList{QStringLiteral("create index ix on t(b desc, n)")};
        QTest::newRow("rowid in the key") << QStringList{QStringLiteral("create index ix on t(id, k)")};
        QTest::newRow("partial") << QStringList{QStringLiteral("create index ix on t(k) where flag='Y'")};
        QTest::newRow("unique with NULLs") << QStringList{QStringLiteral("create unique index ix on t(b, id)")};
        QTest::newRow("collation RTRIM") << QStringList{QStringLiteral("create index ix on t(r)")};
        QTest::newRow("collation BINARY on a NOCASE column")
            << QStringList{QStringLiteral("create index ix on t(k collate binary)")};
        // The UNIQUE constraint makes SQLite build its own index on `u`, filled from `t`'s keys.
        QTest::newRow("unique constraint") << QStringList{QStringLiteral("create table u(name text unique, v)"),
                                                          QStringLiteral("insert into u select k, n from t")};
        QTest::newRow("on an expression (SQLite's integrity check)")
            << QStringList{QStringLiteral("create index ix on t(substr(k, 1, 3))")};
        // ADD COLUMN leaves the existing records as they were, so they read the default `d`. The
        // update then writes `e` into one third of the rows, so the index mixes both kinds of
        // record.
        QTest::newRow("a column added later")
            << QStringList{QStringLiteral("alter table t add column later text default 'd'"),
                           QStringLiteral("create index ix on t(later, k)"),
                           QStringLiteral("update t set later = 'e' where id % 3 = 0")};
    }

    void indexesAsSqliteBuildsThemPass()
    {
        QFETCH(QStringList, indexes);
        QVERIFY(execAll(m_path, mixedRows() + indexes));
        // SQLite's own full check must agree that the file is sound before `CheckPlainImage` is
        // asked. On failure, the checker's detail text is printed.
        QCOMPARE(firstValue(m_path, "PRAGMA integrity_check"), QStringLiteral("ok"));
        const vl::ImageCheckResult result = checkFile(m_path);
        QVERIFY2(result.whole, qPrintable(result.detail));
    }

    void damagedIndexesAreFound_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("two entries swapped") << "swap";
        QTest::newRow("a key changed, the order kept") << "key";
        QTest::newRow("ordered by another collation") << "collation";
        QTest::newRow("entries of rows outside a partial index") << "partial";
        QTest::newRow("a duplicate in a unique index") << "unique";
    }

    // Each damage leaves every page well formed, so SQLite's quick check passes: only reading
    // the index against its table finds it (as SQLite's integrity check does, by its searches).
    void damagedIndexesAreFound()
    {
        QFETCH(QString, damage);
        // The twenty keys are `k010` to `k200`. Odd rows use lowercase `k` and even rows uppercase
        // `K`; the number is zero-padded to three digits, so row 4 is `K040`. Only odd rows have
        // flag `Y`.
        QStringList sql{QStringLiteral("create table t(id integer primary key, k text collate nocase, flag text)")};
        for (int row = 1; row <= 20; ++row)
            sql << QStringLiteral("insert into t(k, flag) values('%1%2', '%3')")
                       .arg(row % 2 ? QStringLiteral("k") : QStringLiteral("K"))
                       .arg(row * 10, 3, 10, QLatin1Char('0'))
                       .arg(row % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
        sql << (damage == QLatin1String("partial") ? QStringLiteral("create index ix on t(k) where flag='Y'")
                                                   : QStringLiteral("create index ix on t(k)"));
        // Row 3 already holds `k030`, so this gives two rows the same key. That is accepted
        // because the index is not unique yet.
        if (damage == QLatin1String("unique"))
            sql << QStringLiteral("update t set k='k030' where id=4");
        QVERIFY(execAll(m_path, sql));
        QCOMPARE(firstValue(m_path, "PRAGMA integrity_check"), QStringLiteral("ok"));

        const qint64 root = rootPageOf(m_path, QStringLiteral("ix"));
        // Page 1 holds `sqlite_master`, so any index root must come after it.
        QVERIFY(root > 1);
        // For these three damages, the index pages stay exactly as SQLite built them and only the
        // declared SQL changes. Mixed-case keys sorted by NOCASE are out of order under BINARY;
        // the stored entries are the `Y` rows while `N` rows are declared; and `k030` appears
        // twice under UNIQUE.
        const QString schemaChange = damage == QLatin1String("collation") ? QStringLiteral("create index ix on t(k collate binary)")
                                     : damage == QLatin1String("partial") ? QStringLiteral("create index ix on t(k) where flag='N'")
                                     : damage == QLatin1String("unique")  ? QStringLiteral("create unique index ix on t(k)")
                                                                          : QString();
        if (!schemaChange.isEmpty()) {
            // `writable_schema` lets the update of `sqlite_master` succeed. Single quotes in the
            // new SQL are doubled to fit inside the string literal. The new definition is read by
            // the next connection, the one the checks below open.
            QVERIFY(execAll(m_path, {QStringLiteral("PRAGMA writable_schema=ON"),
                                     QStringLiteral("update sqlite_master set sql='%1' where name='ix'")
                                         .arg(QString(schemaChange).replace(QLatin1Char('\''), QLatin1String("''")))}));
        } else {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const int pageSize = firstValue(m_path, "PRAGMA page_size").toInt();
            // Pages are numbered from 1, so page N starts at byte `(N - 1) * pageSize`.
            QVERIFY(f.seek((root - 1) * pageSize));
            QByteArray page = f.read(pageSize);
            QCOMPARE(quint8(page[0]), quint8(0x0a));  // the whole index is one leaf page
            if (damage == QLatin1String("swap")) {
                // The cell pointers of the third and fourth entries change places.
                const QByteArray third = page.mid(8 + 4, 2);
                page.replace(8 + 4, 2, page.mid(8 + 6, 2));
                page.replace(8 + 6, 2, third);
            } else {
                // The `key` damage edits the stored key bytes in place, keeping the entry's length
                // and its position.
                const qsizetype at = page.indexOf("K040");
                QVERIFY(at > 0);
                page[at + 3] = '1';  // K041: between K040 and K050 still
            }
            QVERIFY(f.seek((root - 1) * pageSize) && f.write(page) == pageSize);
        }
        // The quick check still passes and the full integrity check fails, so the checker must
        // report failure and name `ix` in its detail.
        QCOMPARE(firstValue(m_path, "PRAGMA quick_check"), QStringLiteral("ok"));
        QVERIFY(firstValue(m_path, "PRAGMA integrity_check") != QLatin1String("ok"));
        const vl::ImageCheckResult result = checkFile(m_path);
        QVERIFY(!result.whole);
        QVERIFY2(result.detail.contains(QLatin1String("ix")), qPrintable(result.detail));
    }
};

QTEST_GUILESS_MAIN(TestImageCheck)
#include "test_image_check.moc"
