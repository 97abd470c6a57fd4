// reminder_bench [account-set path [today|maintenance]]
// Times today's window (TX_todayFRM) and reminder maintenance (txnrset) on the large account set
// of the benchmarks (100,000 customers, 30% with the birthday flag 'Y', and 100,000 reminders),
// each beside the bare SQL of the same rows on an open connection (the floor). The account set
// is made once, for a fixed "today", and kept for later runs (default
// /tmp/kv-reminder-bench-big.dll).
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/ReminderStore.h"
#include "app/reminder/TX_todayFRM.h"
#include "app/reminder/txnrset.h"
#include "bench/BigAccountSet.h"
#include "syscom/AppPaths.h"
#include "syscom/DbConnection.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;
// A fixed "today", so that the account set made once serves every later run.
const QDate kToday(2025, 6, 15);

struct Figures {
    double first = 0;
    double median = 0;
    double best = 0;
    double cpu = 0;  // median processor time: the machine is shared, so wall time alone misleads
};

Figures measure(const std::function<void()> &run)
{
    std::vector<double> times, cpu;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        const std::clock_t started = std::clock();
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
    }
    Figures f;
    f.first = times.front();
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    f.median = times[times.size() / 2];
    f.best = times.front();
    f.cpu = cpu[cpu.size() / 2];
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-50s first %7.1f   median %7.1f   best %7.1f   cpu %7.1f ms\n", what, f.first, f.median, f.best,
                f.cpu);
}

// Runs `sql` with `values` and reads every column of every row; returns the row count.
int readAll(vl::DbConnection &cn, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = cn.query();
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(vl::describeError(q.lastError())));
        return 0;
    }
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++rows;
    }
    return rows;
}

// The statements of the stores, written out: the three reminder blocks with an optional
// condition, and the birthdays.
int bareReminders(vl::DbConnection &cn, const QString &condition, const QVariantList &values)
{
    int rows = readAll(cn,
                       QStringLiteral("select a.id,b.id,a.rq,b.number1,b.name1,a.content from prompt a inner join Acustom b"
                                      " on a.khid=b.id where a.khid<>0 and a.tag=0%1 order by a.rq,a.id")
                           .arg(condition),
                       values);
    for (int tag : {1, 2})
        rows += readAll(cn, QStringLiteral("select a.id,a.rq,a.content from prompt a where a.tag=?%1 order by a.id").arg(condition),
                        QVariantList{tag} + values);
    return rows;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir config;  // column widths and the show-at-start INI go here, not to the user's
    vl::setConfigFolder(config.path());
    const QStringList args = QCoreApplication::arguments();
    const QString path = args.size() > 1 ? args[1] : QStringLiteral("/tmp/kv-reminder-bench-big.dll");
    // A second argument "today" or "maintenance" runs only that half.
    const QString only = args.size() > 2 ? args[2] : QString();

    if (!QFileInfo::exists(path)) {
        kvbench::BigAccountSetSize size;
        size.operations = 10000;  // business records play no part here
        size.today = kToday;
        std::printf("creating %s with %d customers and %d reminders ...\n", qPrintable(path), size.customers,
                    size.reminders);
        QElapsedTimer timer;
        timer.start();
        QString errText;
        if (!kvbench::makeBigAccountSet(path, size, errText, [](const QString &line) { std::printf("  %s\n", qPrintable(line)); })) {
            std::fprintf(stderr, "%s\n", qPrintable(errText));
            return 1;
        }
        std::printf("  created in %.1f s\n", double(timer.elapsed()) / 1000);
    }
    kv::DataPath = path;
    std::printf("account set %s (%.1f MB), today = %s\n", qPrintable(path), double(QFileInfo(path).size()) / 1e6,
                qPrintable(kToday.toString(Qt::ISODate)));

    print("opening a connection", measure([] { kv::OpenClientConnection(); }));

    int todayRows = 0, birthdayRows = 0, allRows = 0;
    if (only != QLatin1String("maintenance")) {
    const QString dayCondition = QStringLiteral(" and ") + kv::DayCondition(QStringLiteral("a.rq"));
    const QVariantList dayValues = kv::DayValues(kToday);
    std::printf("today's window:\n");
    {
        auto cn = kv::OpenClientConnection();
        print("bare SQL, today's reminders (open connection)", measure([&] { todayRows = bareReminders(cn, dayCondition, dayValues); }));
        print("bare SQL, today's birthdays (open connection)", measure([&] {
                  birthdayRows = readAll(cn,
                                         QStringLiteral("select ID,number1,name1,jm,birthDate,address,tel1,tel2,yb,lxr from Acustom"
                                                        " where %1 order by ID")
                                             .arg(kv::BirthdayCondition()),
                                         kv::MonthDayValues(kToday));
              }));
    }
    print("ReminderStore::dueOn (own connection)", measure([&] {
              QList<kv::Reminder> rows;
              kv::ReminderStore().dueOn(kToday, rows);
          }));
    print("BirthdayStore::on (own connection)", measure([&] {
              QList<kv::BirthdayCustomer> rows;
              kv::BirthdayStore().on(kToday, rows);
          }));
    int listedToday = 0, listedBirthdays = 0;
    print("TX_todayFRM opened (load, first paint)", measure([&] {
              TX_todayFRM window(nullptr, kToday);
              window.show();
              window.repaint();
              QCoreApplication::processEvents();
              listedToday = window.reminders()->reminderCount();
              listedBirthdays = window.birthdays()->customerCount();
              window.hide();
          }));
    std::printf("  %d reminders today (bare SQL %d), %d birthdays (bare SQL %d)\n", listedToday, todayRows, listedBirthdays,
                birthdayRows);

    }
    if (only == QLatin1String("today"))
        return 0;
    std::printf("reminder maintenance:\n");
    {
        auto cn = kv::OpenClientConnection();
        print("bare SQL, every reminder (open connection)", measure([&] { allRows = bareReminders(cn, QString(), {}); }));
    }
    print("ReminderStore::all (own connection)", measure([&] {
              QList<kv::Reminder> rows;
              kv::ReminderStore().all(rows);
          }));
    int listed = 0;
    print("txnrset opened (load, first paint)", measure([&] {
              txnrset form;
              form.show();
              form.repaint();
              QCoreApplication::processEvents();
              listed = form.reminders()->reminderCount();
              form.hide();
          }));
    {
        std::vector<txnrset *> forms;
        for (int i = 0; i < kRuns; ++i) {
            forms.push_back(new txnrset);
            forms.back()->show();
        }
        QCoreApplication::processEvents();
        print("txnrset closed (column widths stored)", measure([&] {
                  forms.back()->close();
                  delete forms.back();
                  forms.pop_back();
              }));
    }
    std::printf("  %d reminders listed (bare SQL %d)\n", listed, allRows);
    return 0;
}
