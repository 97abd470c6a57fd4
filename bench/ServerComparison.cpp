/*
 * Times the program's store operations on a server account set against the file it was copied
 * from. The server is filled from the file first if it has no ACustomOperation table. compare()
 * switches the global kv::DataPath before every call, so the kv::OpenClientConnection inside each
 * operation reaches the server or the file. Each operation opens its own connection, so connecting
 * is part of every figure. At the end DataPath is set back to the file.
 */
#include "bench/ServerComparison.h"

#include "app/customer/BusinessRecordStore.h"
#include "app/customer/CategoryStore.h"
#include "app/customer/CustomerStore.h"
#include "app/data/AccountSet.h"
#include "app/data/AccountSetTransfer.h"
#include "app/data/Dbms.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/LookupStore.h"
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/ReminderStore.h"
#include "bench/BenchTable.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace kvbench {

namespace {

// One operation on the account set in use (kv::DataPath), through the program's own connection.
using Operation = std::function<void()>;

// Runs `operation` on the server (the program column) and on the file (the floor column), round
// by round, so the ratio is server / file.
void compare(const QString &what, const QString &file, const QString &uri, int runs, const Operation &operation)
{
    // Captures the operation by reference, since it outlives compare(), and the path by value,
    // since each returned callable keeps its own.
    const auto on = [&operation](const QString &path) {
        return [&operation, path] {
            kv::DataPath = path;
            operation();
        };
    };
    // One untimed run each: both connections open and warm, as in a program that is in use.
    on(file)();
    on(uri)();
    // The server callable is passed first, as the program column, and the file second, as the
    // floor.
    const Comparison c = compareRuns(runs, on(uri), on(file));
    // Goal{2.0} is the threshold behind "marked: above 2x" in the legend.
    printCompared(what, c, Goal{2.0});
}

bool fillServer(const QString &file, const QString &uri)
{
    // Only this one table is checked, so any server that already has it is used as it stands,
    // without a new copy.
    if (kv::FindTable(uri, QStringLiteral("ACustomOperation")) == kv::TableCheck::Present)
        return true;
    // The URI is printed without its password.
    std::printf("copying %s to %s ...\n", qPrintable(file), qPrintable(vl::WithoutPassword(uri)));
    std::fflush(stdout);
    kv::TransferOptions options;
    // The rows per step set how often the progress report below runs; each report prints the rows
    // done, the total and the seconds since the copy began.
    options.rowsPerStep = 100000;
    QElapsedTimer started;
    started.start();
    options.progress = [&started](qint64 done, qint64 total) {
        std::printf("  %lld of %lld rows, %.0f s\n", static_cast<long long>(done), static_cast<long long>(total),
                    double(started.elapsed()) / 1000);
        std::fflush(stdout);
    };
    QString err;
    // Any result other than Done counts as failure; the error text goes to stderr and the caller
    // returns 1.
    if (kv::TransferAccountSet(file, uri, options, err) != kv::TransferResult::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return false;
    }
    return true;
}

}  // namespace

int RunServerComparison(const QString &file, const QString &uri, int runs)
{
    if (!fillServer(file, uri))
        return 1;
    qint64 customers = 0;
    qint64 customer = 0;
    {
        // A scoped connection of its own, closed before the timing starts.
        vl::DbConnection cn(uri, kv::DbPassword);
        customers = cn.scalar(QStringLiteral("select count(*) from Acustom")).toLongLong();
        // A customer with business records, as the form shows one.
        customer = cn.scalar(QStringLiteral("select Custom_Id from ACustomOperation order by Custom_Id limit 1 offset 1000"))
                       .toLongLong();
    }
    std::printf("server %s and file %s: %lld customers\n", qPrintable(vl::WithoutPassword(uri)), qPrintable(file),
                customers);
    std::printf("%d rounds per operation, times in ms; program = on the server, floor = the same operation on the file;\n"
                "ratio = median of the per-round ratios server / file; marked: above 2x\n\n",
                runs);
    printComparisonHeader();
    // The date is read once, so every round on both stores asks for the same day.
    const QDate today = QDate::currentDate();

    compare(QStringLiteral("customer tree: categories and memberships"), file, uri, runs, [] {
        auto cn = kv::OpenClientConnection();
        kv::CategoryStore store(cn);
        QList<kv::CategoryRow> categories;
        kv::MembershipList memberships;
        store.categories(categories);
        store.memberships(memberships);
    });
    compare(QStringLiteral("open one customer"), file, uri, runs, [customer] {
        auto cn = kv::OpenClientConnection();
        kv::CustomerRecord c;
        QList<qint64> categories;
        kv::CustomerStore(cn).load(customer, c, categories);
    });
    compare(QStringLiteral("business records of one customer"), file, uri, runs, [customer] {
        auto cn = kv::OpenClientConnection();
        QList<kv::BusinessRecord> records;
        kv::BusinessRecordStore(cn).list(customer, records);
    });
    // Writes to both stores each round: the customer is loaded and saved back unchanged, and no
    // update runs if the load fails.
    compare(QStringLiteral("save one customer"), file, uri, runs, [customer] {
        auto cn = kv::OpenClientConnection();
        kv::CustomerStore store(cn);
        kv::CustomerRecord c;
        QList<qint64> categories;
        if (store.load(customer, c, categories) == kv::Outcome::Done)
            store.update(customer, c, categories);
    });
    compare(QStringLiteral("a new record number"), file, uri, runs, [] {
        auto cn = kv::OpenClientConnection();
        kv::GetNewId(cn, QStringLiteral("prompt"));
    });
    compare(QStringLiteral("finder: a street (about 1% of customers)"), file, uri, runs, [] {
        auto cn = kv::OpenClientConnection();
        QList<kv::FoundCustomer> found;
        // The same fixed search text is used on both stores; the label gives its expected share of
        // matches.
        kv::CustomerFinder(cn).find(QStringLiteral("华兴路"), found);
    });
    compare(QStringLiteral("today's reminders"), file, uri, runs, [today] {
        auto cn = kv::OpenClientConnection();
        kv::ReminderList due;
        kv::ReminderStore(cn).dueOn(today, due);
    });
    compare(QStringLiteral("today's birthdays"), file, uri, runs, [today] {
        auto cn = kv::OpenClientConnection();
        QList<kv::BirthdayCustomer> born;
        kv::BirthdayStore(cn).on(today, born);
    });
    compare(QStringLiteral("reminder maintenance: every reminder"), file, uri, runs, [] {
        auto cn = kv::OpenClientConnection();
        kv::ReminderList all;
        kv::ReminderStore(cn).all(all);
    });
    compare(QStringLiteral("a lookup list"), file, uri, runs, [] {
        auto cn = kv::OpenClientConnection();
        QList<kv::LookupEntry> entries;
        kv::LookupStore(cn).entries(0, entries);
    });
    // The last timed call may leave DataPath on the server, so it is set back to the file before
    // returning.
    kv::DataPath = file;
    return 0;
}

}  // namespace kvbench
