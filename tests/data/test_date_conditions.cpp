// Today's reminders and birthdays are found through indexes on year(), month() and day(): the
// rows must be exactly those the functions find row by row, whatever form a date is stored in,
// and account sets made without those indexes get them when opened.
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Stored {
    int id;
    QVariant date;  // text as stored, or a Null
};

// The forms a date may be stored in: the program's own, and the short ones older rows hold.
const QList<Stored> kStoredForms = {
    {1, QStringLiteral("2024-03-07")},           // ISO date
    {2, QStringLiteral("2024-03-07 23:59:59")},  // ISO date-time, last second of the day
    {3, QStringLiteral("2024-3-7")},             // short form
    {4, QStringLiteral("2024/3/7 9:05")},        // slashes and a short time
    {5, QStringLiteral("2024-03-07T08:00:00")},  // ISO with a T
    {6, QVariant(QMetaType(QMetaType::QString))},  // Null
    {7, QStringLiteral("2024-02-29")},           // leap day
    {8, QStringLiteral("2023-03-07")},           // the same day a year before
    {9, QStringLiteral("2024-03-08 00:00:00")},  // the next day's first second
    {10, QStringLiteral("2024-03-06 23:59:59")},  // the day before's last second
    {11, QString()},                              // empty text
    {12, QStringLiteral("not a date")},
    {13, QStringLiteral("2000-02-29 10:00:00")},
    {14, QStringLiteral("2024-02-30")},           // no such day
};

QList<int> ids(QSqlQuery q)
{
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

QString plan(vl::DbConnection &cn, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = cn.exec(QStringLiteral("explain query plan ") + sql, values);
    QString text;
    while (q.next())
        text += q.value(3).toString() + QLatin1Char('\n');
    return text;
}

}  // namespace

