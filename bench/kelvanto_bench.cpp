// kelvanto_bench [--runs N] [account-set path]
// The whole program at the scale real shops reach: opens a large account set (made by
// mkbigaccountset when the path does not exist; default /tmp/kv-big.dll) and prints, for each
// operation, the median and range of several runs through the program's own code path, the
// median of the bare SQL the operation needs on a warm connection (the floor) and their ratio,
// then the peak memory of the process. Figures in milliseconds.
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "bench/BenchTable.h"
#include "bench/BigAccountSet.h"
#include "syscom/DbConnection.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sys/resource.h>

#include <cstdio>

namespace {

int g_runs = 7;
volatile qint64 g_sink = 0;

// Reads every row and column of `q`, as a caller filling a list would.
qint64 drain(QSqlQuery &q)
{
    qint64 n = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            g_sink = g_sink + q.value(i).toString().size();
        ++n;
    }
    return n;
}

// The statements of today's window, as written for it (values bound).
const QString kBirthdaysSql = QStringLiteral(
    "select ID,number1 as 编号,name1 as 名称,jm as 简码,birthdate as 出生日期,address as 地址,tel1 as 电话1,\r\n"
    "tel2 as 电话2,\r\nyb As 邮编, lxr As 联系人\r\nFrom Acustom  \r\nwhere ");
QString remindersSql(bool indexed)
{
    const QString hint = indexed ? QString() : QStringLiteral(" not indexed");
    return QStringLiteral(
               "select * from (SELECT  a.id, b.id as khid ,a.rq as 提醒日期,b.number1 as  客户编号, b.name1 as 客户,a.content as 提醒消息\r\n"
               "From prompt  a%1 inner join ACustom b  on a.khid=b.id where a.khid<>0 and tag=0  and ")
        .arg(hint)
        + kv::DayCondition(QStringLiteral("a.rq"))
        + QStringLiteral("\r\norder by a.rq)\r\nunion all \r\n"
                         "SELECT id as 系统编号, 0 as  khid, a.rq as 提醒日期,'' as  客户编号, '全部客户' as 客户,a.content as 提醒消息\r\n"
                         "From prompt as a%1 where a.tag=1  and ")
              .arg(hint)
        + kv::DayCondition(QStringLiteral("a.rq"))
        + QStringLiteral("\r\nunion all \r\n"
                         "SELECT id as 系统编号,0 as khid,  a.rq as 提醒日期,'' as 客户编号, '无' as 客户,a.content as 提醒消息\r\n"
                         "From prompt as a%1 where a.tag=2 and ")
              .arg(hint)
        + kv::DayCondition(QStringLiteral("a.rq"));
}

QVariantList repeated(const QVariantList &values, int times)
{
    QVariantList out;
    for (int i = 0; i < times; ++i)
        out += values;
    return out;
}

void todaysWindowQueries()
{
    const QDate today = QDate::currentDate();
    auto warm = kv::OpenClientConnection();
    const QString birthdays = kBirthdaysSql + kv::BirthdayCondition();
    const QString scanBirthdays = QString(kBirthdaysSql).replace(QStringLiteral("From Acustom "),
                                                                  QStringLiteral("From Acustom not indexed "))
        + kv::BirthdayCondition();
    const QVariantList md = kv::MonthDayValues(today);
    const QVariantList ymd = repeated(kv::DayValues(today), 3);
    qint64 rows = 0;
    const auto floorBirthdays = kvbench::timeRuns(g_runs, [&] {
        QSqlQuery q = warm.exec(birthdays, md);
        rows = drain(q);
    });
    kvbench::printRow(QStringLiteral("today's birthdays, through the index"), floorBirthdays, &floorBirthdays, 10,
                      QStringLiteral("%1 rows").arg(rows));
    const auto scan = kvbench::timeRuns(3, [&] {
        QSqlQuery q = warm.exec(scanBirthdays, md);
        drain(q);
    });
    kvbench::printRow(QStringLiteral("today's birthdays, month()/day() on every row"), scan, &floorBirthdays);

    const auto floorReminders = kvbench::timeRuns(g_runs, [&] {
        QSqlQuery q = warm.exec(remindersSql(true), ymd);
        rows = drain(q);
    });
    kvbench::printRow(QStringLiteral("today's reminders, through the index"), floorReminders, &floorReminders, 10,
                      QStringLiteral("%1 rows").arg(rows));
    const auto scanReminders = kvbench::timeRuns(3, [&] {
        QSqlQuery q = warm.exec(remindersSql(false), ymd);
        if (!q.isActive())
            std::fprintf(stderr, "%s\n", qPrintable(warm.errorText()));
        drain(q);
    });
    kvbench::printRow(QStringLiteral("today's reminders, year()/month()/day() on every row"), scanReminders,
                      &floorReminders);
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        g_runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    const QString path = args.isEmpty() ? QStringLiteral("/tmp/kv-big.dll") : args.first();
    if (!QFileInfo::exists(path)) {
        std::printf("making %s (mkbigaccountset) ...\n", qPrintable(path));
        QString err;
        if (!kvbench::makeBigAccountSet(path, kvbench::BigAccountSetSize(), err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
    }
    kv::DataPath = path;
    kv::DefaultPath = path;
    std::printf("account set %s (%.1f MB), %d runs per operation, times in ms\n\n", qPrintable(path),
                double(QFileInfo(path).size()) / 1e6, g_runs);
    kvbench::printHeader();
    todaysWindowQueries();

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory (max RSS) %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
