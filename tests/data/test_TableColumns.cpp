// The declared column lists of the customer and business-record tables against a real account
// set: every column exists, and the statements built from them write and read back every value.
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "support/AccountSetFixture.h"

#include <QSqlRecord>

class TestTableColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void insertUpdateSelectRoundTrip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("customers") << kv::kCustomerTable << kv::kCustomerKey << kv::kCustomerColumns;
        QTest::newRow("business records") << kv::kBusinessRecordTable << kv::kBusinessRecordKey << kv::kBusinessRecordColumns;
    }

    void insertUpdateSelectRoundTrip()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, columns);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        vl::DbConnection cn(data.path, kv::DbPassword);

        // The lists name every column of the table but the key, each once.
        const QSqlRecord record = cn.database().record(table);
        QCOMPARE(record.count(), columns.size() + 1);
        for (const QString &column : columns)
            QVERIFY2(record.indexOf(column) >= 0, qPrintable(column));

        // Text with an apostrophe and a question mark is stored as typed: the values are bound.
        auto valuesFor = [&columns](const QString &tag) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << tag + QStringLiteral("'?%1").arg(i);
            return values;
        };
        QVariantList insert{7};
        insert += valuesFor(QStringLiteral("新"));
        QVERIFY2(cn.exec(kv::InsertSql(table, key, columns), insert).isActive(), qPrintable(cn.errorText()));
        QVariantList update = valuesFor(QStringLiteral("改"));
        update << 7;
        QVERIFY2(cn.exec(kv::UpdateSql(table, key, columns), update).isActive(), qPrintable(cn.errorText()));

        QSqlQuery q = cn.exec(QStringLiteral("select ") + kv::SelectList(key, columns) + QStringLiteral(" from ") + table);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(q.value(i + 1).toString(), update.at(i).toString());
        QVERIFY(!q.next());
    }
};

QTEST_MAIN(TestTableColumns)
#include "test_TableColumns.moc"
