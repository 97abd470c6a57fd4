// reminder_bench [--runs N] [path]: today's window with the upcoming 30 days on a large account
// set, against the bare queries it needs.
//
// The account set is a copy of a large bench set (bench/BigAccountSet.h: 100,000 customers,
// 100,000 reminders) made ready once: a third of the customers keep their birthday by the lunar
// calendar (with the birthday reminder on as in the rest) and a tenth of the reminders repeat
// (yearly, monthly, weekly, every 10 days in turn). Figures, warm (the file's pages cached):
//   - the day's lists: today's birthdays and reminders, and the upcoming 30 days, through the
//     stores (BirthdayStore::on, ReminderStore::dueOn, DueStore::between), beside the bare SQL
//     they need read raw (RawAccountSet): the same rows, no expansion, no lunar arithmetic;
//   - the whole window: TX_todayFRM built and filled (offscreen), upcoming 30 days shown.
#include "BenchTable.h"
#include "RawAccountSet.h"

#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/DueStore.h"
#include "app/reminder/LunarCalendar.h"
#include "app/reminder/ReminderStore.h"
#include "app/reminder/TX_todayFRM.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int g_runs = 9;
constexpr int kUpcomingDays = 30;

// A third of the customers lunar, a tenth of the reminders repeating; done once per file.
bool prepare(QString &errText)
{
    auto cn = kv::OpenClientConnection();
    if (cn.scalar(QStringLiteral("select count(*) from promptRepeat")).toLongLong() > 0)
        return true;
    std::printf("preparing %s: lunar birthdays and repeating reminders ...\n", qPrintable(kv::DataPath));
    std::fflush(stdout);
    vl::Transaction tx(cn);
    QList<QPair<qint64, QDate>> third;
    {
        QSqlQuery q = cn.exec(QStringLiteral("select ID,birthDate from Acustom where ID%3=0 and birthDate is not null"));
        while (q.next())
            third.append({q.value(0).toLongLong(), q.value(1).toDate()});
    }
    QSqlQuery update = cn.query();
    update.prepare(QStringLiteral("update Acustom set birthLunar='Y',birthLunarMonthDay=? where ID=?"));
    for (const auto &[id, birth] : third) {
        update.bindValue(0, kv::LunarKeyOf(birth));
        update.bindValue(1, id);
        if (!update.exec()) {
            errText = update.lastError().text();
            return false;
        }
    }
    // Kinds 1 to 4 in turn; every 10 days for kind 4.
    if (!cn.exec(QStringLiteral("insert into promptRepeat(prompt_id,repeatKind,everyN,untilDate)"
                                " select id,(id/10)%4+1,case when (id/10)%4+1=4 then 10 else 1 end,NULL from prompt where id%10=0"))
             .isActive()) {
        errText = cn.errorText();
        return false;
    }
    if (!tx.commit()) {
        errText = cn.errorText();
        return false;
    }
    std::printf("  %lld lunar customers, %lld repeating reminders\n", qlonglong(third.size()),
                cn.scalar(QStringLiteral("select count(*) from promptRepeat")).toLongLong());
    return true;
}

// The program's path: the three lists the window fills.
qint64 programLists(const QDate &today)
{
    auto cn = kv::OpenClientConnection();
    QList<kv::BirthdayCustomer> birthdays;
    kv::BirthdayStore(cn).on(today, birthdays);
    kv::ReminderList reminders;
    kv::ReminderStore(cn).dueOn(today, reminders);
    QList<kv::DueItem> upcoming;
    kv::DueStore(cn).between(today.addDays(1), today.addDays(kUpcomingDays), upcoming);
    return birthdays.size() + reminders.size() + upcoming.size();
}

