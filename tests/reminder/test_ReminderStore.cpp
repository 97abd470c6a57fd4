// The reminder and birthday stores without the forms: the three blocks and their order, the
// day's reminders and birthdays against a fixed day, the kind chosen by the form's controls,
// saving and deleting, and text with ', % and _.
#include "ReminderFixture.h"
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/ReminderStore.h"
#include "app/data/Dbms.h"

namespace {

// "id:customer" of each listed reminder, in order.
QStringList listed(const kv::ReminderList &rows)
{
    // Reads through the list's per-index accessors, so each entry shows the reminder number and
    // the customer text the list gives for it.
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
        out << QStringLiteral("%1:%2").arg(rows.id(i)).arg(rows.customer(i));
    return out;
}

// Keeps the store's order, so comparing the ids checks order as well as membership.
QList<qint64> ids(const QList<kv::BirthdayCustomer> &rows)
{
    QList<qint64> out;
    for (const kv::BirthdayCustomer &c : rows)
        out << c.id;
    return out;
}

}  // namespace

// Lets ReminderKind be a column type of the QTest data rows.
Q_DECLARE_METATYPE(kv::ReminderKind)

class TestReminderStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;

private Q_SLOTS:
    void init()
    {
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
    }
    void cleanup()
    {
        data.reset();
        kvtest::checkTestEnd();
    }

    // Tags 0, 1 and 2 mean one customer, all customers and nobody. The expected order follows from
    // the dates and numbers set up here.
    void threeBlocksInOrder()
    {
        QVERIFY(data->addCustomer(1, QStringLiteral("C001"), QStringLiteral("甲公司")));
        QVERIFY(data->addCustomer(2, QStringLiteral("C002"), QStringLiteral("乙商行")));
        QVERIFY(data->addReminder(1, QStringLiteral("回访乙"), QDate(2026, 3, 5), 2, 0));
        QVERIFY(data->addReminder(2, QStringLiteral("元旦问候"), QDate(2026, 1, 1), 0, 1));
        QVERIFY(data->addReminder(3, QStringLiteral("回访甲"), QDate(2026, 1, 10), 1, 0));
        QVERIFY(data->addReminder(4, QStringLiteral("交税"), QDate(2025, 1, 1), 0, 2));
        QVERIFY(data->addReminder(5, QStringLiteral("春节问候"), QDate(2020, 1, 25), 0, 1));
        // Customer 99 does not exist and reminder 7 has tag 0 with khid 0. Neither may show in any
        // block.
        QVERIFY(data->addReminder(6, QStringLiteral("已删除的客户"), QDate(2026, 2, 1), 99, 0));
        QVERIFY(data->addReminder(7, QStringLiteral("无客户编号"), QDate(2026, 2, 1), 0, 0));
        QVERIFY(data->addReminder(8, QStringLiteral("年检"), QDate(2030, 6, 1), 0, 2));
        QVERIFY(data->addReminder(9, QStringLiteral("同日回访甲"), QDate(2026, 1, 10), 1, 0));
        // Older rows hold short dates: they take their place by the date, not by the text.
        QVERIFY(data->addReminder(10, QStringLiteral("短日期"), QStringLiteral("2026-1-9"), 2, 0));
        // A row of no kind (tag left empty by an older program) belongs to no block.
        QVERIFY(data->addReminder(11, QStringLiteral("无类别"), QDate(2026, 1, 5), 1, 0));
        // addReminder always binds a number for tag, so the empty tag is written afterwards.
        QVERIFY(data->run(QStringLiteral("update prompt set tag=null where id=11"), {}));

        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        kv::ReminderList rows;
        QVERIFY2(store.all(rows) == kv::Outcome::Done, qPrintable(store.errorText()));
        // One customer's reminders by date (equal dates by number), then all customers, then
        // nobody, each of those in the order entered; the deleted customer's and the one
        // without a customer number are not listed.
        QCOMPARE(listed(rows), QStringList({"10:乙商行", "3:甲公司", "9:甲公司", "1:乙商行", "2:全部客户", "5:全部客户", "4:无", "8:无"}));
        // The short text "2026-1-9" is read back as 9 January and listed first. As text it would
        // sort after "2026-01-10", because '1' follows '0'.
        QCOMPARE(rows.at(0).rq, QDate(2026, 1, 9));
        QCOMPARE(rows.at(1).number1, QStringLiteral("C001"));
        QCOMPARE(rows.at(1).khid, 1);
        QCOMPARE(rows.at(1).rq, QDate(2026, 1, 10));
        QCOMPARE(rows.at(1).content, QStringLiteral("回访甲"));
        // An all-customers row has no customer number and khid 0.
        QCOMPARE(rows.at(4).number1, QString());
        QCOMPARE(rows.at(4).khid, 0);
        // The first row of the nobody block.
        QCOMPARE(rows.at(6).content, QStringLiteral("交税"));
    }

    // Each reminder about one customer shows that customer's code and name, whether the
    // customer numbers lie close together (looked up through a table by number) or far apart;
    // a number between, below or above the customers' finds nobody.
    void customerOfEachReminder_data()
    {
        QTest::addColumn<QList<qint64>>("customers");
        QTest::newRow("close together") << QList<qint64>{3, 4, 6, 9};
        // 9000000000 is above the 32-bit range, so a khid must be kept as 64-bit to match.
        QTest::newRow("far apart") << QList<qint64>{3, 70000, 5000000, 9000000000LL};
    }

    // Customers are added in rising order with reminders 100, 99, 98 and 97, all on one day.
    // prepend builds the expected list in rising reminder number: 97 for the highest customer
    // first, 100 last.
    void customerOfEachReminder()
    {
        QFETCH(QList<qint64>, customers);
        QStringList expected;
        for (int i = 0; i < customers.size(); ++i) {
            const qint64 id = customers[i];
            QVERIFY(data->addCustomer(id, QStringLiteral("N%1").arg(id), QStringLiteral("客户%1").arg(id)));
            // Entered in the reverse order of the customers, all on one day: listed by number.
            QVERIFY(data->addReminder(100 - i, QStringLiteral("r"), QDate(2026, 1, 1), id, 0));
            expected.prepend(QStringLiteral("%1:%2:N%3:客户%3").arg(100 - i).arg(id).arg(id));
        }
        int gone = 200;
        // The missing numbers are 1 (below every customer), 5 (between two customers in both rows)
        // and one above the last. Reminders 201 to 203 point at them and must not be listed.
        for (const qint64 missing : {qint64(1), qint64(5), customers.last() + 1})
            QVERIFY(data->addReminder(++gone, QStringLiteral("gone"), QDate(2026, 1, 1), missing, 0));
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        kv::ReminderList rows;
        QVERIFY2(store.all(rows) == kv::Outcome::Done, qPrintable(store.errorText()));
        QStringList shown;
        for (int i = 0; i < rows.size(); ++i)
            shown << QStringLiteral("%1:%2:%3:%4").arg(rows.id(i)).arg(rows.khid(i)).arg(rows.number1(i), rows.customer(i));
        QCOMPARE(shown, expected);
    }

    // TargetOf turns the form's "all" tick and chosen customer into a kind and khid. The tick
    // overrides a chosen customer and sets khid to 0. Without the tick, a nonzero id gives
    // OneCustomer and 0 gives NoCustomer.
    void targetOfControls_data()
    {
        QTest::addColumn<bool>("allTicked");
        QTest::addColumn<qint64>("customerId");
        QTest::addColumn<kv::ReminderKind>("kind");
        QTest::addColumn<qint64>("khid");
        QTest::newRow("nothing chosen") << false << qint64(0) << kv::ReminderKind::NoCustomer << qint64(0);
        QTest::newRow("one customer") << false << qint64(12) << kv::ReminderKind::OneCustomer << qint64(12);
        QTest::newRow("all customers") << true << qint64(0) << kv::ReminderKind::AllCustomers << qint64(0);
        QTest::newRow("all ticked after choosing") << true << qint64(12) << kv::ReminderKind::AllCustomers << qint64(0);
    }

    void targetOfControls()
    {
        QFETCH(bool, allTicked);
        QFETCH(qint64, customerId);
        QFETCH(kv::ReminderKind, kind);
        QFETCH(qint64, khid);
        const kv::ReminderTarget target = kv::TargetOf(allTicked, customerId);
        QCOMPARE(target.kind, kind);
        QCOMPARE(target.khid, khid);
    }

    void dueOnFixedDay_data()
    {
        // The same date is written on a reminder of customer `khid`, one for all customers and
        // one about nobody; the day asked for is 7 March 2026.
        QTest::addColumn<QVariant>("rq");
        QTest::addColumn<qint64>("khid");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"10:甲公司", "11:全部客户", "12:无"};
        QTest::newRow("today") << QVariant(QDate(2026, 3, 7)) << qint64(1) << all;
        // A time of day on the stored date does not change the day it is due.
        QTest::newRow("today 23:59") << QVariant("2026-03-07 23:59:00") << qint64(1) << all;
        // The older "yyyy/M/d H:mm" text is read by its calendar day too.
        QTest::newRow("today, older short form") << QVariant("2026/3/7 9:05") << qint64(1) << all;
        QTest::newRow("today of last year") << QVariant(QDate(2025, 3, 7)) << qint64(1) << QStringList();
        // One second before midnight of the day before is not today.
        QTest::newRow("yesterday 23:59") << QVariant("2026-03-06 23:59:59") << qint64(1) << QStringList();
        QTest::newRow("tomorrow") << QVariant(QDate(2026, 3, 8)) << qint64(1) << QStringList();
        // Customer 77 does not exist, so its row is dropped and only the all-customers and nobody
        // rows stay.
        QTest::newRow("today, customer deleted") << QVariant(QDate(2026, 3, 7)) << qint64(77) << all.mid(1);
        // A NULL date is due on no day.
        QTest::newRow("no date") << QVariant() << qint64(1) << QStringList();
    }

    void dueOnFixedDay()
    {
        QFETCH(QVariant, rq);
        QFETCH(qint64, khid);
        QFETCH(QStringList, expected);
        QVERIFY(data->addCustomer(1, QStringLiteral("C001"), QStringLiteral("甲公司")));
        QVERIFY(data->addReminder(10, QStringLiteral("试验"), rq, khid, 0));
        QVERIFY(data->addReminder(11, QStringLiteral("全体"), rq, 0, 1));
        QVERIFY(data->addReminder(12, QStringLiteral("自己"), rq, 0, 2));
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        kv::ReminderList rows;
        QVERIFY2(store.dueOn(QDate(2026, 3, 7), rows) == kv::Outcome::Done, qPrintable(store.errorText()));
        QCOMPARE(listed(rows), expected);
    }

    // Each row names a day and the customers whose birthdays BirthdayStore lists on it. 29
    // February birthdays (customers 1 and 5) appear only on 29 February of a leap year. Neither 28
    // February nor 1 March of 2023 takes them. Customer 2's 28 February comes up in both years.
    void birthdaysOnFixedDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("29 February of a leap year") << QDate(2024, 2, 29) << QList<qint64>{1, 5};
        QTest::newRow("28 February of a leap year") << QDate(2024, 2, 28) << QList<qint64>{2};
        QTest::newRow("28 February of another year") << QDate(2023, 2, 28) << QList<qint64>{2};
        QTest::newRow("1 March of another year") << QDate(2023, 3, 1) << QList<qint64>{};
        QTest::newRow("10 October") << QDate(2026, 10, 10) << QList<qint64>{4};
    }

    void birthdaysOnFixedDay()
    {
        QFETCH(QDate, day);
        QFETCH(QList<qint64>, expected);
        const QString y = QStringLiteral("Y");
        // Customers 3 (flag N), 6 (no birth date) and 7 (empty flag) are never expected on any
        // day.
        QVERIFY(data->addCustomer(1, "C1", "闰日生", QDate(1988, 2, 29), y));
        QVERIFY(data->addCustomer(2, "C2", "二月末", QDate(1990, 2, 28), y));
        QVERIFY(data->addCustomer(3, "C3", "不提醒", QDate(1988, 2, 29), QStringLiteral("N")));
        // A date with a time still matches by month and day: 10 October finds customer 4.
        QVERIFY(data->addCustomer(4, "C4", "短格式", QStringLiteral("1975-10-10 08:00:00"), y));
        // The older "1992/2/29" text is read as 29 February and lists customer 5 on 2024-02-29.
        QVERIFY(data->addCustomer(5, "C5", "旧格式", QStringLiteral("1992/2/29"), y));
        QVERIFY(data->addCustomer(6, "C6", "无生日", QVariant(), y));
        QVERIFY(data->addCustomer(7, "C7", "空标志", QDate(1988, 2, 29), QString()));
        auto cn = kv::OpenClientConnection();
        kv::BirthdayStore store(cn);
        QList<kv::BirthdayCustomer> rows;
        QVERIFY2(store.on(day, rows) == kv::Outcome::Done, qPrintable(store.errorText()));
        QCOMPARE(ids(rows), expected);
    }

    // A customer written with every column filled, to check that each one reaches the
    // BirthdayCustomer fields unchanged.
    void birthdayRowFields()
    {
        QVERIFY(data->run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,birthDate,birthday_prompt,address,tel1,"
                                         "tel2,tel3,yb,lxr) values(8,'K8','丙公司','BGS','1980-05-06','Y','人民路1号',"
                                         "'010-1','010-2','010-3','100000','王先生')")));
        auto cn = kv::OpenClientConnection();
        kv::BirthdayStore store(cn);
        QList<kv::BirthdayCustomer> rows;
        QCOMPARE(store.on(QDate(2026, 5, 6), rows), kv::Outcome::Done);
        QCOMPARE(rows.size(), 1);
        const kv::BirthdayCustomer &c = rows.first();
        QCOMPARE(QStringList({c.number1, c.name1, c.jm, c.address, c.tel1, c.tel2, c.yb, c.lxr}),
                 QStringList({"K8", "丙公司", "BGS", "人民路1号", "010-1", "010-2", "100000", "王先生"}));
        // The text '1980-05-06' comes back as a QDate, which is why 2026-05-06 finds this
        // customer.
        QCOMPARE(c.birthDate, QDate(1980, 5, 6));
    }

    // The filter is matched as typed, letter case aside, in name1, jm, address and tel3. % and _
    // count as ordinary characters. "100%" misses customer 5's "1000号", which a wildcard % would
    // match. "a_b" misses "aXb商店". Customer 4 fills none of those columns and stays out even for
    // the empty filter.
    void birthdayFilterAsTyped_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("apostrophe") << "O'B" << QList<qint64>{1};
        QTest::newRow("apostrophe alone") << "'" << QList<qint64>{1};
        QTest::newRow("percent") << "100%" << QList<qint64>{2};
        QTest::newRow("underscore") << "a_b" << QList<qint64>{3};
        QTest::newRow("letter case aside") << "o'b" << QList<qint64>{1};
        QTest::newRow("pinyin code") << "XYZ" << QList<qint64>{3};
        QTest::newRow("telephone 3") << "139" << QList<qint64>{2};
        QTest::newRow("nobody") << "没有的人" << QList<qint64>{};
        QTest::newRow("empty: all with a searched column") << "" << QList<qint64>{1, 2, 3, 5};
    }

    void birthdayFilterAsTyped()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, expected);
        const QString sql = QStringLiteral("insert into Acustom(ID,number1,name1,jm,address,tel3,birthDate,birthday_prompt)"
                                           " values(?,?,?,?,?,?,'1990-07-01','Y')");
        // A NULL typed as a string, bound where a column is left empty.
        const QVariant null(QMetaType(QMetaType::QString));
        QVERIFY(data->run(sql, {1, "K1", "O'Brien", null, null, null}));
        QVERIFY(data->run(sql, {2, "K2", "百分", null, "长安街100%号", "13900000000"}));
        QVERIFY(data->run(sql, {3, "K3", "a_b商店", "xyz", null, null}));
        QVERIFY(data->run(sql, {4, "K4", null, null, null, null}));  // nothing to search in
        QVERIFY(data->run(sql, {5, "K5", "aXb商店", null, "长安街1000号", null}));
        auto cn = kv::OpenClientConnection();
        kv::BirthdayStore store(cn);
        QList<kv::BirthdayCustomer> rows;
        QVERIFY2(store.on(QDate(2026, 7, 1), filter, rows) == kv::Outcome::Done, qPrintable(store.errorText()));
        QCOMPARE(ids(rows), expected);
    }

    void saveChangeAndDelete()
    {
        QVERIFY(data->addCustomer(5, QStringLiteral("C005"), QStringLiteral("丁公司")));
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        // Text holding ', %, _ and a backslash must be stored and read back exactly.
        const QString text = QStringLiteral("It's 100% _done_ \\ ok");
        qint64 first = 0, second = 0;
        QVERIFY2(store.add(text, QDate(2026, 4, 1), kv::TargetOf(false, 5), &first) == kv::Outcome::Done, qPrintable(store.errorText()));
        QCOMPARE(store.add(QStringLiteral("全体"), QDate(2026, 4, 2), kv::TargetOf(true, 5), &second), kv::Outcome::Done);
        // Numbers come from the counter 'prompt', one after the other.
        QCOMPARE(second, first + 1);
        // The counter row keeps the last number it gave out.
        QCOMPARE(data->column("select maxid from idtable where tablename='prompt'"), QStringList{QString::number(second)});
        QCOMPARE(data->storedReminder(first), QStringLiteral("%1|5|0|%2|2026-04-01").arg(first).arg(text));
        QCOMPARE(data->storedReminder(second), QStringLiteral("%1|0|1|全体|2026-04-02").arg(second));

        kv::ReminderList rows;
        QCOMPARE(store.all(rows), kv::Outcome::Done);
        QCOMPARE(rows.at(0).content, text);
        QCOMPARE(rows.at(0).number1, QStringLiteral("C005"));

        // change takes the version last read. It is 0 after add, and this change raises it to 1,
        // so the next change passes 1. TargetOf(false, 0) stores khid 0 with tag 2.
        QCOMPARE(store.change(first, 0, QStringLiteral("改'为无"), QDate(2026, 5, 1), kv::TargetOf(false, 0)), kv::Outcome::Done);
        QCOMPARE(data->storedReminder(first), QStringLiteral("%1|0|2|改'为无|2026-05-01").arg(first));
        QCOMPARE(store.change(first, 1, QStringLiteral("改回"), QDate(2026, 5, 1), kv::TargetOf(false, 5)), kv::Outcome::Done);
        QCOMPARE(data->storedReminder(first), QStringLiteral("%1|5|0|改回|2026-05-01").arg(first));

        QCOMPARE(store.remove(first), kv::Outcome::Done);
        // storedReminder gives an empty string once the row is gone. Removing one reminder leaves
        // the other.
        QCOMPARE(data->storedReminder(first), QString());
        QCOMPARE(data->storedReminder(second).isEmpty(), false);
    }

    // Each refusal returns its own outcome and leaves the table as it was. The count at the end
    // shows that no refused call added a row.
    void refusals()
    {
        QVERIFY(data->addCustomer(5, QStringLiteral("C005"), QStringLiteral("丁公司")));
        QVERIFY(data->addReminder(1, QStringLiteral("旧"), QDate(2026, 1, 1), 0, 2));
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        // A reminder removed meanwhile is not brought back by saving it.
        QCOMPARE(store.change(42, 0, QStringLiteral("新"), QDate(2026, 1, 1), kv::TargetOf(false, 0)), kv::Outcome::Gone);
        QCOMPARE(data->storedReminder(42), QString());
        // A customer deleted meanwhile: the reminder would never be listed.
        QCOMPARE(store.add(QStringLiteral("新"), QDate(2026, 1, 1), kv::TargetOf(false, 6)), kv::Outcome::Dangling);
        QCOMPARE(store.change(1, 0, QStringLiteral("新"), QDate(2026, 1, 1), kv::TargetOf(false, 6)), kv::Outcome::Dangling);
        QCOMPARE(data->storedReminder(1), QStringLiteral("1|0|2|旧|2026-01-01"));
        // Saved by another user since it was read (at version 0): refused, nothing written.
        QVERIFY(data->run(QStringLiteral("update prompt set content='他人',rowVersion=rowVersion+1 where id=1")));
        QCOMPARE(store.change(1, 0, QStringLiteral("新"), QDate(2026, 1, 1), kv::TargetOf(false, 0)), kv::Outcome::Changed);
        QCOMPARE(data->storedReminder(1), QStringLiteral("1|0|2|他人|2026-01-01"));
        // Passing the current version, 1, is accepted.
        QCOMPARE(store.change(1, 1, QStringLiteral("新"), QDate(2026, 1, 1), kv::TargetOf(false, 0)), kv::Outcome::Done);
        QCOMPARE(data->column("select count(*) from prompt"), QStringList{"1"});
    }

    // With the prompt table dropped, both reading and adding return Failed, and errorText names
    // the table.
    void databaseErrorIsReported()
    {
        QVERIFY(data->run(QStringLiteral("drop table prompt")));
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        kv::ReminderList rows;
        QCOMPARE(store.all(rows), kv::Outcome::Failed);
        QVERIFY2(store.errorText().contains(QStringLiteral("prompt")), qPrintable(store.errorText()));
        QCOMPARE(store.add(QStringLiteral("x"), QDate(2026, 1, 1), kv::TargetOf(false, 0)), kv::Outcome::Failed);
        QVERIFY(store.errorText().contains(QStringLiteral("prompt")));
    }
};

QTEST_GUILESS_MAIN(TestReminderStore)
#include "test_ReminderStore.moc"
