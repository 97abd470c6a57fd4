// The benchmark account-set generator: the same seed gives the same rows, the sizes asked for,
// a category tree of three levels, and rows the program's own queries find.
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "bench/BigAccountSet.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A digest of every row of every table the generator writes, in key order.
QByteArray contentDigest(const QString &path)
{
    vl::DbConnection cn(path, kv::DbPassword);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *sql : {"select * from CustomLb order by id", "select * from Acustom order by ID",
                            "select * from ACustomAndClass order by custom_id, customclass_id",
                            "select * from ACustomOperation order by id", "select * from prompt order by id",
                            "select * from idtable order by tablename"}) {
        QSqlQuery q = cn.exec(QString::fromLatin1(sql));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData(q.value(i).toString().toUtf8() + '\x1f');
        }
    }
    return hash.result();
}

}  // namespace

class TestBigAccountSet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    kvbench::BigAccountSetSize m_size;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_size.customers = 600;
        m_size.operations = 3000;
        m_size.reminders = 2000;
        m_size.today = QDate(2024, 3, 7);
    }

    void sameSeedSameRows()
    {
        QString err;
        const QString a = m_dir.filePath(QStringLiteral("a.dll"));
        const QString b = m_dir.filePath(QStringLiteral("b.dll"));
        const QString c = m_dir.filePath(QStringLiteral("c.dll"));
        QVERIFY2(kvbench::makeBigAccountSet(a, m_size, err), qPrintable(err));
        QVERIFY2(kvbench::makeBigAccountSet(b, m_size, err), qPrintable(err));
        auto other = m_size;
        other.seed += 1;
        QVERIFY2(kvbench::makeBigAccountSet(c, other, err), qPrintable(err));
        QCOMPARE(contentDigest(a), contentDigest(b));
        QVERIFY(contentDigest(a) != contentDigest(c));
        QVERIFY(!QFile::exists(a + QStringLiteral(".partial")));
    }

    void contentAsAsked()
    {
        QString err;
        const QString path = m_dir.filePath(QStringLiteral("content.dll"));
        QVERIFY2(kvbench::makeBigAccountSet(path, m_size, err), qPrintable(err));
        vl::DbConnection cn(path, kv::DbPassword);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from Acustom")).toInt(), m_size.customers);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from ACustomOperation")).toInt(), m_size.operations);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from prompt")).toInt(), m_size.reminders);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomLb")).toInt(), 296);
        // No category deeper than three levels.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomLb c join CustomLb p on c.parentid=p.id"
                                          " join CustomLb g on p.parentid=g.id where g.parentid<>0"))
                     .toInt(),
                 0);
        // Customers and categories draw from one counter, which stands at the last number used.
        QCOMPARE(cn.scalar(QStringLiteral("select maxid from idtable where tablename='CustomLb'")).toInt(),
                 cn.scalar(QStringLiteral("select max(ID) from Acustom")).toInt());
        QVERIFY(cn.scalar(QStringLiteral("select min(ID) from Acustom")).toInt()
                > cn.scalar(QStringLiteral("select max(id) from CustomLb")).toInt());
        // Some customers in two categories; every customer in at least one.
        QVERIFY(cn.scalar(QStringLiteral("select count(*) from ACustomAndClass")).toInt() > m_size.customers);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from Acustom where ID not in"
                                          " (select custom_id from ACustomAndClass)"))
                     .toInt(),
                 0);
        // About 30% wish birthday reminders; pinyin codes are filled in.
        const int flagged = cn.scalar(QStringLiteral("select count(*) from Acustom where birthday_prompt='Y'")).toInt();
        QVERIFY2(flagged > m_size.customers / 5 && flagged < m_size.customers * 2 / 5, qPrintable(QString::number(flagged)));
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from Acustom where jm is null or jm=''")).toInt(), 0);
        // Reminders due today of all three kinds exist, found through the day condition.
        QVERIFY(cn.scalar(QStringLiteral("select count(*) from prompt where ") + kv::DayCondition(), kv::DayValues(m_size.today))
                    .toInt()
                >= m_size.reminders / 1000);
        QCOMPARE(cn.scalar(QStringLiteral("select count(distinct tag) from prompt")).toInt(), 3);
        // The telephone keyword finds one customer; the street keyword about one in a hundred.
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from Acustom where instr(tel1,?)>0"),
                           {kvbench::uniqueTelephone(123)})
                     .toInt(),
                 1);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from Acustom where instr(address,?)>0"),
                           {kvbench::kKeywordManyHits})
                     .toInt(),
                 m_size.customers / 100);
        QCOMPARE(cn.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestBigAccountSet)
#include "test_big_account_set.moc"
