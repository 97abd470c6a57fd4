// find_bench [account-set path]
// Times the quick finder on an account set of 100,000 customers: the search alone and the real
// frmFind dialog (search, filling the list, first paint), for keywords that match about 1,000
// customers (Chinese, and letters in another case than stored), for one that matches nobody
// (the search without the list) and for an empty keyword (every customer). The account set is made once, with all
// rows in one transaction, and kept for later runs (default /tmp/kv-find-bench-100k.dll).
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "bench/BenchAccountSet.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/frmFind.h"
#include "syscom/DbConnection.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each run of this program inserts this many rows into Acustom. IDs run from 1 to kCustomers, so
// the i % 100 == 0 rule below gives exactly 1,000 customers whose name carries kKeyword.
constexpr int kCustomers = 100000;
// Each measure() call runs its operation this many times. With 5 runs the sorted times give first,
// middle (index 2) and best.
constexpr int kRuns = 5;
// One customer in a hundred carries this word in its name; no other text contains it.
const QString kKeyword = QStringLiteral("华兴");

// Picked by i % 8 for both the name and the address. For example, i = 99 gives index 3, 深圳.
const QStringList kCities = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州"), QStringLiteral("深圳"),
                             QStringLiteral("成都"), QStringLiteral("武汉"), QStringLiteral("杭州"), QStringLiteral("南京")};
// Picked by (i / 7) % 8, so seven consecutive IDs share a word. For example, i = 99 gives 14 % 8 =
// 6, 天成.
const QStringList kWords = {QStringLiteral("恒达"), QStringLiteral("宏远"), QStringLiteral("金鹏"), QStringLiteral("瑞丰"),
                            QStringLiteral("新宇"), QStringLiteral("长城"), QStringLiteral("天成"), QStringLiteral("永利")};
// Picked by (i / 3) % 5. For example, i = 99 gives 33 % 5 = 3, 电子厂, so customer 99 is named
// 深圳天成电子厂.
const QStringList kKinds = {QStringLiteral("贸易有限公司"), QStringLiteral("科技有限公司"), QStringLiteral("商行"),
                            QStringLiteral("电子厂"), QStringLiteral("建材店")};
// Picked by i % 5 for the street part of the address; the house number is i % 500 + 1.
const QStringList kStreets = {QStringLiteral("人民路"), QStringLiteral("解放大道"), QStringLiteral("中山路"),
                              QStringLiteral("建设街"), QStringLiteral("和平里")};

// Fills Acustom through kvbench::makeAccountSet with one prepared insert reused for every
// customer. The callback returns false at the first failed insert, after printing it, and true
// once all kCustomers rows went in.
bool createAccountSet(const QString &path)
{
    return kvbench::makeAccountSet(path, [](vl::DbConnection &cn) {
        QSqlQuery q = cn.query();
        q.prepare(QStringLiteral("insert into Acustom(ID,number1,name1,jm,address,tel1,tel2,tel3,mobile,yb,lxr,bz,"
                                 "birthDate,birthday_prompt) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 1; i <= kCustomers; ++i) {
            const QString city = kCities[i % kCities.size()];
            // Every hundredth ID takes the keyword instead of a word from kWords. For example, i =
            // 100 gets 华兴 and i = 99 gets 天成.
            const QString word = i % 100 == 0 ? kKeyword : kWords[(i / 7) % kWords.size()];
            const QString name = city + word + kKinds[(i / 3) % kKinds.size()];
            // A null QVariant typed as QString, bound for the optional phone columns, so they
            // receive NULL.
            const QVariant none(QMetaType(QMetaType::QString));
            // The order matches the 14 columns of the insert. jm is "JM" plus i % 9973, so i =
            // 10072 stores JM99, which the keyword "jm99" differs from only in case. tel1 for i =
            // 5 is 015-6000005, the mobile is 138 plus i padded to eight digits (13800000005), and
            // birthDate is 1950-01-01 plus i % 20000 days.
            const QList<QVariant> values = {
                i,
                QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')),
                name,
                QStringLiteral("JM%1").arg(i % 9973),
                city + QStringLiteral("市") + kStreets[i % kStreets.size()] + QString::number(i % 500 + 1)
                    + QStringLiteral("号"),
                QStringLiteral("0%1-%2").arg(10 + i % 90).arg(6000000 + i),
                i % 3 == 0 ? QVariant(QStringLiteral("0%1-%2").arg(10 + i % 90).arg(7000000 + i)) : none,
                i % 5 == 0 ? QVariant(QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))) : none,
                QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                QString::number(100000 + i % 900000),
                QStringLiteral("联系人%1").arg(i % 1000),
                QStringLiteral("备注：第%1位客户，按时回访。").arg(i),
                QDate(1950, 1, 1).addDays(i % 20000),
                i % 2 ? QStringLiteral("Y") : QStringLiteral("N"),
            };
            // Binds by position 0..13, so the list order must stay that of the column list in the
            // insert.
            for (int v = 0; v < values.size(); ++v)
                q.bindValue(v, values[v]);
            // Stops at the first failing row and names it with the driver's error text.
            if (!q.exec()) {
                std::fprintf(stderr, "insert %d failed: %s\n", i, qPrintable(vl::describeError(q.lastError())));
                return false;
            }
        }
        return true;
    });
}

