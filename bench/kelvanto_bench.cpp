// kelvanto_bench [--runs N] [--only startup,customer,saves,finder,today,reminders,pinyin,copy] [account-set path]
// The whole program at the scale real shops reach: opens a large account set (made by
// mkbigaccountset when the path does not exist; default /tmp/kv-big.dll) and prints, for each
// operation, the median and range of several runs through the program's own code path, the
// median of the bare SQL the operation needs on a warm connection (the floor) and their ratio,
// then the peak memory of the process. Figures in milliseconds.
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/CategoryTrees.h"
#include "app/customer/FrmCustom.h"
#include "app/data/AccountSet.h"
#include "app/maintenance/ConnectionCheck.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/frmFind.h"
#include "app/main/MDIForm1.h"
#include "app/main/Navigation.h"
#include "app/main/UserStore.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/reminder/TX_todayFRM.h"
#include "app/reminder/txnrset.h"
#include "bench/BenchTable.h"
#include "bench/BigAccountSet.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/input/EnterCntral.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>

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


void settle() { QCoreApplication::processEvents(); }

// Runs `sql` on the warm connection and reads every value.
qint64 readAll(vl::DbConnection &cn, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = cn.exec(sql, values);
    if (!q.isActive())
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(cn.errorText()));
    return drain(q);
}

double peakMb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void startUp()
{
    auto warm = kv::OpenClientConnection();
    const auto floor = kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select * from user1 where code=?"), {kv::kUserCode});
        readAll(warm, QStringLiteral("select maincode,mainname from ApowerMain order by order1"));
        readAll(warm, QStringLiteral("select powercode,powername,parentmenu from apower order by parentmenu,order1"));
    });
    kvbench::printRow(QStringLiteral("start-up: floor (user, navigation tables)"), floor, &floor);
    kvbench::printRow(QStringLiteral("start-up: connection test (own connection)"),
                      kvbench::timeRuns(g_runs, [] { kv::TestConnection(kv::DataPath + kv::PasswordClause()); }),
                      nullptr, 300);
    kvbench::printRow(QStringLiteral("start-up: login check"), kvbench::timeRuns(g_runs, [] {
                          auto cn = kv::OpenClientConnection();
                          QString password;
                          kv::UserStore(cn).password(kv::kUserCode, password);
                      }),
                      &floor, 300);
    std::unique_ptr<MDIForm1> main;
    kvbench::printRow(QStringLiteral("start-up: main window with navigation bar"), kvbench::timeRuns(
                          g_runs,
                          [&] {
                              main = std::make_unique<MDIForm1>();
                              main->show();
                              settle();
                          },
                          {}, [&] { main.reset(); }),
                      &floor, 300);
}

// Floor of the customer form: what both trees and the lists need.
kvbench::Timing customerFormFloor(vl::DbConnection &warm)
{
    return kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select id,parentid,code,mc from CustomLb order by id"));
        readAll(warm, QStringLiteral("select b.customclass_id,a.ID,a.name1 from ACustomAndClass as b join Acustom as a"
                                     " on a.ID=b.custom_id order by b.customclass_id,b.custom_id"));
    });
}