QString quoted(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys)
        out << QLatin1Char('\'') + key + QLatin1Char('\'');
    return out.join(QLatin1Char(','));
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString path = QStringLiteral("/work/wt/bench-data/reminders-100k.dll");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = args[++i].toInt();
        else
            path = args[i];
    }
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no account set at %s (copy a bench set made by mkbigaccountset there)\n", qPrintable(path));
        return 1;
    }
    kv::DataPath = path;
    kv::DefaultPath = path;
    QTemporaryDir config;
    qputenv("KELVANTO_CONFIG", config.path().toLocal8Bit());
    QString errText;
    if (!prepare(errText)) {
        std::fprintf(stderr, "%s\n", qPrintable(errText));
        return 1;
    }

    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(1);
    const QDate last = today.addDays(kUpcomingDays);
    QStringList keys;
    for (QDate d = first; d <= last; d = d.addDays(1))
        keys += kv::LunarKeysOn(d);
    const QStringList todayKeys = kv::LunarKeysOn(today);
    const QByteArray lunarToday = QStringLiteral("select ID,number1,name1,jm,birthDate,address,tel1,tel2,yb,lxr from Acustom"
                                                 " where birthday_prompt='Y' and birthLunarMonthDay in (%1) and birthLunar='Y'")
                                      .arg(quoted(todayKeys))
                                      .toUtf8();
    const QByteArray lunarSpan = QStringLiteral("select ID,number1,name1,birthDate,birthLunarMonthDay from Acustom"
                                                " where birthday_prompt='Y' and birthLunarMonthDay in (%1) and birthLunar='Y'")
                                     .arg(quoted(keys))
                                     .toUtf8();
    const QString md = QStringLiteral("MM-dd");
    const bool wraps = first.toString(md) > last.toString(md);

    kvbench::RawAccountSet raw(path, kv::DbPassword, kvbench::ProgramCacheKiB());
    const auto floor = [&] {
        // Today's birthdays (Gregorian and lunar) and reminders, in the window's three blocks.
        raw.read("select ID,number1,name1,jm,birthDate,address,tel1,tel2,yb,lxr from Acustom"
                 " where birthday_prompt='Y' and birthMonthDay=? and (birthLunar is null or birthLunar<>'Y')",
                 {today.toString(md)});
        raw.read(lunarToday.constData());
        raw.read("select a.id,b.id,a.rq,b.number1,b.name1,a.content,a.rowVersion from prompt a inner join Acustom b"
                 " on a.khid=b.id where a.khid<>0 and a.tag=0 and a.rq>=? and a.rq<? order by a.rq,a.id",
                 {today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)});
        for (int tag : {1, 2})
            raw.read("select a.id,a.rq,a.content,a.rowVersion from prompt a where a.tag=? and a.rq>=? and a.rq<? order by a.id",
                     {tag, today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)});
        // The upcoming days: birthdays in the span of months and days, lunar ones by their keys,
        // one-off reminders in the span, and every repeating reminder that may fall in it.
        if (wraps) {
            raw.read("select ID,number1,name1,birthDate from Acustom where birthday_prompt='Y' and birthMonthDay>=?"
                     " and birthMonthDay<=? and (birthLunar is null or birthLunar<>'Y')",
                     {first.toString(md), QStringLiteral("12-31")});
            raw.read("select ID,number1,name1,birthDate from Acustom where birthday_prompt='Y' and birthMonthDay>=?"
                     " and birthMonthDay<=? and (birthLunar is null or birthLunar<>'Y')",
                     {QStringLiteral("01-01"), last.toString(md)});
        } else {
            raw.read("select ID,number1,name1,birthDate from Acustom where birthday_prompt='Y' and birthMonthDay>=?"
                     " and birthMonthDay<=? and (birthLunar is null or birthLunar<>'Y')",
                     {first.toString(md), last.toString(md)});
        }
        raw.read(lunarSpan.constData());
        raw.read("select a.id,a.tag,a.khid,a.rq,a.content,b.number1,b.name1 from prompt a left join Acustom b on b.ID=a.khid"
                 " where a.rq>=? and a.rq<?",
                 {first.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate)});
        raw.read("select a.id,a.tag,a.khid,a.rq,a.content,r.repeatKind,r.everyN,r.untilDate,b.number1,b.name1"
                 " from promptRepeat r inner join prompt a on a.id=r.prompt_id left join Acustom b on b.ID=a.khid"
                 " where a.rq<? and (r.untilDate is null or r.untilDate>=?)",
                 {last.addDays(1).toString(Qt::ISODate), first.toString(Qt::ISODate)});
    };

    // Warm both sides first.
    const qint64 rows = programLists(today);
    floor();
    std::printf("\n%s, today %s: %lld rows in the three lists (upcoming %d days)\n\n", qPrintable(path),
                qPrintable(today.toString(Qt::ISODate)), rows, kUpcomingDays);
    kvbench::printComparisonHeader();
    kvbench::printCompared(QStringLiteral("today's lists + upcoming 30 days (stores)"),
                           kvbench::compareRuns(g_runs, [&] { programLists(today); }, floor));
    Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("UpcomingDays"),
                         QString::number(kUpcomingDays));
    kvbench::printCompared(QStringLiteral("today's window with upcoming 30 days (built, filled)"),
                           kvbench::compareRuns(g_runs, [&] { TX_todayFRM window(nullptr, today); }, floor));
    return 0;
}
