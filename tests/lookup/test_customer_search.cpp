// The customer search without the forms: what a keyword finds and in which order over a fixture
// of tricky names, and the search index kept right through saves, deletes, clearing, another
// connection's writes and the upgrade of an older account set.
#include "support/AccountSetFixture.h"
#include "app/customer/CustomerStore.h"
#include "app/data/AccountSetTransfer.h"
#include "app/data/Dbms.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/PinyinReadings.h"
#include "app/lookup/SearchIndex.h"
#include "app/lookup/SearchText.h"
#include "app/maintenance/AccountSetFiles.h"

namespace {

// One Acustom row as init inserts it; null pointers become SQL NULL through text().
struct Customer {
    int id;
    const char16_t *number1, *name1, *jm, *tel1, *mobile, *address;
};

// nullptr stands for NULL.
const Customer kCustomers[] = {
    {1, u"C001", u"张三", u"ZS", u"138 0000-0000", nullptr, nullptr},
    {2, u"C002", u"单田芳", u"DTF", u"+86 139-1234-5678", nullptr, nullptr},
    {3, u"C003", u"曾小红", u"ZXH", nullptr, u"0086 137 0000 1111", nullptr},
    {4, u"C004", u"重庆火锅", u"ZQHG", nullptr, nullptr, u"重庆市渝中区"},
    // A character outside GBK level 1 (the stored code has a blank for it), and one outside the
    // Basic Multilingual Plane.
    {5, u"C005", u"王䶮", u"W ", nullptr, nullptr, nullptr},
    {6, u"C006", u"𡈼野家", u" YJ", nullptr, nullptr, nullptr},
    {7, u"C007", u"ABC Trading", u"ABC Trading", nullptr, nullptr, u"Room 3B"},
    {8, u"C008", u"7天酒店", u"7TJD", nullptr, nullptr, nullptr},
    {9, u"C009", u"100%纯净水", u"100CJS", nullptr, nullptr, nullptr},
    {10, u"C010", u"O'Brien", u"O'Brien", nullptr, nullptr, nullptr},
    {11, u"C011", u"A_B Works", u"A_B Works", nullptr, nullptr, nullptr},
    {12, u"C012", u"Back\\slash", u"BS", nullptr, nullptr, nullptr},
    {13, u"C013", u"张三丰", u"ZSF", nullptr, nullptr, nullptr},
    {14, u"ZS", u"周末", u"ZM", nullptr, nullptr, nullptr},
    {15, u"C015", u"老张三号店", u"LZSHD", nullptr, nullptr, nullptr},
    {16, u"C016", u"单位食堂", u"DWST", nullptr, nullptr, nullptr},
};

// A null pointer gives a null QVariant of type QString, which binds as NULL rather than as an
// empty string.
QVariant text(const char16_t *value) { return value ? QVariant(QString::fromUtf16(value)) : QVariant(QMetaType(QMetaType::QString)); }

// The ids become decimal strings so they compare with the QStringList rows of the data tables and
// print readably when a check fails.
QStringList asText(const QList<qint64> &ids)
{
    QStringList out;
    for (const qint64 id : ids)
        out << QString::number(id);
    return out;
}

}  // namespace

// init inserts the same 16 customers before every test, so an id in an expected list always names
// a row of kCustomers. Each helper opens its own client connection, so every search runs on a
// fresh connection after the writes have been committed.
class TestCustomerSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::AccountSetFixture> data;

    // The numbers rank() gives for `keyword`, on a connection of the program's.
    QStringList ranked(const QString &keyword)
    {
        // When rank fails, the result is a single "failed: …" entry. It can never equal a list of
        // ids, so the comparison fails and prints the driver text.
        auto cn = kv::OpenClientConnection();
        kv::CustomerFinder finder(cn);
        QList<qint64> ids;
        if (finder.rank(keyword, ids) != kv::Outcome::Done)
            return {QStringLiteral("failed: ") + finder.errorText()};
        return asText(ids);
    }

    qint64 addCustomer(const QString &number1, const QString &name1, const QString &tel1)
    {
        auto cn = kv::OpenClientConnection();
        kv::CustomerStore store(cn);
        kv::CustomerRecord c;
        c.number1 = number1;
        c.name1 = name1;
        c.tel1 = tel1;
        qint64 id = 0;
        // The record is added with an empty category list. A failure only logs a warning and
        // returns 0, so callers check id > 0.
        if (store.add(c, {}, id) != kv::Outcome::Done)
            qWarning("add failed: %s", qPrintable(store.errorText()));
        return id;
    }

    qint64 keyCount()
    {
        auto cn = kv::OpenClientConnection();
        // Counts the keys of all customers, not of one.
        return cn.scalar(QStringLiteral("select count(*) from CustomerSearchKey")).toLongLong();
    }