void customerForm()
{
    auto warm = kv::OpenClientConnection();
    const auto floor = customerFormFloor(warm);
    kvbench::printRow(QStringLiteral("customer form: floor (categories, memberships)"), floor, &floor);
    std::unique_ptr<FrmCustom> form;
    kvbench::printRow(QStringLiteral("customer form: open (both trees, all leaves, paint)"),
                      kvbench::timeRuns(
                          g_runs,
                          [&] {
                              form = std::make_unique<FrmCustom>();
                              form->show();
                              settle();
                          },
                          {}, [&] { form.reset(); }),
                      &floor, 300);
    kvbench::printRow(QStringLiteral("customer form: close"), kvbench::timeRuns(
                          g_runs, [&] { form.reset(); },
                          [&] {
                              form = std::make_unique<FrmCustom>();
                              form->show();
                              settle();
                          }),
                      nullptr, 100);

    form = std::make_unique<FrmCustom>();
    form->show();
    settle();
    std::printf("%-52s %9.1f MB\n", "peak memory with the customer form open", peakMb());
    const qint64 customer = warm.scalar(QStringLiteral("select custom_id from ACustomAndClass group by custom_id"
                                                       " having count(*)=2 limit 1 offset 500"))
                                .toLongLong();
    const QString telephone = warm.scalar(QStringLiteral("select tel1 from Acustom where ID=?"), {customer}).toString();
    const QModelIndex node = form->trees->customerModel()->customerNodes(customer).value(0);
    const auto clickFloor = kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select * from Acustom where ID=?"), {customer});
        readAll(warm, QStringLiteral("select customclass_id from ACustomAndClass where custom_id=?"), {customer});
        readAll(warm, QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                     " where Custom_Id=? order by rq,id"),
                {customer});
    });
    kvbench::printRow(QStringLiteral("click a customer: floor"), clickFloor, &clickFloor);
    kvbench::printRow(QStringLiteral("click a customer (fields, categories, records)"), kvbench::timeRuns(g_runs, [&] {
                          Q_EMIT form->trees->nodeClicked(node);
                          settle();
                      }),
                      &clickFloor, 300);
    const auto searchFloor = kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select ID from Acustom where instr(number1,?1)>0 or instr(jm,?1)>0 or instr(name1,?1)>0 or"
                                     " instr(address,?1)>0 or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0"
                                     " order by ID"),
                {telephone});
    });
    kvbench::printRow(QStringLiteral("quick search, one match: floor"), searchFloor, &searchFloor);
    kvbench::printRow(QStringLiteral("quick search, one match (search, FindNode, load)"), kvbench::timeRuns(g_runs, [&] {
                          form->CTxt_CustomName->setText(telephone);
                          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                          QCoreApplication::sendEvent(form->CTxt_CustomName, &enter);
                          settle();
                      }),
                      &searchFloor, 300);
    // About 1,000 matches: the form opens the finder on them (closing it costs 0.2 ms, see below).
    const QString finderSql = QStringLiteral(
        "select ID,number1,name1,jm,address,tel1,tel2,yb,lxr,substr(birthdate,1,10) from Acustom where instr(number1,?1)>0 or instr(jm,?1)>0"
        " or instr(name1,?1)>0 or instr(address,?1)>0 or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0 order by ID");
    const auto manyFloor = kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select ID from Acustom where instr(number1,?1)>0 or instr(jm,?1)>0 or instr(name1,?1)>0 or instr(address,?1)>0"
                                     " or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0 order by ID limit 2"),
                {kvbench::kKeywordManyHits});
        readAll(warm, finderSql, {kvbench::kKeywordManyHits});
    });
    kvbench::printRow(QStringLiteral("quick search, ~1,000 matches: floor"), manyFloor, &manyFloor);
    int finderShown = 0;
    kvbench::printRow(QStringLiteral("quick search, ~1,000 matches (search, frmFind shown)"), kvbench::timeRuns(g_runs, [&] {
                          form->CTxt_CustomName->setText(kvbench::kKeywordManyHits);
                          QTimer::singleShot(0, [&finderShown] {
                              if (QWidget *finder = QApplication::activeModalWidget()) {
                                  finder->repaint();
                                  finder->close();
                                  ++finderShown;
                              }
                          });
                          QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                          QCoreApplication::sendEvent(form->CTxt_CustomName, &enter);
                          settle();
                      }),
                      &manyFloor, 300);
    if (finderShown != g_runs)
        std::fprintf(stderr, "the finder opened %d times in %d searches\n", finderShown, g_runs);
    kvbench::printRow(QStringLiteral("FindNode (customer in two categories, load)"), kvbench::timeRuns(g_runs, [&] {
                          form->FindNode(QString::number(customer));
                          settle();
                      }),
                      &clickFloor, 300);
}

