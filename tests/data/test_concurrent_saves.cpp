// Several users on one account set: a save of a customer, business record or reminder that
// another user saved after it was read is refused and writes nothing; the record counters give
// each user numbers of their own. Runs on a file and, as the server variant, on the test server
// (support/TestEngine.h); the races run in child processes of this program ("--child ...").
#include "app/customer/BusinessRecordStore.h"
#include "app/customer/CategoryStore.h"
#include "app/customer/CustomerStore.h"
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/reminder/ReminderStore.h"
#include "support/AccountSetFixture.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

enum ChildExit { kSaved = 0, kRefused = 10, kBroken = 1 };

// A child: waits until `go` exists, so that all children start their work at one moment.
void waitFor(const QString &go)
{
    for (int i = 0; i < 30000 && !QFile::exists(go); ++i)
        QThread::msleep(2);
}

// --child save-customer <account set> <id> <version read> <new name> <go file>
int saveCustomer(const QStringList &args)
{
    kv::DataPath = args[0];
    auto cn = kv::OpenClientConnection();
    kv::CustomerStore store(cn);
    kv::CustomerRecord c;
    QList<qint64> categories;
    if (store.load(args[1].toLongLong(), c, categories) != kv::Outcome::Done)
        return kBroken;
    c.rowVersion = args[2].toLongLong();
    c.name1 = args[3];
    waitFor(args[4]);
    switch (store.update(c.id, c, categories)) {
    case kv::Outcome::Done:
        return kSaved;
    case kv::Outcome::Changed:
        return kRefused;
    default:
        std::fprintf(stderr, "%s\n", qPrintable(store.errorText()));
        return kBroken;
    }
}