private Q_SLOTS:
    void init()
    {
        data = std::make_unique<kvtest::AccountSetFixture>(kv::AccountSetContent::Empty);
        QVERIFY(data->created);
        QVERIFY(data->run(QStringLiteral("update idtable set maxid=100 where tablename='CustomLb'")));
        // Written straight into the table, as another program would: the index catches up.
        for (const Customer &c : kCustomers) {
            // Values are bound by position in the column order ID, number1, name1, jm, tel1,
            // mobile, address. Each insert is checked on its own.
            QVERIFY(data->run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,tel1,mobile,address)"
                                             " values(?,?,?,?,?,?,?)"),
                              {c.id, text(c.number1), text(c.name1), text(c.jm), text(c.tel1), text(c.mobile),
                               text(c.address)}));
        }
    }
    void cleanup()
    {
        data.reset();
        kvtest::checkTestEnd();
    }

    // Readings are listed in the order PinyinReadingsOf returns them: the common reading first,
    // then the rest; ü is spelt with v, and a Latin letter has no reading.
    void readings_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QStringList>("readings");
        QTest::newRow("common reading first") << "单" << QStringList{"dan", "chan", "shan"};
        QTest::newRow("surname reading") << "曾" << QStringList{"ceng", "zeng"};
        QTest::newRow("outside GBK level 1") << "䶮" << QStringList{"yan"};
        QTest::newRow("outside the BMP") << "𡈼" << QStringList{"ting", "zheng", "zhi"};
        QTest::newRow("u with umlaut as v") << "绿" << QStringList{"lv", "lu"};
        QTest::newRow("a letter has none") << "a" << QStringList{};
    }
    void readings()
    {
        QFETCH(QString, character);
        QFETCH(QStringList, readings);
        QStringList got;
        // toUcs4().first() takes a whole code point, so the character outside the BMP, two UTF-16
        // units in a QString, is looked up as one value.
        for (const QLatin1StringView r : kv::PinyinReadingsOf(character.toUcs4().first()))
            got << QString(r);
        QCOMPARE(got, readings);
    }

    // Each row gives the whole expected list in rank order. A traced example is "zs": 14 comes
    // first because its code is exactly "ZS", then 1 and 13, whose names begin with 张三, then 15,
    // which has 张三 only inside 老张三号店.
    void keywordRanks_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("ids");
        // Exact code, then name prefixes (by pinyin), then matches inside.
        QTest::newRow("initials: code first") << "zs" << QStringList{"14", "1", "13", "15"};
        QTest::newRow("full pinyin") << "zhangsan" << QStringList{"1", "13", "15"};
        QTest::newRow("blanks and capitals") << "Zhang San" << QStringList{"1", "13", "15"};
        QTest::newRow("pinyin cut short") << "zhangs" << QStringList{"1", "13", "15"};
        QTest::newRow("initial then syllable") << "zhsan" << QStringList{"1", "13", "15"};
        QTest::newRow("character then initial") << "张s" << QStringList{"1", "13", "15"};
        QTest::newRow("character then syllable") << "张san" << QStringList{"1", "13", "15"};
        QTest::newRow("initial then character") << "z三" << QStringList{"1", "13", "15"};
        QTest::newRow("exact name first") << "张三" << QStringList{"1", "13", "15"};
        QTest::newRow("三丰 inside") << "sanfeng" << QStringList{"13"};
        QTest::newRow("单 as dan") << "dtf" << QStringList{"2"};
        QTest::newRow("单 as shan") << "stf" << QStringList{"2"};
        QTest::newRow("单 as chan") << "ctf" << QStringList{"2"};
        QTest::newRow("shan, by name") << "shan" << QStringList{"2", "16"};
        QTest::newRow("曾 as zeng") << "zengxiaohong" << QStringList{"3"};
        QTest::newRow("曾 as ceng") << "cxh" << QStringList{"3"};
        QTest::newRow("重庆 as cq") << "cq" << QStringList{"4"};
        QTest::newRow("重庆 as chongqing") << "chongqing" << QStringList{"4"};
        QTest::newRow("重庆 as zq") << "zq" << QStringList{"4"};
        QTest::newRow("重庆 in name and address") << "重庆" << QStringList{"4"};
        QTest::newRow("address only") << "渝中" << QStringList{"4"};
        QTest::newRow("address letters, any case") << "room 3b" << QStringList{"7"};
        QTest::newRow("rare character") << "䶮" << QStringList{"5"};
        QTest::newRow("rare character's pinyin") << "wangyan" << QStringList{"5"};
        // 王䶮 gives w and y as initials, and 单位食堂 holds 位食 (wei shi) inside its name, so both
        // customers match "wy", the prefix match first.
        QTest::newRow("rare character's initial, then 位食 inside a name") << "wy" << QStringList{"5", "16"};
        QTest::newRow("outside the BMP") << "𡈼" << QStringList{"6"};
        QTest::newRow("outside the BMP by pinyin") << "tingye" << QStringList{"6"};
        QTest::newRow("Latin prefix") << "abc" << QStringList{"7"};
        QTest::newRow("Latin across the blank") << "abct" << QStringList{"7"};
        QTest::newRow("Latin inside, capitals") << "TRADING" << QStringList{"7"};
        QTest::newRow("digit and initial") << "7t" << QStringList{"8"};
        QTest::newRow("digit and pinyin") << "7tianjiu" << QStringList{"8"};
        // Customer 8's name starts with 7, so it ranks first. Customer 7 matches through its code
        // C007, customer 3 through the 7 in its mobile and customer 2 through the 7 in its tel1;
        // these inside matches follow in name order.
        QTest::newRow("digit: name prefix, then code and phones by name") << "7" << QStringList{"8", "7", "3", "2"};
        QTest::newRow("percent is no wildcard") << "%" << QStringList{"9"};
        QTest::newRow("percent and pinyin") << "100%chun" << QStringList{"9"};
        QTest::newRow("underscore is no wildcard") << "_" << QStringList{"11"};
        QTest::newRow("underscore in name") << "a_b" << QStringList{"11"};
        QTest::newRow("apostrophe") << "'" << QStringList{"10"};
        QTest::newRow("apostrophe in name") << "o'b" << QStringList{"10"};
        QTest::newRow("backslash") << "\\" << QStringList{"12"};
        QTest::newRow("backslash in name") << "k\\s" << QStringList{"12"};
        // Phones are matched on their digits alone. "138 0000-0000" is found by 13800000000, and a
        // leading +86 or 0086 on either the stored or the typed number does not stop a match.
        QTest::newRow("phone as stored with separators") << "13800000000" << QStringList{"1"};
        QTest::newRow("phone typed with separators") << "138 0000-0000" << QStringList{"1"};
        QTest::newRow("phone with +86") << "+86 13800000000" << QStringList{"1"};
        QTest::newRow("phone with 0086") << "0086-138-0000-0000" << QStringList{"1"};
        QTest::newRow("stored with +86") << "13912345678" << QStringList{"2"};
        QTest::newRow("mobile stored with 0086") << "(137)00001111" << QStringList{"3"};
        // "0000" lies inside the tel1 of customer 1 and the mobile of customer 3; the two are
        // ordered by name, not by id.
        QTest::newRow("part of several phones, by name") << "0000" << QStringList{"3", "1"};
        QTest::newRow("code inside") << "015" << QStringList{"15"};
        QTest::newRow("code, any case") << "c004" << QStringList{"4"};
        QTest::newRow("pinyin code as stored") << "lzshd" << QStringList{"15"};
        // An empty keyword, or one of blanks only, lists every customer in number order.
        QTest::newRow("empty keyword: all, by number")
            << "" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};
        QTest::newRow("blanks only: all, by number")
            << "   " << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};
        QTest::newRow("no match") << "不存在" << QStringList{};
        QTest::newRow("no match in pinyin") << "xq" << QStringList{};
    }
    void keywordRanks()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, ids);
        const QStringList got = ranked(keyword);
        // On a mismatch the message shows the ids actually returned, joined by commas, so a wrong
        // order is visible.
        QVERIFY2(got == ids, qPrintable(got.join(QLatin1Char(','))));
    }

    // The search must not rewrite the stored codes: after a pinyin search the first three jm
    // values are still those inserted.
    void storedCodesUntouched()
    {
        QCOMPARE(ranked(QStringLiteral("zhangsan")).size(), 3);
        QCOMPARE(data->column(QStringLiteral("select jm from Acustom order by ID")).mid(0, 3),
                 (QStringList{"ZS", "DTF", "ZXH"}));
    }

    // Saves through CustomerStore keep the keys current. An update drops the old name's and the
    // old phone's keys, and a remove leaves no key for the id. The phone "021-5555 6666" is found
    // by "55556666", a trailing run of its digits.
    void indexFollowsSaves()
    {
        const qint64 id = addCustomer(QStringLiteral("N001"), QStringLiteral("李四"), QStringLiteral("021-5555 6666"));
        QVERIFY(id > 0);
        {
            // Written in the save itself: the customer is not left pending.
            auto cn = kv::OpenClientConnection();
            // This is checked before any ranked() call, since a search also indexes pending
            // customers (as the copy and upgrade tests rely on) and would hide whether the save
            // wrote the keys itself.
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomerSearchPending where custom_id=?"), {id}).toInt(), 0);
            QVERIFY(cn.scalar(QStringLiteral("select count(*) from CustomerSearchKey where custom_id=?"), {id}).toInt() > 0);
        }
        QCOMPARE(ranked(QStringLiteral("lisi")), QStringList{QString::number(id)});
        QCOMPARE(ranked(QStringLiteral("55556666")), QStringList{QString::number(id)});

        {
            auto cn = kv::OpenClientConnection();
            kv::CustomerStore store(cn);
            kv::CustomerRecord c;
            QList<qint64> categories;
            QCOMPARE(store.load(id, c, categories), kv::Outcome::Done);
            c.name1 = QStringLiteral("王五");
            c.tel1 = QStringLiteral("0755-1234 9876");
            QCOMPARE(store.update(id, c, categories), kv::Outcome::Done);
        }
        QCOMPARE(ranked(QStringLiteral("lisi")), QStringList{});
        QCOMPARE(ranked(QStringLiteral("55556666")), QStringList{});
        QCOMPARE(ranked(QStringLiteral("wangwu")), QStringList{QString::number(id)});
        QCOMPARE(ranked(QStringLiteral("12349876")), QStringList{QString::number(id)});

        {
            auto cn = kv::OpenClientConnection();
            kv::CustomerStore store(cn);
            QCOMPARE(store.remove(id), kv::Outcome::Done);
        }
        QCOMPARE(ranked(QStringLiteral("wangwu")), QStringList{});
        QCOMPARE(ranked(QStringLiteral("12349876")), QStringList{});
        {
            auto cn = kv::OpenClientConnection();
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomerSearchKey where custom_id=?"), {id}).toInt(), 0);
        }
    }

    // Plain SQL on a separate connection inserts, renames and deletes customers; each next search
    // reflects the change. After customer 1 is renamed, "zhangsan" finds only 13 and 15.
    void anotherConnectionsWritesAreFoundNext()
    {
        QCOMPARE(ranked(QStringLiteral("zhaoliu")), QStringList{});
        {
            // Another program instance (or an older program without the index) writes the table.
            vl::DbConnection other(data->path, kv::DbPassword);
            // The phone is put in tel2, a column kCustomers leaves empty. Its digits are
            // 01088887777, so "88887777" is a trailing run of them.
            QVERIFY(other.exec(QStringLiteral("insert into Acustom(ID,number1,name1,tel2) values(40,'K40','赵六','(010) 8888-7777')"))
                        .isActive());
            QVERIFY(other.exec(QStringLiteral("update Acustom set name1='孙七' where ID=1")).isActive());
        }
        QCOMPARE(ranked(QStringLiteral("zhaoliu")), QStringList{"40"});
        QCOMPARE(ranked(QStringLiteral("88887777")), QStringList{"40"});
        QCOMPARE(ranked(QStringLiteral("sunqi")), QStringList{"1"});
        QCOMPARE(ranked(QStringLiteral("zhangsan")), (QStringList{"13", "15"}));
        {
            vl::DbConnection other(data->path, kv::DbPassword);
            QVERIFY(other.exec(QStringLiteral("delete from Acustom where ID=40")).isActive());
        }
        QCOMPARE(ranked(QStringLiteral("88887777")), QStringList{});
    }

    // clearBusinessTables also empties CustomerSearchKey, and customers added afterwards are
    // indexed again.
    void clearingEmptiesTheIndex()
    {
        QCOMPARE(ranked(QStringLiteral("zs")).size(), 4);
        QVERIFY(keyCount() > 0);
        {
            auto cn = kv::OpenClientConnection();
            QCOMPARE(kv::AccountSetFiles::clearBusinessTables(cn), kv::Outcome::Done);
        }
        QCOMPARE(keyCount(), 0);
        QCOMPARE(ranked(QStringLiteral("zs")), QStringList{});
        // 张新 has the initials zx, not zs, so "zs" staying empty shows that no old keys came back,
        // while "zx" shows the new customer was indexed.
        const qint64 id = addCustomer(QStringLiteral("N1"), QStringLiteral("张新"), QString());
        QCOMPARE(ranked(QStringLiteral("zs")), QStringList{});
        QCOMPARE(ranked(QStringLiteral("zx")), QStringList{QString::number(id)});
    }

    void rebuildMatchesIncrementalKeys()
    {
        // Searching first indexes the customers init wrote, so the snapshot below holds their
        // keys.
        QCOMPARE(ranked(QStringLiteral("zs")).size(), 4);  // the pending customers written one by one... or whole
        auto cn = kv::OpenClientConnection();
        // The fixed order by custom_id, kind and skey lets the lists from before and after the
        // rebuild compare row for row. As the two checked rows show, a text key has kind 0 and a
        // phone key kind 1.
        const QString keys = QStringLiteral("select skey,kind,custom_id from CustomerSearchKey order by custom_id,kind,skey");
        QStringList before;
        for (QSqlQuery q = cn.exec(keys); q.next();)
            before << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
        QString err;
        QVERIFY2(kv::RebuildSearchIndex(cn, err), qPrintable(err));
        QStringList after;
        for (QSqlQuery q = cn.exec(keys); q.next();)
            after << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
        QVERIFY(!before.isEmpty());
        QCOMPARE(after, before);
        QVERIFY(before.contains(QStringLiteral("stf/0/2")));  // 单 as shan
        QVERIFY(before.contains(QStringLiteral("13800000000/1/1")));
    }

    // A backup made before the index existed: opening it (after a restore) marks every customer
    // and the first search finds them by pinyin.
    void olderAccountSetGetsTheIndex()
    {
        QString err;
        // On a server a new database is made and dropped at the end; otherwise the account set is
        // a separate file beside the fixture's.
        const QString path = kvtest::OnServer() ? kvtest::NewServerDatabase() : data->pathOf(QStringLiteral("prog/data/old.dll"));
        {
            vl::DbConnection cn(path, kv::DbPassword, kvtest::OnServer() ? QString() : QStringLiteral("KV_CREATE"));
            QVERIFY2(kv::CreateAccountSet(cn, kv::AccountSetContent::Empty, err, 4), qPrintable(err));
            QVERIFY(cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,tel1) values(1,'K1','单田芳','139 1234 5678')"))
                        .isActive());
        }
        // The ranked() calls below then open the old account set.
        kv::DataPath = path;
        QCOMPARE(ranked(QStringLiteral("shantianfang")), QStringList{"1"});
        QCOMPARE(ranked(QStringLiteral("5678")), QStringList{"1"});
        {
            auto cn = kv::OpenClientConnection();
            // Opening and searching leave the schema at the latest version with no customer still
            // pending.
            QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
            QCOMPARE(kv::PendingSearchKeys(cn, err), 0);
        }
        kv::DataPath = data->path;
        if (kvtest::OnServer())
            kvtest::DropServerDatabase(path);
    }

    // A copy of the account set (another engine, say) leaves the index out; the copy's own
    // triggers mark its customers and its first search finds them.
    void copiedAccountSetFindsByPinyin()
    {
        // The source index is built before the copy is made; the copy must still produce the same
        // ranks on its own.
        QCOMPARE(ranked(QStringLiteral("zs")).size(), 4);
        const QString target = kvtest::OnServer() ? kvtest::NewServerDatabase() : data->pathOf(QStringLiteral("prog/data/copy.dll"));
        QString err;
        QCOMPARE(kv::TransferAccountSet(data->path, target, {}, err), kv::TransferResult::Done);
        kv::DataPath = target;
        QCOMPARE(ranked(QStringLiteral("zs")), (QStringList{"14", "1", "13", "15"}));
        QCOMPARE(ranked(QStringLiteral("0000")), (QStringList{"3", "1"}));
        kv::DataPath = data->path;
        if (kvtest::OnServer())
            kvtest::DropServerDatabase(target);
    }

    // Many customers pending at once (a large older account set): the index is built whole.
    void manyPendingBuildWhole()
    {
        {
            vl::DbConnection cn(data->path, kv::DbPassword);
            // The 1500 rows are committed together. Their IDs run from 1000 to 2499, so row i =
            // 1234 gets ID 2234, the name 客户1234号 (kehu1234hao) and the phone 0571-80001234, whose
            // digits end in 80001234.
            vl::Transaction tx(cn);
            for (int i = 0; i < 1500; ++i) {
                QVERIFY(cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,tel1) values(?,?,?,?)"),
                                {1000 + i, QStringLiteral("M%1").arg(i), QStringLiteral("客户%1号").arg(i),
                                 QStringLiteral("0571-%1").arg(80000000 + i)})
                            .isActive());
            }
            QVERIFY(tx.commit());
        }
        QCOMPARE(ranked(QStringLiteral("kehu1234hao")), QStringList{"2234"});
        QCOMPARE(ranked(QStringLiteral("80001234")), QStringList{"2234"});
        // The original four "zs" matches are still found after the large batch has been indexed.
        QCOMPARE(ranked(QStringLiteral("zs")), (QStringList{"14", "1", "13", "15"}));
        auto cn = kv::OpenClientConnection();
        QString err;
        QCOMPARE(kv::PendingSearchKeys(cn, err), 0);
    }

    // For 单曾 the expected text keys are the six initial pairs formed from d, c and s (单) with c
    // and z (曾). "dc" comes first and appears once, though it is also jm in lower case. Next come
    // c and z, the initials from the second character on, then "k1" and its suffix "1".
    void keysOfOneCustomer()
    {
        kv::CustomerSearchText c;
        c.name1 = QStringLiteral("单曾");
        c.jm = QStringLiteral("DC");
        c.number1 = QStringLiteral("K1");
        c.phones = QStringList{QStringLiteral("+86 (10) 5"), QString(), QStringLiteral("105")};
        QStringList text, phone;
        for (const kv::SearchKey &k : kv::SearchKeysOf(c))
            (k.kind == kv::TextKey ? text : phone) << k.key;
        // "+86 (10) 5" and "105" both give the digits 105 once the +86 is dropped, and the null
        // phone adds nothing.
        QCOMPARE(text, (QStringList{"dc", "dz", "cc", "cz", "sc", "sz", "c", "z", "k1", "1"}));
        // Each digit suffix once, whichever phone it comes from.
        QCOMPARE(phone, (QStringList{"105", "05", "5"}));
    }
};

QTEST_MAIN(TestCustomerSearch)
#include "test_customer_search.moc"