// Saves write, so they run on a copy of the account set: the benchmark file stays as made.
void saves()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kv-bench-XXXXXX"));
    const QString original = kv::DataPath;
    const QString copy = dir.filePath(QStringLiteral("saves.dll"));
    if (!QFile::copy(original, copy)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(original), qPrintable(copy));
        return;
    }
    kv::DataPath = copy;
    // A message would stop the figures: print it instead.
    vl::setMsgBoxHandler([](const vl::MsgRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return vl::MsgAnswer::Ok;
    });
    {
        auto warm = kv::OpenClientConnection();
        const qint64 customer = warm.scalar(QStringLiteral("select custom_id from ACustomAndClass group by custom_id"
                                                           " having count(*)=2 limit 1 offset 500"))
                                    .toLongLong();
        QList<qint64> categories;
        {
            QSqlQuery q = warm.exec(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=?"), {customer});
            while (q.next())
                categories << q.value(0).toLongLong();
        }
        FrmCustom form;
        form.show();
        settle();
        form.FindNode(QString::number(customer));
        settle();
        // The floor of a customer save: its statements, then what rebuilding both trees reads.
        const auto customerFloor = kvbench::timeRuns(g_runs, [&] {
            {
                vl::Transaction tx(warm);
                warm.exec(QStringLiteral("update Acustom set bz=? where ID=?"), {QStringLiteral("基准"), customer});
                warm.exec(QStringLiteral("delete from AcustomAndClass where custom_id=?"), {customer});
                for (const qint64 c : categories)
                    warm.exec(QStringLiteral("insert into AcustomAndClass(custom_id,customclass_id) values(?,?)"), {customer, c});
                tx.commit();
            }
            readAll(warm, QStringLiteral("select id,parentid,code,mc from CustomLb order by id"));
            readAll(warm, QStringLiteral("select b.customclass_id,a.ID,a.name1 from ACustomAndClass as b join Acustom as a"
                                         " on a.ID=b.custom_id order by b.customclass_id,b.custom_id"));
        });
        kvbench::printRow(QStringLiteral("save a customer: floor (statements, tree queries)"), customerFloor, &customerFloor);
        kvbench::printRow(QStringLiteral("save a customer (edit, save: trees rebuilt, paint)"), kvbench::timeRuns(g_runs, [&] {
                              form.Cmd_edit->click();
                              form.Cmd_saveuser->click();
                              settle();
                          }),
                          &customerFloor, 300);
        const QString listSql = QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                               " where Custom_Id=? order by rq,id");
        const auto recordFloor = kvbench::timeRuns(g_runs, [&] {
            {
                vl::Transaction tx(warm);
                warm.exec(QStringLiteral("update idtable set maxid=maxid+1 where tablename='ACustomOperation'"));
                const qint64 id =
                    warm.scalar(QStringLiteral("select maxid from idtable where tablename='ACustomOperation'")).toLongLong();
                warm.exec(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,je) values(?,?,?,?,?)"),
                          {id, customer, QStringLiteral("2024-01-01 09:00:00"), QStringLiteral("经理"), 1.0});
                tx.commit();
            }
            readAll(warm, listSql, {customer});
        });
        kvbench::printRow(QStringLiteral("save a business record: floor (statements, list)"), recordFloor, &recordFloor);
        kvbench::printRow(QStringLiteral("save a business record (add, save: list refreshed)"), kvbench::timeRuns(g_runs, [&] {
                              form.Frame2->Cmd_add2->click();
                              form.Frame2->BcmbJDR->setEditText(QStringLiteral("经理"));
                              form.Frame2->Cmd_save2->click();
                              settle();
                          }),
                          &recordFloor, 300);
    }
    vl::setMsgBoxHandler({});
    kv::DataPath = original;
}

void finder()
{
    auto warm = kv::OpenClientConnection();
    const QString select = QStringLiteral(
        "select ID,number1,name1,jm,address,tel1,tel2,yb,lxr,substr(birthdate,1,10) from Acustom where ");
    const QString byInstr = QStringLiteral(
        "instr(number1,?1)>0 or instr(jm,?1)>0 or instr(name1,?1)>0 or instr(address,?1)>0 or instr(tel1,?1)>0 or instr(tel2,?1)>0"
        " or instr(tel3,?1)>0 order by ID");
    for (const QString &keyword : {kvbench::kKeywordManyHits, QString()}) {
        qint64 rows = 0;
        const auto floor = kvbench::timeRuns(g_runs, [&] { rows = readAll(warm, select + byInstr, {keyword}); });
        const QString what = keyword.isEmpty() ? QStringLiteral("all customers") : QStringLiteral("~1,000 matches");
        kvbench::printRow(QStringLiteral("finder, %1: floor (%2 rows)").arg(what).arg(rows), floor, &floor);
        kvbench::printRow(QStringLiteral("finder search, %1 (store)").arg(what), kvbench::timeRuns(g_runs, [&] {
                              auto cn = kv::OpenClientConnection();
                              kv::FoundCustomers found;
                              kv::CustomerFinder(cn).find(keyword, found);
                          }),
                          &floor, 300);
        std::unique_ptr<frmFind> dialog;
        auto open = [&] {
            dialog = std::make_unique<frmFind>();
            dialog->Keyword = keyword;
            dialog->show();
            dialog->repaint();
            settle();
        };
        kvbench::printRow(QStringLiteral("frmFind shown, %1").arg(what),
                          kvbench::timeRuns(g_runs, open, {}, [&] { dialog.reset(); }), &floor, 300);
        kvbench::printRow(QStringLiteral("frmFind closed, %1").arg(what), kvbench::timeRuns(
                              g_runs,
                              [&] {
                                  dialog->close();
                                  dialog.reset();
                              },
                              open),
                          nullptr, 100);
    }
}