// --child draw <account set> <count> <go file>: prints each number drawn from the counter
// 'prompt' on a line.
int drawNumbers(const QStringList &args)
{
    kv::DataPath = args[0];
    auto cn = kv::OpenClientConnection();
    waitFor(args[2]);
    QByteArray out;
    int giveUps = 0;
    for (int i = 0; i < args[1].toInt(); ++i) {
        std::optional<qint64> id = kv::GetNewId(cn, QStringLiteral("prompt"));
        // A file shared by eight processes drawing without pause can keep one waiting past the
        // lock's time limit; that draw wrote nothing and is tried again a moment later, as a
        // user would.
        while (!id && ++giveUps <= 500) {
            QThread::msleep(10);
            id = kv::GetNewId(cn, QStringLiteral("prompt"));
        }
        if (!id) {
            std::fprintf(stderr, "%s\n", qPrintable(cn.errorText()));
            return kBroken;
        }
        out += QByteArray::number(*id) + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return kSaved;
}

int runChild(const QStringList &args)
{
    if (args.value(0) == QLatin1String("save-customer") && args.size() == 6)
        return saveCustomer(args.mid(1));
    if (args.value(0) == QLatin1String("draw") && args.size() == 4)
        return drawNumbers(args.mid(1));
    std::fprintf(stderr, "unknown child task\n");
    return kBroken;
}

// Children of this program, started at once and released together through the go file.
class Children
{
public:
    explicit Children(const QString &go) : m_go(go) {}
    void start(const QStringList &args)
    {
        auto *p = new QProcess;
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments(QStringList{QStringLiteral("--child")} + args + QStringList{m_go});
        p->start();
        m_processes.emplace_back(p);
    }
    // Releases them and waits for all; false when one did not end.
    bool run()
    {
        QFile go(m_go);
        if (!go.open(QIODevice::WriteOnly))
            return false;
        go.close();
        for (const auto &p : m_processes) {
            if (!p->waitForFinished(240000))
                return false;
        }
        return true;
    }
    QProcess &operator[](size_t i) { return *m_processes[i]; }
    size_t size() const { return m_processes.size(); }

private:
    QString m_go;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

}  // namespace

class TestConcurrentSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { kvtest::checkTestEnd(); }

    // Two users read the same row; the first saves, the second's save is refused and changes
    // nothing; read again, the second user can save.
    void saveOfARowChangedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("customer") << "customer";
        QTest::newRow("business record") << "business record";
        QTest::newRow("reminder") << "reminder";
    }
    void saveOfARowChangedMeanwhileIsRefused()
    {
        QFETCH(QString, kind);
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        auto first = kv::OpenClientConnection();
        vl::DbConnection second(data.path, kv::DbPassword);  // another user's connection
        QVERIFY2(second.isOpen(), qPrintable(second.errorText()));
        kv::CustomerStore customers(first);
        kv::CustomerRecord customer;
        customer.number1 = QStringLiteral("K1");
        customer.name1 = QStringLiteral("原名");
        qint64 id = 0;
        QCOMPARE(customers.add(customer, {}, id), kv::Outcome::Done);

        if (kind == QLatin1String("customer")) {
            kv::CustomerStore theirs(second);
            kv::CustomerRecord mine, other;
            QList<qint64> categories;
            QCOMPARE(customers.load(id, mine, categories), kv::Outcome::Done);
            QCOMPARE(theirs.load(id, other, categories), kv::Outcome::Done);
            other.name1 = QStringLiteral("他人");
            QCOMPARE(theirs.update(id, other, {}), kv::Outcome::Done);
            mine.name1 = QStringLiteral("我的");
            QCOMPARE(customers.update(id, mine, {}), kv::Outcome::Changed);
            QCOMPARE(data.column("select name1 from Acustom"), QStringList{"他人"});
            QCOMPARE(customers.load(id, mine, categories), kv::Outcome::Done);
            mine.name1 = QStringLiteral("我的");
            QCOMPARE(customers.update(id, mine, {}), kv::Outcome::Done);
            QCOMPARE(data.column("select name1 from Acustom"), QStringList{"我的"});
        } else if (kind == QLatin1String("business record")) {
            kv::BusinessRecordStore mine(first), theirs(second);
            kv::BusinessRecord r;
            r.customerId = id;
            r.rq = QDateTime(QDate(2024, 3, 7), QTime(9, 30));
            r.nr = QStringLiteral("原文");
            QCOMPARE(mine.add(r, r.id), kv::Outcome::Done);
            QList<kv::BusinessRecord> a, b;
            QCOMPARE(mine.list(id, a), kv::Outcome::Done);
            QCOMPARE(theirs.list(id, b), kv::Outcome::Done);
            b[0].nr = QStringLiteral("他人");
            QCOMPARE(theirs.update(b[0]), kv::Outcome::Done);
            a[0].nr = QStringLiteral("我的");
            QCOMPARE(mine.update(a[0]), kv::Outcome::Changed);
            QCOMPARE(data.column("select nr from ACustomOperation"), QStringList{"他人"});
            QCOMPARE(mine.list(id, a), kv::Outcome::Done);
            a[0].nr = QStringLiteral("我的");
            QCOMPARE(mine.update(a[0]), kv::Outcome::Done);
            QCOMPARE(data.column("select nr from ACustomOperation"), QStringList{"我的"});
        } else {
            kv::ReminderStore mine(first), theirs(second);
            qint64 reminder = 0;
            QCOMPARE(mine.add(QStringLiteral("原文"), QDate(2024, 3, 7), kv::TargetOf(false, id), &reminder), kv::Outcome::Done);
            kv::ReminderList a, b;
            QCOMPARE(mine.all(a), kv::Outcome::Done);
            QCOMPARE(theirs.all(b), kv::Outcome::Done);
            const kv::ReminderTarget target = kv::TargetOf(false, id);
            QCOMPARE(theirs.change(reminder, b.at(0).rowVersion, QStringLiteral("他人"), b.at(0).rq, target), kv::Outcome::Done);
            QCOMPARE(mine.change(reminder, a.at(0).rowVersion, QStringLiteral("我的"), a.at(0).rq, target), kv::Outcome::Changed);
            QCOMPARE(data.column("select content from prompt"), QStringList{"他人"});
            QCOMPARE(mine.dueOn(QDate(2024, 3, 7), a), kv::Outcome::Done);
            QCOMPARE(mine.change(reminder, a.at(0).rowVersion, QStringLiteral("我的"), a.at(0).rq, target), kv::Outcome::Done);
            QCOMPARE(data.column("select content from prompt"), QStringList{"我的"});
        }
    }

    // Two program processes save the same customer at the same moment, both having read it at
    // the same version: one save goes through, the other is refused, and the stored customer is
    // the one that went through. Several rounds, each from the version the last one left.
    void twoProcessesSaveOneCustomer()
    {
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        qint64 id = 0;
        {
            auto cn = kv::OpenClientConnection();
            kv::CustomerStore store(cn);
            kv::CustomerRecord c;
            c.number1 = QStringLiteral("K1");
            c.name1 = QStringLiteral("原名");
            QCOMPARE(store.add(c, {}, id), kv::Outcome::Done);
        }
        for (int round = 0; round < 3; ++round) {
            Children children(data.pathOf(QStringLiteral("go%1").arg(round)));
            const QStringList names{QStringLiteral("甲%1").arg(round), QStringLiteral("乙%1").arg(round)};
            for (const QString &name : names)
                children.start({QStringLiteral("save-customer"), data.path, QString::number(id), QString::number(round), name});
            QVERIFY(children.run());
            QList<int> exits{children[0].exitCode(), children[1].exitCode()};
            const QString errors = QString::fromLocal8Bit(children[0].readAllStandardError() + children[1].readAllStandardError());
            std::sort(exits.begin(), exits.end());
            QVERIFY2(exits == (QList<int>{kSaved, kRefused}), qPrintable(errors));
            const QString saved = children[0].exitCode() == kSaved ? names[0] : names[1];
            QCOMPARE(data.column("select name1 from Acustom where ID=?", {id}), QStringList{saved});
            QCOMPARE(data.column("select rowVersion from Acustom where ID=?", {id}), QStringList{QString::number(round + 1)});
        }
    }

    // A user deletes a category while another user's save is filing a customer (or adding a
    // sub-category) under it, not yet committed: the deletion waits for that save and is refused
    // as the category is no longer empty, as it would be had the save come first. The save is
    // held open by a trigger that sleeps; a file's writer holds the whole file, so this race
    // exists on a server only.
    void deletingACategoryBeingFilledIsRefused_data()
    {
        QTest::addColumn<QString>("filling");
        QTest::newRow("customer") << "customer";
        QTest::newRow("sub-category") << "sub-category";
    }
    void deletingACategoryBeingFilledIsRefused()
    {
        QFETCH(QString, filling);
        if (!kvtest::OnServer())
            QSKIP("a file's write transaction holds the whole file: saves never interleave");
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        qint64 category = 0;
        {
            vl::DbConnection cn(data.path, kv::DbPassword);
            QCOMPARE(kv::CategoryStore(cn).add(0, QStringLiteral("批发"), category), kv::Outcome::Done);
        }
        const QString table = filling == QLatin1String("customer") ? QStringLiteral("ACustomAndClass") : QStringLiteral("CustomLb");
        QVERIFY(data.run(QStringLiteral("create function kv_slow() returns trigger language plpgsql as"
                                        " $$ begin perform pg_sleep(1.5); return new; end $$")));
        QVERIFY(data.run(QStringLiteral("create trigger kv_slow before insert on %1 for each row execute function kv_slow()").arg(table)));

        kv::Outcome filed = kv::Outcome::Failed;
        QString filingError;
        std::unique_ptr<QThread> other(QThread::create([&] {
            vl::DbConnection cn(data.path, kv::DbPassword);
            if (filling == QLatin1String("customer")) {
                kv::CustomerStore store(cn);
                kv::CustomerRecord c;
                c.number1 = QStringLiteral("K1");
                c.name1 = QStringLiteral("新客户");
                qint64 id = 0;
                filed = store.add(c, {category}, id);
                filingError = store.errorText();
            } else {
                kv::CategoryStore store(cn);
                qint64 id = 0;
                filed = store.add(category, QStringLiteral("零售"), id);
                filingError = store.errorText();
            }
        }));
        other->start();
        // The other save is inside its transaction once its insert sleeps.
        vl::DbConnection mine(data.path, kv::DbPassword);
        const auto sleeping = [&mine] {
            return mine.scalar(QStringLiteral("select count(*) from pg_stat_activity where wait_event='PgSleep'")).toInt();
        };
        for (int i = 0; i < 1000 && sleeping() == 0; ++i)
            QThread::msleep(10);
        QCOMPARE(sleeping(), 1);
        kv::CategoryStore store(mine);
        QCOMPARE(store.remove(category), kv::Outcome::InUse);
        QVERIFY(other->wait(30000));
        QVERIFY2(filed == kv::Outcome::Done, qPrintable(filingError));
        QCOMPARE(data.column("select mc from CustomLb where id=?", {category}), QStringList{"批发"});
        if (filling == QLatin1String("customer"))
            QCOMPARE(data.column("select customclass_id from ACustomAndClass"), QStringList{QString::number(category)});
        else
            QCOMPARE(data.column("select mc from CustomLb where parentid=?", {category}), QStringList{"零售"});
    }

    // Eight processes drawing 1,000 numbers each from one counter at the same time: every number
    // is drawn once, none is skipped, and the counter ends at the last one. A file takes each
    // draw's write lock and syncs the file on every commit, so there it is 150 numbers each (the
    // same race, in a time a test run can give it).
    void eightProcessesDrawDistinctNumbers()
    {
        kvtest::AccountSetFixture data(kv::AccountSetContent::Empty);
        QVERIFY(data.created);
        const int processes = 8;
        const int each = kvtest::OnServer() ? 1000 : 150;
        Children children(data.pathOf(QStringLiteral("go")));
        for (int i = 0; i < processes; ++i)
            children.start({QStringLiteral("draw"), data.path, QString::number(each)});
        QVERIFY(children.run());
        QSet<qint64> drawn;
        for (size_t i = 0; i < children.size(); ++i) {
            QVERIFY2(children[i].exitCode() == kSaved, children[i].readAllStandardError().constData());
            const QList<QByteArray> lines = children[i].readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                if (line.isEmpty())
                    continue;
                const qint64 n = line.toLongLong();
                QVERIFY2(!drawn.contains(n), qPrintable(QStringLiteral("%1 drawn twice").arg(n)));
                drawn.insert(n);
            }
        }
        QCOMPARE(drawn.size(), processes * each);
        QCOMPARE(*std::min_element(drawn.cbegin(), drawn.cend()), 1);
        QCOMPARE(*std::max_element(drawn.cbegin(), drawn.cend()), processes * each);
        QCOMPARE(data.column("select maxid from idtable where tablename='prompt'"), QStringList{QString::number(processes * each)});
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QCoreApplication::arguments().mid(2));
    TestConcurrentSaves test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_concurrent_saves.moc"
