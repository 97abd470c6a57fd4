// Today's reminders and birthdays are found through indexes on plain columns (the ISO date text,
// the stored month and day of a birthday). An account set left by an earlier version, with dates
// in older forms and indexes on the program's own year()/month()/day(), is brought to that form
// when the program opens it: every date keeps its day, the rows found are exactly those the
// functions find row by row, and no index is left that another tool cannot use.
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
    QVariant date;    // text as an older version stored it, or a Null
    QVariant upgraded;  // the text after the upgrade
};

const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

// The forms a date may be stored in: the program's own, and the ones older rows hold.
const QList<Stored> kStoredForms = {
    {1, QStringLiteral("2024-03-07"), QStringLiteral("2024-03-07")},                    // ISO date
    {2, QStringLiteral("2024-03-07 23:59:59"), QStringLiteral("2024-03-07 23:59:59")},  // ISO date-time
    {3, QStringLiteral("2024-3-7"), QStringLiteral("2024-03-07")},                      // short form
    {4, QStringLiteral("2024/3/7 9:05"), QStringLiteral("2024-03-07 09:05:00")},        // slashes, short time
    {5, QStringLiteral("2024-03-07T08:00:00"), QStringLiteral("2024-03-07 08:00:00")},  // ISO with a T
    {6, kNull, kNull},
    {7, QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29")},                    // leap day
    {8, QStringLiteral("2023-03-07"), QStringLiteral("2023-03-07")},                    // a year before
    {9, QStringLiteral("2024-03-08 00:00:00"), QStringLiteral("2024-03-08 00:00:00")},  // next day's first second
    {10, QStringLiteral("2024-03-06 23:59:59"), QStringLiteral("2024-03-06 23:59:59")},  // day before's last second
    {11, QString(), QString()},                                                         // empty text
    {12, QStringLiteral("not a date"), QStringLiteral("not a date")},                   // left as it is
    {13, QStringLiteral("2000-2-29 10:00"), QStringLiteral("2000-02-29 10:00:00")},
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

// The day conditions as the program's functions answer them, row by row.
const QString kByFunctions = QStringLiteral("year(rq)=? and month(rq)=? and day(rq)=?");
const QString kBirthdayByFunctions = QStringLiteral("birthday_prompt='Y' and month(birthDate)=? and day(birthDate)=?");

// An account set as the version before schema versions left it: the seed's tables, the indexes
// on year(), month() and day(), and `forms` written as they were.
bool makeOlderAccountSet(const QString &path, QString &err)
{
    vl::DbConnection cn(path, kv::DbPassword, QStringLiteral("KV_CREATE"));
    if (!cn.isOpen() || !kv::CreateAccountSet(cn, kv::AccountSetContent::Empty, err, 0)) {
        err += cn.errorText();
        return false;
    }
    vl::Transaction tx(cn);
    for (const char *sql : {"create index ix_prompt_day on prompt(year(rq), month(rq), day(rq))",
                            "create index ix_acustom_birthday on Acustom(month(birthDate), day(birthDate))"
                            " where birthday_prompt='Y'",
                            "create index ix_prompt_rq on prompt(rq)"}) {
        if (!cn.exec(QString::fromLatin1(sql)).isActive()) {
            err = cn.errorText();
            return false;
        }
    }
    for (const Stored &s : kStoredForms) {
        // Every second customer wants a birthday reminder; 'y' counts as 'Y'.
        const QString flag = s.id % 2 ? QStringLiteral("Y") : s.id == 2 ? QStringLiteral("y") : QStringLiteral("N");
        if (!cn.exec(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(?,?,?,?,?)"),
                     {s.id, QStringLiteral("提醒%1").arg(s.id), s.date, s.id, 0})
                 .isActive()
            || !cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,birthDate,birthday_prompt) values(?,?,?,?,?)"),
                        {s.id, QStringLiteral("K%1").arg(s.id), QStringLiteral("客户%1").arg(s.id), s.date, flag})
                    .isActive()
            || !cn.exec(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq) values(?,?,?)"), {s.id, s.id, s.date})
                    .isActive()) {
            err = cn.errorText();
            return false;
        }
    }
    return tx.commit();
}