// Times in milliseconds of one measured operation, filled by measure().
struct Figures {
    double first = 0;
    double median = 0;
    double best = 0;
};

// Runs the operation kRuns times, timing each run with nanosecond resolution and turning it into
// milliseconds. It reports the first run (the cold one), the median and the fastest run.
Figures measure(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Figures f;
    // Taken before sorting, which would lose which run came first.
    f.first = times.front();
    std::sort(times.begin(), times.end());
    // With kRuns = 5 this is index 2, the middle of the sorted times.
    f.median = times[times.size() / 2];
    f.best = times.front();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-44s first %8.1f ms   median %8.1f ms   best %8.1f ms\n", what, f.first, f.median, f.best);
}

}  // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless one is set, so the dialog can be shown and painted
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // With no argument, the account set at this fixed path is used, and it is made if missing.
    const QString path = args.size() > 1 ? args[1] : QStringLiteral("/tmp/kv-find-bench-100k.dll");

    // An existing file at the path is used as it stands, whatever it holds; only a missing file is
    // created.
    if (!QFileInfo::exists(path)) {
        std::printf("creating %s with %d customers ...\n", qPrintable(path), kCustomers);
        QElapsedTimer timer;
        timer.start();
        if (!createAccountSet(path))
            return 1;
        std::printf("  created in %.1f s\n", double(timer.elapsed()) / 1000);
    }
    // Set before any connection below is opened.
    kv::DataPath = path;
    std::printf("account set %s (%.1f MB)\n", qPrintable(path), double(QFileInfo(path).size()) / 1e6);

    // Opening the connection is the only work timed here, measured apart from any search.
    print("opening a connection (key derivation)", measure([] { kv::OpenClientConnection(); }));

    // These are kKeyword (the 1,000 customers whose ID is a multiple of 100), a lowercase jm code,
    // a word no generated text contains, and the empty keyword.
    const QStringList keywords = {kKeyword, QStringLiteral("jm99"), QStringLiteral("无此客户"), QString()};
    for (const QString &keyword : keywords) {
        int rows = 0;
        std::printf("keyword '%s':\n", qPrintable(keyword));
        // Each run opens its own connection, so these times include the open. rows keeps the count
        // of the last run for the summary line.
        print("search (own connection)", measure([&] {
                  auto cn = kv::OpenClientConnection();
                  QList<kv::FoundCustomer> found;
                  // find() reports failure by returning false; the connection's error text is
                  // printed.
                  if (!kv::CustomerFinder(cn).find(keyword, found))
                      std::fprintf(stderr, "search failed: %s\n", qPrintable(cn.errorText()));
                  rows = int(found.size());
              }));
        {
            // Opened once outside the timed function, so only the search is measured. The block
            // ends it before the dialog runs.
            auto cn = kv::OpenClientConnection();
            print("search (connection already open)", measure([&] {
                      QList<kv::FoundCustomer> found;
                      kv::CustomerFinder(cn).find(keyword, found);
                  }));
        }
        int listed = 0;
        // Each run builds a new dialog and sets Keyword before show(). repaint() paints at once,
        // and processEvents() handles what show() posted before the row count is read.
        print("frmFind shown (search, list, first paint)", measure([&] {
                  frmFind dialog;
                  dialog.Keyword = keyword;
                  dialog.show();
                  dialog.repaint();
                  QCoreApplication::processEvents();
                  // The count of listed rows is taken from the model of the child tree view named
                  // Lvw1.
                  listed = dialog.findChild<QTreeView *>(QStringLiteral("Lvw1"))->model()->rowCount();
                  dialog.hide();
              }));
        // Both counts come from the last run of their measurement.
        std::printf("  %d customers found, %d rows listed\n", rows, listed);
    }
    return 0;
}
