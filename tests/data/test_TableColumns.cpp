// The declared column lists of the tables against a real account set: every column exists, the
// statements built from them write and read back every value, the text limits name text columns
// of the table, and the stores that write through them fill every declared column and read every
// one back.
#include "app/customer/BusinessRecordStore.h"
#include "app/customer/CustomerStore.h"
#include "app/data/TableColumns.h"
#include "support/AccountSetFixture.h"

#include <QRegularExpression>
#include <QSqlRecord>

Q_DECLARE_METATYPE(const kv::TableColumns *)

namespace {

// Every declared column of `table`'s row `id` as text, by column name.
QStringList storedRow(vl::DbConnection &cn, const kv::TableColumns &table, qint64 id)
{
    QSqlQuery q = cn.exec(table.selectSql() + QStringLiteral(" where ") + table.key + QStringLiteral("=?"), {id});
    QStringList out;
    if (!q.next())
        return out;
    const kv::RowReader row(q);
    for (const QString &column : table.columns)
        out << column + QLatin1Char('=') + row.text(column);
    return out;
}

}  // namespace

class TestTableColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    void insertUpdateSelectRoundTrip_data()
    {
        QTest::addColumn<const kv::TableColumns *>("table");
        QTest::newRow("customers") << &kv::kCustomerTable;
        QTest::newRow("business records") << &kv::kBusinessRecordTable;
        QTest::newRow("categories") << &kv::kCategoryTable;
        QTest::newRow("lookup lists") << &kv::kLookupTable;
        QTest::newRow("reminders") << &kv::kReminderTable;
        QTest::newRow("reminder repeats") << &kv::kReminderRepeatTable;
        QTest::newRow("reminder occurrences taken out") << &kv::kReminderSkipTable;
        QTest::newRow("user") << &kv::kUserTable;
        QTest::newRow("navigation groups") << &kv::kNavigationGroupTable;
        QTest::newRow("navigation entries") << &kv::kNavigationEntryTable;
    }

    void insertUpdateSelectRoundTrip()
    {
        QFETCH(const kv::TableColumns *, table);
        const qint64 kRow = 90001;  // a key no delivered row has
        const QStringList &columns = table->columns;
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        vl::DbConnection cn(data.path, kv::DbPassword);

        // The lists name every column of the table but the key and the row version, each once.
        const QSqlRecord record = cn.database().record(table->table);
        QCOMPARE(record.count(), columns.size() + 1 + (table->version.isEmpty() ? 0 : 1));
        QVERIFY(record.indexOf(table->key) >= 0);
        QVERIFY(table->version.isEmpty() || record.indexOf(table->version) >= 0);
        for (const QString &column : columns)
            QVERIFY2(record.indexOf(column) >= 0, qPrintable(column));

        // Text with an apostrophe and a question mark is stored as typed: the values are bound.
        auto valuesFor = [&columns](const QString &tag) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << tag + QStringLiteral("'?%1").arg(i);
            return values;
        };
        QVariantList insert{kRow};
        insert += valuesFor(QStringLiteral("新"));
        QVERIFY2(cn.exec(table->insertSql(), insert).isActive(), qPrintable(cn.errorText()));
        QVariantList update = valuesFor(QStringLiteral("改"));
        update << kRow;
        QVERIFY2(cn.exec(table->updateSql(), update).isActive(), qPrintable(cn.errorText()));

        QSqlQuery q = cn.exec(table->selectSql() + QStringLiteral(" where ") + table->key + QStringLiteral("=?"), {kRow});
        QVERIFY(q.next());
        const kv::RowReader row(q);
        QCOMPARE(row.number(table->key), kRow);
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(row.text(columns.at(i)), update.at(i).toString());
        QVERIFY(!q.next());

        // A limit is given to a declared text column only, and is a positive number of characters.
        QSqlQuery types = cn.exec(QStringLiteral("pragma table_info(") + table->table + QLatin1Char(')'));
        QHash<QString, QString> typeOf;
        while (types.next())
            typeOf.insert(types.value(1).toString(), types.value(2).toString().toLower());
        for (auto limit = table->textLimits.cbegin(); limit != table->textLimits.cend(); ++limit) {
            QVERIFY2(columns.contains(limit.key()), qPrintable(limit.key()));
            QCOMPARE(typeOf.value(limit.key()), QStringLiteral("text"));
            QVERIFY(limit.value() > 0);
            QCOMPARE(table->textLimit(limit.key()), limit.value());
        }
        q.finish();

        // A save from the version read raises the version; a second one from the same version
        // (another user's, read before the first save) changes nothing.
        if (table->version.isEmpty())
            return;
        QVariantList again = valuesFor(QStringLiteral("再"));
        again << kRow << 0;
        for (int changed : {1, 0}) {
            QSqlQuery save = cn.exec(table->updateUnchangedSql(), again);
            QVERIFY2(save.isActive(), qPrintable(cn.errorText()));
            QCOMPARE(save.numRowsAffected(), changed);
        }
        QCOMPARE(cn.scalar(QStringLiteral("select %1 from %2").arg(table->version, table->table)).toInt(), 1);
    }

    void customerStoreWritesAndReadsEveryColumn()
    {
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        vl::DbConnection cn(data.path, kv::DbPassword);
        kv::CustomerRecord c;
        c.number1 = QStringLiteral("K1");
        int n = 0;
        for (QString *field : {&c.name1, &c.jm, &c.jc, &c.address, &c.tel1, &c.tel2, &c.tel3, &c.mobile, &c.homeTel,
                               &c.fax, &c.email, &c.yb, &c.lxr, &c.bz, &c.zyd, &c.myd, &c.yhd, &c.khly, &c.zhpj, &c.qq,
                               &c.msn})
            *field = QStringLiteral("v%1").arg(++n);
        c.birthDate = QDate(1980, 5, 6);
        c.birthdayPrompt = QStringLiteral("Y");
        c.lunarBirthday = true;

        kv::CustomerStore store(cn);
        qint64 id = 0;
        QCOMPARE(store.add(c, {}, id), kv::Outcome::Done);
        // Every declared column holds a value of its own: none was left out of the statement.
        const QStringList stored = storedRow(cn, kv::kCustomerTable, id);
        QCOMPARE(stored.size(), kv::kCustomerTable.columns.size());
        for (const QString &cell : stored)
            QVERIFY2(!cell.endsWith(QLatin1Char('=')), qPrintable(cell));
        QCOMPARE(stored.filter(QRegularExpression(QStringLiteral("=v\\d+$"))).size(), n);

        kv::CustomerRecord back;
        QList<qint64> categories;
        QCOMPARE(store.load(id, back, categories), kv::Outcome::Done);
        QCOMPARE(back.id, id);
        const auto texts = [](const kv::CustomerRecord &r) {
            return QStringList{r.number1, r.name1, r.jm,  r.jc,  r.address, r.tel1, r.tel2, r.tel3,
                               r.mobile,  r.homeTel, r.fax, r.email, r.yb,   r.lxr,  r.bz,   r.zyd,
                               r.myd,     r.yhd,   r.khly, r.zhpj, r.qq,    r.msn,  r.birthdayPrompt};
        };
        QCOMPARE(texts(back), texts(c));
        QCOMPARE(back.birthDate, c.birthDate);
        QVERIFY(back.lunarBirthday);

        // Editing rewrites every column too.
        for (QString *field : {&c.name1, &c.jm, &c.jc, &c.address, &c.tel1, &c.tel2, &c.tel3, &c.mobile, &c.homeTel,
                               &c.fax, &c.email, &c.yb, &c.lxr, &c.bz, &c.zyd, &c.myd, &c.yhd, &c.khly, &c.zhpj, &c.qq,
                               &c.msn})
            field->prepend(QLatin1Char('w'));
        c.birthDate = {};
        c.birthdayPrompt = QStringLiteral("N");
        QCOMPARE(store.update(id, c, {}), kv::Outcome::Done);
        QCOMPARE(store.load(id, back, categories), kv::Outcome::Done);
        QCOMPARE(texts(back), texts(c));
        QVERIFY(back.birthDate.isNull());
    }

    void businessRecordStoreWritesAndReadsEveryColumn()
    {
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        vl::DbConnection cn(data.path, kv::DbPassword);
        kv::BusinessRecord r;
        r.customerId = 5;
        r.rq = QDateTime(QDate(2024, 3, 7), QTime(15, 30, 12));
        r.manager = QStringLiteral("王");
        r.lx = QStringLiteral("拜访");
        r.zyd = QStringLiteral("重要");
        r.myd = QStringLiteral("满意");
        r.yhd = QStringLiteral("友好");
        r.nr = QStringLiteral("谈'了");
        r.je = 12.5;
        r.ywlx = QStringLiteral("销售");
        r.qtjg = QStringLiteral("成交");

        kv::BusinessRecordStore store(cn);
        QCOMPARE(store.add(r, r.id), kv::Outcome::Done);
        QCOMPARE(storedRow(cn, kv::kBusinessRecordTable, r.id),
                 (QStringList{"Custom_Id=5", "rq=2024-03-07T15:30:12.000", "manager=王", "lx=拜访", "zyd=重要", "myd=满意",
                              "yhd=友好", "nr=谈'了", "je=12.5", "ywlx=销售", "qtjg=成交"}));
        // The date is stored as the text 'yyyy-mm-dd hh:mm:ss'.
        QCOMPARE(cn.scalar(QStringLiteral("select rq||'' from ACustomOperation where id=?"), {r.id}).toString(),
                 QStringLiteral("2024-03-07 15:30:12"));
        QList<kv::BusinessRecord> back;
        QCOMPARE(store.list(5, back), kv::Outcome::Done);
        QCOMPARE(back.size(), 1);
        const auto fields = [](const kv::BusinessRecord &b) {
            return QStringList{QString::number(b.id), QString::number(b.customerId), b.rq.toString(Qt::ISODate),
                               b.manager, b.lx, b.zyd, b.myd, b.yhd, b.nr, b.je.toString(), b.ywlx, b.qtjg};
        };
        QCOMPARE(fields(back.first()), fields(r));
    }
};

QTEST_MAIN(TestTableColumns)
#include "test_TableColumns.moc"