QStringList schemaOf(const QString &path)
{
    vl::DbConnection cn(path, kv::DbPassword);
    QStringList out;
    QSqlQuery q = cn.exec(QStringLiteral("select type||' '||name||' '||coalesce(sql,'') from sqlite_master order by type,name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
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
        m_path = m_dir.filePath(QStringLiteral("older.dll"));
        QString err;
        QVERIFY2(makeOlderAccountSet(m_path, err), qPrintable(err));
        // The program's first open brings it up to date.
        kv::DataPath = m_path;
        auto cn = kv::OpenClientConnection();
        QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
        QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
    }

    void cleanupTestCase()
    {
        vl::CloseIdleConnections();
        kv::DataPath.clear();
    }

    void upgradeWritesDatesInIsoForm()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        for (const char *table : {"prompt", "Acustom", "ACustomOperation"}) {
            const QString column = QLatin1String(table) == QLatin1String("Acustom") ? QStringLiteral("birthDate")
                                                                                    : QStringLiteral("rq");
            for (const Stored &s : kStoredForms) {
                QSqlQuery q = cn.exec(QStringLiteral("select %1||'' from %2 where rowid=?").arg(column, QLatin1String(table)),
                                      {s.id});
                QVERIFY(q.next());
                // A date-time column keeps its time, a date column one only where it was stored.
                QVariant expected = s.upgraded;
                if (QLatin1String(table) == QLatin1String("ACustomOperation") && s.id == 3)
                    expected = QStringLiteral("2024-03-07 00:00:00");
                QCOMPARE(q.value(0).isNull(), expected.isNull());
                QCOMPARE(q.value(0).toString(), expected.toString());
            }
        }
        // The birthday month and day of every customer with a readable birth date.
        QCOMPARE(cn.scalar(QStringLiteral("select group_concat(ID||'='||birthMonthDay,' ') from Acustom"
                                          " where birthMonthDay is not null"))
                     .toString(),
                 QStringLiteral("1=03-07 2=03-07 3=03-07 4=03-07 5=03-07 7=02-29 8=03-07 9=03-08 10=03-06 13=02-29"));
    }

    // No index, view or trigger needs a function only the program knows, so any tool can write
    // every table; the upgraded file has the same schema as a new one.
    void upgradedFileIsLikeANewOne()
    {
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.dll"));
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(fresh, kv::AccountSetContent::Empty, err), qPrintable(err));
        QCOMPARE(schemaOf(m_path), schemaOf(fresh));
        for (const QString &entry : schemaOf(m_path)) {
            for (const char *function : {"year(", "month(", "day(", "format(", "now("})
                QVERIFY2(!entry.contains(QLatin1String(function), Qt::CaseInsensitive), qPrintable(entry));
        }
        vl::DbConnection cn(fresh, kv::DbPassword);
        QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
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
        QTest::newRow("leap day with a short time") << QDate(2000, 2, 29) << QList<int>{13};
    }

    void reminderDay()
    {
        QFETCH(QDate, day);
        QFETCH(QList<int>, expected);
        vl::DbConnection cn(m_path, kv::DbPassword);
        const QString sql = QStringLiteral("select id from prompt where ") + kv::DayCondition();
        QCOMPARE(ids(cn.exec(sql, kv::DayValues(day))), expected);
        // The same rows as the functions give row by row, and found through the index.
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt not indexed where ") + kByFunctions,
                             {day.year(), day.month(), day.day()})),
                 expected);
        QVERIFY2(plan(cn, sql, kv::DayValues(day)).contains(QLatin1String("ix_prompt_rq")),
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
        QCOMPARE(ids(cn.exec(QStringLiteral("select ID from Acustom not indexed where ") + kBirthdayByFunctions,
                             {day.month(), day.day()})),
                 expected);
        QVERIFY2(plan(cn, sql, kv::MonthDayValues(day)).contains(QLatin1String("ix_acustom_monthday")),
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
        QVERIFY(plan(cn, reminders, kv::DayValues(day)).contains(QLatin1String("ix_prompt_rq")));
        QCOMPARE(ids(cn.exec(reminders, kv::DayValues(day))), (QList<int>{1, 2, 3, 4, 5}));

        const QString filtered = QStringLiteral("select b.ID from Acustom b where (b.name1 like ? or b.tel1 like ?) and ")
            + kv::BirthdayCondition(QStringLiteral("b."));
        const QVariantList values = QVariantList{QStringLiteral("%客户%"), QStringLiteral("%客户%")} + kv::MonthDayValues(day);
        QVERIFY(plan(cn, filtered, values).contains(QLatin1String("ix_acustom_monthday")));
        QCOMPARE(ids(cn.exec(filtered, values)), (QList<int>{1, 2, 3, 5}));
    }

    // The birthdays of the upcoming days: Gregorian ones by a range of months and days, lunar
    // ones by their keys, each through its index.
    void upcomingBirthdayConditionsUseTheIndexes()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        const QString gregorianDay = QStringLiteral("select ID from Acustom where ") + kv::BirthdayCondition()
            + QStringLiteral(" and ") + kv::GregorianBirthdayTerm();
        QVERIFY2(plan(cn, gregorianDay, {QStringLiteral("03-07")}).contains(QLatin1String("ix_acustom_monthday")),
                 qPrintable(plan(cn, gregorianDay, {QStringLiteral("03-07")})));
        const QString range = QStringLiteral("select ID from Acustom where birthday_prompt='Y' and birthMonthDay>=?"
                                             " and birthMonthDay<=? and ")
            + kv::GregorianBirthdayTerm();
        QVERIFY(plan(cn, range, {QStringLiteral("03-01"), QStringLiteral("03-30")}).contains(QLatin1String("ix_acustom_monthday")));
        const QString lunar = QStringLiteral("select ID from Acustom where ") + kv::LunarBirthdayCondition(2);
        const QVariantList keys{QStringLiteral("07-15"), QStringLiteral("L07-15")};
        QVERIFY2(plan(cn, lunar, keys).contains(QLatin1String("ix_acustom_lunar")), qPrintable(plan(cn, lunar, keys)));
    }

    // Dates the program binds are written in ISO form and found through the index.
    void boundDatesAreFound()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        QVERIFY(cn.exec(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(100,'新',?,0,2)"), {QDate(2031, 1, 2)})
                    .isActive());
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                             kv::DayValues(QDate(2031, 1, 2)))),
                 QList<int>{100});
        QVERIFY(cn.exec(QStringLiteral("update prompt set rq=? where id=100"), {QDateTime(QDate(2031, 1, 3), QTime(10, 0))})
                    .isActive());
        QCOMPARE(cn.scalar(QStringLiteral("select rq||'' from prompt where id=100")).toString(),
                 QStringLiteral("2031-01-03 10:00:00"));
        QCOMPARE(ids(cn.exec(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                             kv::DayValues(QDate(2031, 1, 3)))),
                 QList<int>{100});
        QVERIFY(cn.exec(QStringLiteral("delete from prompt where id=100")).isActive());
        QCOMPARE(cn.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A file that cannot be written stays at its version and says why; the next open that can
    // write brings it up to date.
    void readOnlyFileKeepsItsVersion()
    {
        const QString old = m_dir.filePath(QStringLiteral("readonly.dll"));
        QString err;
        QVERIFY2(makeOlderAccountSet(old, err), qPrintable(err));
        {
            vl::DbConnection cn(old, kv::DbPassword, QStringLiteral("KV_READONLY"));
            QVERIFY(!kv::UpgradeSchema(cn, err));
            QVERIFY2(err.contains(QLatin1String("readonly")), qPrintable(err));
            QCOMPARE(kv::SchemaVersion(cn, err), 0);
        }
        vl::DbConnection cn(old, kv::DbPassword);
        QVERIFY2(kv::UpgradeSchema(cn, err), qPrintable(err));
        QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
        QVERIFY2(kv::UpgradeSchema(cn, err), qPrintable(err));  // nothing left to do
        QCOMPARE(schemaOf(old), schemaOf(m_path));
    }
};

QTEST_GUILESS_MAIN(TestDateConditions)
#include "test_date_conditions.moc"
