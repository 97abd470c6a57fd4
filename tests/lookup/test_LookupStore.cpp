// The lookup-list store without the form: order parsing, duplicates, numbering and changes.
#include "support/AccountSetFixture.h"
#include "app/lookup/LookupStore.h"

#include <cmath>

class TestLookupStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::AccountSetFixture> data;

private Q_SLOTS:
    void init()
    {
        // The Empty content starts with an empty cssz table; duplicates relies on this, because
        // its select over the whole table expects only the two rows it adds itself.
        data = std::make_unique<kvtest::AccountSetFixture>(kv::AccountSetContent::Empty);
        QVERIFY(data->created);
    }
    void cleanup() { data.reset(); kvtest::checkTestEnd(); }

    // Accepted rows cover a sign, a leading or trailing point, an exponent and blanks around the
    // number. Refused rows cover empty and blank text, trailing letters, an inner blank, a decimal
    // comma, hex, inf, nan, full-width digits and "1e999", which lies beyond the range of a
    // double.
    void orderText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "2" << true << 2.0;
        QTest::newRow("fraction") << "2.5" << true << 2.5;
        QTest::newRow("blanks around") << "  3.25\t" << true << 3.25;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "7." << true << 7.0;
        QTest::newRow("signs") << "-4" << true << -4.0;
        QTest::newRow("plus") << "+4" << true << 4.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("number then letters") << "12abc" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("too large") << "1e999" << false << 0.0;
        QTest::newRow("full-width digits") << "２" << false << 0.0;
    }

    void orderText()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // For a refused row only the absence of a value is checked; the 0.0 in its value column is
        // never read.
        const std::optional<double> parsed = kv::ParseLookupOrder(text);
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*parsed, value);
    }

    void orderDisplay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole real") << QVariant(2.0) << "2";
        QTest::newRow("fraction") << QVariant(2.5) << "2.5";
        QTest::newRow("negative") << QVariant(-0.25) << "-0.25";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so "0.3" is shown only if the display does
        // not print every significant digit.
        QTest::newRow("no binary noise") << QVariant(0.1 + 0.2) << "0.3";
        // A null QVariant of type Double must display as an empty string, not as "0".
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << "";
    }

    void orderDisplay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(kv::FormatLookupOrder(stored), shown);
    }

    // add reports the new number through its last argument, and numbers grow with each add.
    // entries(4) sorts by order, not by number: "乙" (order 2) is added first and " 甲 " (order 1)
    // second, so " 甲 " comes first, stored trimmed as "甲". The entry in list 5 stays out of list
    // 4.
    void addNumbersAndOrders()
    {
        vl::DbConnection cn(data->path, kv::DbPassword);
        kv::LookupStore store(cn);
        qint64 first = 0, second = 0, other = 0;
        QCOMPARE(store.add(4, QStringLiteral("乙"), 2, &first), kv::Outcome::Done);
        QCOMPARE(store.add(4, QStringLiteral(" 甲 "), 1, &second), kv::Outcome::Done);
        QCOMPARE(store.add(5, QStringLiteral("甲"), 0, &other), kv::Outcome::Done);
        QVERIFY(first > 0);
        QVERIFY(second > first);
        QList<kv::LookupEntry> entries;
        QCOMPARE(store.entries(4, entries), kv::Outcome::Done);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].id, second);
        QCOMPARE(entries[0].mc, QStringLiteral("甲"));
        QCOMPARE(entries[0].sl.toDouble(), 1.0);
        QCOMPARE(entries[1].id, first);
        // The same list is passed again and comes back empty, so entries replaces its contents
        // rather than appending to them.
        QCOMPARE(store.entries(7, entries), kv::Outcome::Done);
        QVERIFY(entries.isEmpty());
    }

    // checkName compares trimmed names without regard to case, and only within one list. Its third
    // argument is an entry number to leave out, so an entry never clashes with its own name. "Vi_"
    // not matching "Vip" shows the underscore is taken literally. add and change answer Duplicate
    // on the same rule.
    void duplicates()
    {
        vl::DbConnection cn(data->path, kv::DbPassword);
        kv::LookupStore store(cn);
        qint64 id = 0;
        QCOMPARE(store.add(0, QStringLiteral("Vip"), 1, &id), kv::Outcome::Done);
        QCOMPARE(store.checkName(0, QStringLiteral("Vip")), kv::Outcome::Duplicate);
        QCOMPARE(store.checkName(0, QStringLiteral(" vip ")), kv::Outcome::Duplicate);  // letter case aside
        QCOMPARE(store.checkName(0, QStringLiteral("Vip"), id), kv::Outcome::Done);
        QCOMPARE(store.checkName(1, QStringLiteral("Vip")), kv::Outcome::Done);
        QCOMPARE(store.checkName(0, QStringLiteral("Vi_")), kv::Outcome::Done);  // no wildcards
        QCOMPARE(store.add(0, QStringLiteral("VIP "), 2), kv::Outcome::Duplicate);
        qint64 other = 0;
        QCOMPARE(store.add(0, QStringLiteral("Normal"), 2, &other), kv::Outcome::Done);
        QCOMPARE(store.change(other, 0, QStringLiteral("vip"), 2), kv::Outcome::Duplicate);
        // Renaming an entry to its own name is allowed and still saves the new order 3; the
        // refused rename of "Normal" leaves that row as it was.
        QCOMPARE(store.change(id, 0, QStringLiteral("Vip"), 3), kv::Outcome::Done);
        QCOMPARE(data->column(QStringLiteral("select mc from cssz order by id")),
                 (QStringList{QStringLiteral("Vip"), QStringLiteral("Normal")}));
        const QStringList orders = data->column(QStringLiteral("select sl from cssz order by id"));
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders[0].toDouble(), 3.0);
        QCOMPARE(orders[1].toDouble(), 2.0);
    }

    // After remove, change answers Gone, and the select shows that it does not insert the entry
    // again.
    void changeOfARemovedEntryFails()
    {
        vl::DbConnection cn(data->path, kv::DbPassword);
        kv::LookupStore store(cn);
        qint64 id = 0;
        QCOMPARE(store.add(2, QStringLiteral("甲"), 1, &id), kv::Outcome::Done);
        QCOMPARE(store.remove(id), kv::Outcome::Done);
        QCOMPARE(store.change(id, 2, QStringLiteral("乙"), 1), kv::Outcome::Gone);
        QVERIFY(data->column(QStringLiteral("select mc from cssz")).isEmpty());
    }

    void failuresCarryTheDriverText()
    {
        // The table is dropped through the fixture's own connection before the store opens its
        // connection, so every store call meets the missing table.
        QVERIFY(data->run(QStringLiteral("drop table cssz")));
        vl::DbConnection cn(data->path, kv::DbPassword);
        kv::LookupStore store(cn);
        QList<kv::LookupEntry> entries;
        QCOMPARE(store.entries(0, entries), kv::Outcome::Failed);
        // errorText holds the driver's message, which names the table.
        QVERIFY(store.errorText().contains(QStringLiteral("cssz")));
        QCOMPARE(store.add(0, QStringLiteral("x"), 1), kv::Outcome::Failed);
        QVERIFY(store.errorText().contains(QStringLiteral("cssz")));
        QCOMPARE(store.remove(1), kv::Outcome::Failed);
    }
};

QTEST_MAIN(TestLookupStore)
#include "test_LookupStore.moc"