void reminderForms()
{
    auto warm = kv::OpenClientConnection();
    std::unique_ptr<QWidget> window;
    const auto floor = kvbench::timeRuns(g_runs, [&] {
        QSqlQuery b = warm.exec(kBirthdaysSql + kv::BirthdayCondition(), kv::MonthDayValues(QDate::currentDate()));
        drain(b);
        QSqlQuery r = warm.exec(remindersSql(true), repeated(kv::DayValues(QDate::currentDate()), 3));
        drain(r);
    });
    kvbench::printRow(QStringLiteral("today's window: floor (birthdays, reminders)"), floor, &floor);
    kvbench::printRow(QStringLiteral("today's window opened"), kvbench::timeRuns(
                          g_runs,
                          [&] {
                              window = std::make_unique<TX_todayFRM>();
                              window->show();
                              settle();
                          },
                          {}, [&] { window.reset(); }),
                      &floor, 300);
    const auto allFloor = kvbench::timeRuns(g_runs, [&] {
        readAll(warm, QStringLiteral("select a.id,a.tag,a.khid,a.rq,a.content,b.id,b.number1,b.name1"
                                     " from prompt a left join Acustom b on a.khid=b.id"));
    });
    kvbench::printRow(QStringLiteral("reminder maintenance: floor (all reminders)"), allFloor, &allFloor);
    kvbench::printRow(QStringLiteral("reminder maintenance opened"), kvbench::timeRuns(
                          g_runs,
                          [&] {
                              window = std::make_unique<txnrset>();
                              window->show();
                              settle();
                          },
                          {}, [&] { window.reset(); }),
                      &allFloor, 300);
}

void pinyin()
{
    auto warm = kv::OpenClientConnection();
    QStringList names;
    QSqlQuery q = warm.exec(QStringLiteral("select name1 from Acustom"));
    while (q.next())
        names << q.value(0).toString();
    EnterCntral input;
    kvbench::printRow(QStringLiteral("pinyin code of %1 names").arg(names.size()), kvbench::timeRuns(3, [&] {
                          for (const QString &name : names)
                              g_sink = g_sink + input.Get_txt_jm(name).size();
                      }),
                      nullptr);
}

void backupAndRestore()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kv-bench-XXXXXX"));
    const QString plain = dir.filePath(QStringLiteral("plain.dll"));
    const QString backup = dir.filePath(QStringLiteral("backup.dll"));
    const QString restored = dir.filePath(QStringLiteral("restored.dll"));
    const auto floor = kvbench::timeRuns(g_runs, [&] { QFile::copy(kv::DataPath, plain); }, [&] { QFile::remove(plain); });
    kvbench::printRow(QStringLiteral("plain file copy of the account set (floor)"), floor, &floor);
    QString err;
    // A backup usually goes to a new file (the suggested name carries the day), as the plain copy does.
    kvbench::printRow(QStringLiteral("backup"), kvbench::timeRuns(
                          g_runs,
                          [&] {
                              if (!kv::AccountSetFiles::backup(kv::DataPath, backup, err, {}))
                                  std::fprintf(stderr, "backup: %s\n", qPrintable(err));
                          },
                          [&] { QFile::remove(backup); }),
                      &floor, 3 * floor.median);
    QFile::copy(kv::DataPath, restored);
    // A restore replaces the account set in use, after checking every table of the copy.
    kvbench::printRow(QStringLiteral("restore (copy, integrity check, replace)"), kvbench::timeRuns(g_runs, [&] {
                          if (!kv::AccountSetFiles::restore(backup, restored, err, {}))
                              std::fprintf(stderr, "restore: %s\n", qPrintable(err));
                      }),
                      &floor);
}

}  // namespace

int main(int argc, char *argv[])
{
    vl::CacheLocalTimeZone();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        g_runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    QStringList only;  // --only customer,reminders: just those sections
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at >= 0 && at + 1 < args.size()) {
        only = args[at + 1].split(QLatin1Char(','));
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
    // The program's settings go to a folder of their own (today's window stays shut at start).
    QTemporaryDir config;
    qputenv("KELVANTO_CONFIG", QFile::encodeName(config.path()));
    kvbench::printHeader();
    const std::pair<const char *, void (*)()> sections[] = {
        {"startup", startUp},    {"customer", customerForm}, {"saves", saves}, {"finder", finder},
        {"today", todaysWindowQueries}, {"reminders", reminderForms}, {"pinyin", pinyin},
        {"copy", backupAndRestore},
    };
    for (const auto &[name, run] : sections) {
        if (only.isEmpty() || only.contains(QLatin1String(name)))
            run();
    }
    std::printf("\npeak memory of the process (max RSS) %.1f MB\n", peakMb());
    return 0;
}