class TestDateConditions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("dates.dll"));
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(m_path, kv::AccountSetContent::Empty, err), qPrintable(err));
        vl::DbConnection cn(m_path, kv::DbPassword);
        vl::Transaction tx(cn);
        for (const Stored &s : kStoredForms) {
            QVERIFY2(cn.exec(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(?,?,?,?,?)"),
                             {s.id, QStringLiteral("提醒%1").arg(s.id), s.date, s.id, 0})
                         .isActive(),
                     qPrintable(cn.errorText()));
            // Every second customer wants a birthday reminder; 'y' counts as 'Y'.
            const QString flag = s.id % 2 ? QStringLiteral("Y") : s.id == 2 ? QStringLiteral("y") : QStringLiteral("N");
            QVERIFY2(cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,birthDate,birthday_prompt) values(?,?,?,?,?)"),
                             {s.id, QStringLiteral("K%1").arg(s.id), QStringLiteral("客户%1").arg(s.id), s.date, flag})
                         .isActive(),
                     qPrintable(cn.errorText()));
        }
        QVERIFY(tx.commit());
    }

    void reminderDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("a day in every stored form") << QDate(2024, 3, 7) << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QList<int>{7};
        QTest::newRow("the same day a year before") << QDate(2023, 3, 7) << QList<int>{8};
        QTest::newRow("next day from its first second") << QDate(2024, 3, 8) << QList<int>{9};
        QTest::newRow("day before up to its last second") << QDate(2024, 3, 6) << QList<int>{10};
        QTest::newRow("a day without reminders") << QDate(2024, 3, 1) << QList<int>{};
    }

    void reminderDay()
    {
        QFETCH(QDate, day);
        QFETCH(QList<int>, expected);
        vl::DbConnection cn(m_path, kv::DbPassword);
        const QString sql = QStringLiteral("select id from prompt where ") + kv::DayCondition();
        QCOMPARE(ids(cn.exec(sql, kv::DayValues(day))), expected);
        // The same rows as the functions give row by row, and found through the index.
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt not indexed where ") + kv::DayCondition(),
                             kv::DayValues(day))),
                 expected);
        QVERIFY2(plan(cn, sql, kv::DayValues(day)).contains(QLatin1String("ix_prompt_day")),
                 qPrintable(plan(cn, sql, kv::DayValues(day))));
    }

    void birthday_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<int>>("expected");
        // Customers 1, 3, 5 wish reminders and were born on 7 March (2024, in three forms), 2 ('y')
        // too; 4 and 8 carry 'N'.
        QTest::newRow("7 March of any year, flag Y or y") << QDate(2025, 3, 7) << QList<int>{1, 2, 3, 5};
        QTest::newRow("29 February in a leap year") << QDate(2028, 2, 29) << QList<int>{7, 13};
        QTest::newRow("no 29 February: not on 28 February") << QDate(2027, 2, 28) << QList<int>{};
        QTest::newRow("no 29 February: not on 1 March") << QDate(2027, 3, 1) << QList<int>{};
        QTest::newRow("flag N never listed") << QDate(2025, 3, 8) << QList<int>{9};
    }

    void birthday()
    {
        QFETCH(QDate, day);
        QFETCH(QList<int>, expected);
        vl::DbConnection cn(m_path, kv::DbPassword);
        const QString sql = QStringLiteral("select ID from Acustom where ") + kv::BirthdayCondition();
        QCOMPARE(ids(cn.exec(sql, kv::MonthDayValues(day))), expected);
        QCOMPARE(ids(cn.exec(QStringLiteral("select ID from Acustom not indexed where ") + kv::BirthdayCondition(),
                             kv::MonthDayValues(day))),
                 expected);
        QVERIFY2(plan(cn, sql, kv::MonthDayValues(day)).contains(QLatin1String("ix_acustom_birthday")),
                 qPrintable(plan(cn, sql, kv::MonthDayValues(day))));
    }

    // Today's window reads reminders joined to their customers and birthdays with a filter.
    void conditionsInJoinsAndFiltersUseTheIndexes()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        const QDate day(2024, 3, 7);
        const QString reminders = QStringLiteral(
            "select a.id from prompt a inner join ACustom b on a.khid=b.id where a.khid<>0 and tag=0 and ")
            + kv::DayCondition(QStringLiteral("a.rq")) + QStringLiteral(" order by a.rq");
        QVERIFY(plan(cn, reminders, kv::DayValues(day)).contains(QLatin1String("ix_prompt_day")));
        QCOMPARE(ids(cn.exec(reminders, kv::DayValues(day))), (QList<int>{1, 2, 3, 4, 5}));

        const QString filtered = QStringLiteral("select b.ID from Acustom b where (b.name1 like ? or b.tel1 like ?) and ")
            + kv::BirthdayCondition(QStringLiteral("b."));
        const QVariantList values{QStringLiteral("%客户%"), QStringLiteral("%客户%"), 3, 7};
        QVERIFY(plan(cn, filtered, values).contains(QLatin1String("ix_acustom_birthday")));
        QCOMPARE(ids(cn.exec(filtered, values)), (QList<int>{1, 2, 3, 5}));
    }

    // Rows written after the index exists are found through it, in any form.
    void newRowsAreIndexed()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        QVERIFY(cn.exec(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(100,'新',?,0,2)"),
                        {QStringLiteral("2031-1-2")})
                    .isActive());
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                             kv::DayValues(QDate(2031, 1, 2)))),
                 QList<int>{100});
        QVERIFY(cn.exec(QStringLiteral("update prompt set rq=? where id=100"), {QStringLiteral("2031-01-03 10:00:00")})
                    .isActive());
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                             kv::DayValues(QDate(2031, 1, 3)))),
                 QList<int>{100});
        QVERIFY(cn.exec(QStringLiteral("delete from prompt where id=100")).isActive());
        QCOMPARE(cn.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }

    // An account set made before these indexes existed gets them the first time it is opened.
    void olderAccountSetGetsTheIndexes()
    {
        const QString old = m_dir.filePath(QStringLiteral("old.dll"));
        QVERIFY(QFile::copy(m_path, old));
        {
            vl::DbConnection cn(old, kv::DbPassword);
            QVERIFY(cn.exec(QStringLiteral("drop index ix_prompt_day")).isActive());
            QVERIFY(cn.exec(QStringLiteral("drop index ix_acustom_birthday")).isActive());
        }
        kv::DataPath = old;
        {
            auto cn = kv::OpenClientConnection();
            QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name in "
                                              "('ix_prompt_day','ix_acustom_birthday')"))
                         .toInt(),
                     2);
            QVERIFY(cn.errorText().isEmpty());
            QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                                 kv::DayValues(QDate(2024, 3, 7)))),
                     (QList<int>{1, 2, 3, 4, 5}));
        }
        kv::DataPath.clear();
    }
};

QTEST_GUILESS_MAIN(TestDateConditions)
#include "test_date_conditions.moc"
