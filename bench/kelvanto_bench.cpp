// kelvanto_bench [--runs N] [--only startup,customer,saves,finder,today,reminders,pinyin,copy]
//                [--customers N] [account-set path]
// The whole program at the scale real shops reach. Opens a large account set (made by
// mkbigaccountset when the path does not exist; default /tmp/kv-big.dll, or
// /tmp/kv-big-<N>.dll with --customers N, the other sizes in proportion) and prints, for each
// operation, the median and range of several runs through the program's own code path beside its
// floor: the tightest SQL the operation needs, read on a raw SQLCipher handle keyed and tuned
// like the program's connections, without turning values into QVariants or QStrings. Program and
// floor run alternately round by round; the ratio is the median of the per-round ratios. Rows
// above their goal (twice the floor, unless noted) are marked. Start-up is the program started as
// a process until its login window is painted, beside a bare Qt dialog program started the same
// way. Memory is given per section. Figures in milliseconds.
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/CategoryTrees.h"
#include "app/customer/FrmCustom.h"
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/frmFind.h"
#include "app/main/MDIForm1.h"
#include "app/main/UserStore.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/reminder/TX_todayFRM.h"
#include "app/reminder/txnrset.h"
#include "bench/BenchTable.h"
#include "bench/BigAccountSet.h"
#include "bench/RawAccountSet.h"
#include "bench/ServerComparison.h"
#include "syscom/sqlcipher/ServerAccountSet.h"
#include "syscom/MsgBox.h"
#include "syscom/input/EnterCntral.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/PageCheck.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <memory>

namespace {

using kvbench::Goal;
using kvbench::RawAccountSet;

// Rounds per operation. --runs sets it, never below 1.
int g_runs = 7;
// Page cache size used by default for floor handles. It stays zero until main() sets it from
// kvbench::ProgramCacheKiB(), before any section runs.
qint64 g_programCacheKiB = 0;
// Results are added here so the measured work is used. It is written as g_sink = g_sink + x
// because compound assignment to a volatile is deprecated since C++20.
volatile qint64 g_sink = 0;

// Small interactions: twice the floor, or within one frame.
constexpr Goal kInteraction{2.0, 16.0};

// One pass of the event loop. Events posted during it may still wait for a later pass.
void settle() { QCoreApplication::processEvents(); }

// The floor handle of a section: the section's account set with the program's page cache.
std::unique_ptr<RawAccountSet> rawHandle(qint64 cacheKiB = g_programCacheKiB)
{
    // Reads kv::DataPath and kv::DbPassword at call time, so a handle made while saves() points
    // DataPath at its copy opens that copy.
    return std::make_unique<RawAccountSet>(kv::DataPath, kv::DbPassword, cacheKiB);
}

// ---- memory per section --------------------------------------------------------------------

qint64 statusKiB(const char *field)
{
    // Returns the first number after "field:" in /proc/self/status, which Linux gives in kB. For
    // example, "VmHWM:   123456 kB" gives 123456. The result is 0 when the file cannot be read or
    // the field is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon is part of the key, so a field whose name merely begins with `field` is not taken.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts a new peak (VmHWM) for the section that follows.
void resetPeakMemory()
{
    // On Linux, writing 5 to clear_refs resets VmHWM to the current resident size. If the file
    // cannot be opened, the peak carries over from earlier sections.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void printMemory(const char *what)
{
    // Both fields are in KiB, and dividing by 1024 gives the MB printed.
    std::printf("%-56s %9.1f MB resident, peak %.1f MB\n", what, double(statusKiB("VmRSS")) / 1024,
                double(statusKiB("VmHWM")) / 1024);
    // Flushed so the line appears at once even when stdout is a pipe.
    std::fflush(stdout);
}

// ---- start-up ----------------------------------------------------------------------------------

// Starts `program` (in this program's folder) with the plugin kvshown loaded and returns the
// milliseconds until its window named frmLog is painted; -1 when it never is.
double startedUntilShown(const QString &program, const QProcessEnvironment &environment)
{
    // Only stdout is kept, since it carries the timestamp; stderr is discarded.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    timespec start{};
    // The start time is taken just before launching, on the monotonic clock, which the child's
    // output is compared against.
    clock_gettime(CLOCK_MONOTONIC, &start);
    process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, {});
    // The child must both paint its window and exit within 30 s. Otherwise it is killed and the
    // run counts as -1.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s did not show its window\n", qPrintable(program));
        return -1;
    }
    // The child's stdout is read as one integer: the moment of painting in nanoseconds on the same
    // monotonic clock.
    const qint64 shownNs = process.readAllStandardOutput().trimmed().toLongLong();
    // Empty or non-numeric output converts to 0, which is taken as the window never being painted.
    if (shownNs == 0) {
        std::fprintf(stderr, "%s ended without showing its window\n", qPrintable(program));
        return -1;
    }
    // For example, a start at 5 s 0 ns and output 5250000000 give 250 ms.
    return double(shownNs - (qint64(start.tv_sec) * 1000000000LL + start.tv_nsec)) / 1e6;
}

// Measures process start-up against a bare dialog, then the login check and the main window
// against their floor reads.
void startUp()
{
    // A program folder of its own whose default account set is the benchmark's.
    QTemporaryDir home;
    // The child's home has data/ZtDefault.ini with section Norwent and key Dfile set to the
    // benchmark account set, using CRLF line ends.
    QDir(home.path()).mkpath(QStringLiteral("data"));
    QFile ini(home.filePath(QStringLiteral("data/ZtDefault.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Norwent]\r\nDfile=" + QFile::encodeName(kv::DataPath) + "\r\n");
    ini.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // KELVANTO_HOME points the started programs at the temporary home. The next three variables
    // load the kvshown generic plugin from the benchmark's benchplugins folder and name the window
    // it watches.
    environment.insert(QStringLiteral("KELVANTO_HOME"), home.path());
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QCoreApplication::applicationDirPath() + QStringLiteral("/benchplugins"));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kvshown"));
    environment.insert(QStringLiteral("KVBENCH_SHOWN"), QStringLiteral("frmLog"));
    // Each round adds the start-up milliseconds to g_sink (a failed start adds -1). The goal is
    // 1.5 times the bare dialog's time.
    kvbench::printCompared(QStringLiteral("start-up to the login window painted (vs bare dialog)"),
                           kvbench::compareRuns(
                               g_runs, [&] { g_sink = g_sink + qint64(startedUntilShown(QStringLiteral("vorlandCustom"), environment)); },
                               [&] { g_sink = g_sink + qint64(startedUntilShown(QStringLiteral("bare_dialog"), environment)); }),
                           Goal{1.5});

    // One floor handle serves the whole section.
    auto raw = rawHandle();
    kvbench::printCompared(QStringLiteral("login check"), kvbench::compareRuns(
                               g_runs,
                               [] {
                                   // Each program round opens a new connection; the floor reuses
                                   // the raw handle opened above.
                                   auto cn = kv::OpenClientConnection();
                                   kv::UserStore(cn).checkLogin(kv::kInitialPassword);
                               },
                               [&] { raw->read("select * from user1 where pwd=?", {kv::kInitialPassword}); }),
                           kInteraction);
    // Kept outside the rounds; the function passed last destroys the window.
    std::unique_ptr<MDIForm1> main;
    kvbench::printCompared(QStringLiteral("main window with navigation bar"), kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   main = std::make_unique<MDIForm1>();
                                   main->show();
                                   settle();
                               },
                               [&] {
                                   raw->read("select maincode,mainname from ApowerMain order by order1");
                                   raw->read("select powercode,powername,parentmenu from apower order by parentmenu,order1");
                               },
                               {}, [&] { main.reset(); }),
                           kInteraction);
}

// ---- customer form -----------------------------------------------------------------------------

// What both trees and the drop-down lists read: the categories, every customer's name (from the
// narrow index on ID and name1) and the memberships in tree order.
void formFloor(RawAccountSet &raw)
{
    // Four reads: categories by id, every customer's ID and name, memberships ordered by category
    // then customer, and the cssz list values ordered by lx and sl.
    raw.read("select id,parentid,code,mc from CustomLb order by id");
    raw.read("select ID,name1 from Acustom order by ID");
    raw.read("select customclass_id,custom_id from ACustomAndClass order by customclass_id,custom_id");
    raw.read("select lx,mc from cssz order by lx,sl");
}

// What loading one customer reads: the record, its categories and its business records.
void loadFloor(RawAccountSet &raw, qint64 customer)
{
    // Three reads for one customer: the full record, its category IDs, and its business records
    // ordered by date and id.
    raw.read("select ID,number1,name1,jm,jc,address,tel1,tel2,tel3,mobile,homeTel,fax,email,yb,lxr,bz,zyd,myd,yhd,"
             "khly,zhpj,QQ,msn,birthDate,birthday_prompt from Acustom where ID=?",
             {customer});
    raw.read("select customclass_id from ACustomAndClass where custom_id=?", {customer});
    raw.read("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation where Custom_Id=? order by rq,id",
             {customer});
}

// ?1 is one parameter reused in all seven instr() tests, so one bound value searches every column.
// substr(birthdate,1,10) keeps the first ten characters of the birth date.
const char *const kFinderSql =
    "select ID,number1,name1,jm,address,tel1,tel2,yb,lxr,substr(birthdate,1,10) from Acustom where instr(number1,?1)>0"
    " or instr(jm,?1)>0 or instr(name1,?1)>0 or instr(address,?1)>0 or instr(tel1,?1)>0 or instr(tel2,?1)>0"
    " or instr(tel3,?1)>0 order by ID";
// limit 2 is enough to tell no match, one match and more than one apart.
const char *const kFirstMatchesSql =
    "select ID from Acustom where instr(number1,?1)>0 or instr(jm,?1)>0 or instr(name1,?1)>0 or instr(address,?1)>0"
    " or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0 order by ID limit 2";

// A customer filed in two categories, some way into the table.
qint64 customerInTwoCategories()
{
    // Takes the 501st customer, by the grouping's order, that has exactly two memberships. If
    // there is none, the null result converts to 0.
    auto cn = kv::OpenClientConnection();
    return cn
        .scalar(QStringLiteral("select custom_id from ACustomAndClass group by custom_id having count(*)=2 limit 1 offset 500"))
        .toLongLong();
}

void customerForm()
{
    auto raw = rawHandle();
    std::unique_ptr<FrmCustom> form;
    // Each open builds a new form, shows it and runs one event pass, so the time covers building
    // both trees and the first paint.
    const auto open = [&] {
        form = std::make_unique<FrmCustom>();
        form->show();
        settle();
    };
    // No goal is passed here, unlike the small interactions.
    kvbench::printCompared(QStringLiteral("customer form: open (both trees, all leaves, paint)"),
                           kvbench::compareRuns(g_runs, open, [&] { formFloor(*raw); }, {}, [&] { form.reset(); }));
    // open is passed as the second function, so each closing round has an open form to destroy.
    kvbench::printAlone(QStringLiteral("customer form: close"), kvbench::timeRuns(g_runs, [&] { form.reset(); }, open));

    // One form stays open for the measurements that follow.
    open();
    printMemory("resident with the customer form open");
    const qint64 customer = customerInTwoCategories();
    // The customer's first telephone is the keyword for the one-match search below.
    const QString telephone =
        kv::OpenClientConnection().scalar(QStringLiteral("select tel1 from Acustom where ID=?"), {customer}).toString();
    // The customer's first node in the tree. If the customer has no node, value(0) gives an
    // invalid index.
    const QModelIndex node = form->trees->customerModel()->customerNodes(customer).value(0);
    kvbench::printCompared(QStringLiteral("click a customer (fields, categories, records)"),
                           kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   // Emits the tree's click signal directly, without a mouse
                                   // event.
                                   Q_EMIT form->trees->nodeClicked(node);
                                   settle();
                               },
                               [&] { loadFloor(*raw, customer); }),
                           kInteraction);
    // Sets the name field and sends a Return key press to it synchronously, then runs one event
    // pass.
    const auto search = [&](const QString &keyword) {
        form->CTxt_CustomName->setText(keyword);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(form->CTxt_CustomName, &enter);
        settle();
    };
    // The floor reads the first two matches and then the one customer's data.
    kvbench::printCompared(QStringLiteral("quick search, one match (search, FindNode, load)"),
                           kvbench::compareRuns(
                               g_runs, [&] { search(telephone); },
                               [&] {
                                   raw->read(kFirstMatchesSql, {telephone});
                                   loadFloor(*raw, customer);
                               }),
                           kInteraction);
    // About 1,000 matches: the form opens the finder on them; it is closed once painted.
    int finderShown = 0;
    // The program side is a search that ends with the finder shown.
    kvbench::printCompared(QStringLiteral("quick search, ~1,000 matches (search, frmFind shown)"),
                           kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   // Queued before the search. Because the search shows a modal
                                   // finder, this fires inside that dialog's event loop, then
                                   // paints and closes the active modal widget so search() can
                                   // return.
                                   QTimer::singleShot(0, [&finderShown] {
                                       if (QWidget *finder = QApplication::activeModalWidget()) {
                                           finder->repaint();
                                           finder->close();
                                           ++finderShown;
                                       }
                                   });
                                   search(kvbench::kKeywordManyHits);
                               },
                               [&] {
                                   raw->read(kFirstMatchesSql, {kvbench::kKeywordManyHits});
                                   raw->read(kFinderSql, {kvbench::kKeywordManyHits});
                               }),
                           kInteraction);
    // A count below g_runs means some searches finished without a modal window to close.
    if (finderShown != g_runs)
        std::fprintf(stderr, "the finder opened %d times in %d searches\n", finderShown, g_runs);
    // The floor is the same customer load, since FindNode ends with that customer shown.
    kvbench::printCompared(QStringLiteral("FindNode (customer in two categories, load)"),
                           kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   form->FindNode(customer);
                                   settle();
                               },
                               [&] { loadFloor(*raw, customer); }),
                           kInteraction);
}

// ---- saves -------------------------------------------------------------------------------------

// Saves write, so they run on a copy of the account set: the benchmark file stays as made.
void saves()
{
    // The copy lives in a temporary folder that is removed with it when the function returns.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kv-bench-XXXXXX"));
    const QString original = kv::DataPath;
    const QString copy = dir.filePath(QStringLiteral("saves.dll"));
    if (!QFile::copy(original, copy)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(original), qPrintable(copy));
        return;
    }
    // From here on, connections and raw handles go to the copy. If the copy failed, the function
    // has already returned with DataPath unchanged.
    kv::DataPath = copy;
    // A message would stop the figures: print it instead.
    vl::setMsgBoxHandler([](const vl::MsgRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return vl::MsgAnswer::Ok;
    });
    {
        auto raw = rawHandle();
        const qint64 customer = customerInTwoCategories();
        // The customer's categories are read beforehand, so the floor writes the same memberships
        // back on each round.
        QList<qint64> categories;
        {
            auto cn = kv::OpenClientConnection();
            QSqlQuery q = cn.exec(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=?"), {customer});
            while (q.next())
                categories << q.value(0).toLongLong();
        }
        FrmCustom form;
        form.show();
        settle();
        form.FindNode(customer);
        settle();
        // A customer save: its statements, then what showing the trees again reads.
        kvbench::printCompared(QStringLiteral("save a customer (edit, save: trees rebuilt, paint)"),
                               kvbench::compareRuns(
                                   g_runs,
                                   [&] {
                                       // Each round puts the form into edit mode and saves the
                                       // loaded customer unchanged.
                                       form.Cmd_edit->click();
                                       form.Cmd_saveuser->click();
                                       settle();
                                   },
                                   [&] {
                                       // The floor does in one immediate transaction what a
                                       // customer save writes: the record, the old memberships
                                       // deleted, each saved one inserted again. It then reads
                                       // what the trees need.
                                       raw->run("begin immediate");
                                       raw->run("update Acustom set bz=? where ID=?", {QStringLiteral("基准"), customer});
                                       raw->run("delete from AcustomAndClass where custom_id=?", {customer});
                                       for (const qint64 c : categories)
                                           raw->run("insert into AcustomAndClass(custom_id,customclass_id) values(?,?)",
                                                    {customer, c});
                                       raw->run("commit");
                                       formFloor(*raw);
                                   }));
        // Each round adds one business record to the customer, so the list grows by one row per
        // round on both sides.
        kvbench::printCompared(QStringLiteral("save a business record (add, save: list refreshed)"),
                               kvbench::compareRuns(
                                   g_runs,
                                   [&] {
                                       form.Frame2->Cmd_add2->click();
                                       form.Frame2->BcmbJDR->setEditText(QStringLiteral("经理"));
                                       form.Frame2->Cmd_save2->click();
                                       settle();
                                   },
                                   [&] {
                                       raw->run("begin immediate");
                                       // The new record's id is taken by raising maxid in idtable
                                       // and reading it back in the insert, inside the same
                                       // transaction.
                                       raw->run("update idtable set maxid=maxid+1 where tablename='ACustomOperation'");
                                       raw->run("insert into ACustomOperation(id,Custom_Id,rq,manager,je) values("
                                                "(select maxid from idtable where tablename='ACustomOperation'),?,?,?,?)",
                                                {customer, QStringLiteral("2024-01-01 09:00:00"), QStringLiteral("经理"), 1.0});
                                       raw->run("commit");
                                       raw->read("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                                 " where Custom_Id=? order by rq,id",
                                                 {customer});
                                   }),
                               kInteraction);
    }
    // Clears the handler set above before the next section.
    vl::setMsgBoxHandler({});
    kv::DataPath = original;
}

// ---- finder ------------------------------------------------------------------------------------

void finder()
{
    // The ~1,000-match floor uses the program's page cache size.
    auto raw = rawHandle();
    // Every page of the file cached: what a full scan costs once nothing needs decrypting again.
    auto cached = rawHandle(QFileInfo(kv::DataPath).size() / 1024 + 1024);
    // Runs once for the many-hits keyword and once for the empty keyword, which matches every
    // customer.
    for (const QString &keyword : {kvbench::kKeywordManyHits, QString()}) {
        // Only the empty keyword, which reads every row, gets the fully cached floor.
        RawAccountSet &floorHandle = keyword.isEmpty() ? *cached : *raw;
        const QString what = keyword.isEmpty() ? QStringLiteral("all customers") : QStringLiteral("~1,000 matches");
        const QString note = keyword.isEmpty() ? QStringLiteral("floor: every page cached") : QString();
        const auto floor = [&] { floorHandle.read(kFinderSql, {keyword}); };
        // Runs once untimed so the cached handle already holds every page when the rounds start.
        floor();  // the cached floor starts warm
        kvbench::printCompared(QStringLiteral("finder search, %1 (store)").arg(what), kvbench::compareRuns(
                                   g_runs,
                                   [&] {
                                       // Each program round opens its own connection, as the
                                       // finder does in use.
                                       auto cn = kv::OpenClientConnection();
                                       kv::FoundCustomers found;
                                       kv::CustomerFinder(cn).find(keyword, found);
                                   },
                                   floor),
                               Goal{}, note);
        // Kept outside the rounds; the function passed last destroys each opened dialog.
        std::unique_ptr<frmFind> dialog;
        auto open = [&] {
            dialog = std::make_unique<frmFind>();
            dialog->Keyword = keyword;
            dialog->show();
            dialog->repaint();
            settle();
        };
        kvbench::printCompared(QStringLiteral("frmFind shown, %1").arg(what),
                               kvbench::compareRuns(g_runs, open, floor, {}, [&] { dialog.reset(); }), Goal{}, note);
        // Closing is timed with open as the second function, so each round has a shown dialog to
        // close, against a 16 ms goal.
        kvbench::printAlone(QStringLiteral("frmFind closed, %1").arg(what), kvbench::timeRuns(
                                g_runs,
                                [&] {
                                    dialog->close();
                                    dialog.reset();
                                },
                                open),
                            16);
    }
}

// ---- today's statements: the indexes against a scan ----------------------------------------------

// The statements of today's window, as written for it (values bound).
const QString kBirthdaysSql = QStringLiteral(
    "select ID,number1 as 编号,name1 as 名称,jm as 简码,birthdate as 出生日期,address as 地址,tel1 as 电话1,\r\n"
    "tel2 as 电话2,\r\nyb As 邮编, lxr As 联系人\r\nFrom Acustom  \r\nwhere ");
// Builds the three-part reminder union. With indexed false, "not indexed" is inserted after each
// prompt alias, so SQLite may use no index on prompt and reads every row. Each part has its own
// DayCondition, so the day values must be bound once per part, in order.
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

// Concatenates the list `times` times. For example, {a, b} twice gives {a, b, a, b}, one set of
// values per repeated condition.
QVariantList repeated(const QVariantList &values, int times)
{
    QVariantList out;
    for (int i = 0; i < times; ++i)
        out += values;
    return out;
}

// Reads every row and turns every value into a string, so the time includes fetching values and
// not just stepping. Returns the row count.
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

// Times today's birthday and reminder statements on one warm connection, each through its index
// and again as a full scan.
void todaysWindowQueries()
{
    const QDate today = QDate::currentDate();
    auto warm = kv::OpenClientConnection();
    const QString birthdays = kBirthdaysSql + kv::BirthdayCondition();
    // The replaced text keeps the trailing space of "From Acustom  " in kBirthdaysSql, so NOT
    // INDEXED lands right after the table name.
    const QString scanBirthdays = QString(kBirthdaysSql).replace(QStringLiteral("From Acustom "),
                                                                  QStringLiteral("From Acustom not indexed "))
        + kv::BirthdayCondition();
    const QVariantList md = kv::MonthDayValues(today);
    // The reminder statement has three day conditions, so the day values are repeated three times.
    const QVariantList ymd = repeated(kv::DayValues(today), 3);
    qint64 rows = 0;
    // The row count is read after the runs: as one call's arguments it could be taken before them.
    const kvbench::Timing birthdayRuns = kvbench::timeRuns(g_runs, [&] {
        QSqlQuery q = warm.exec(birthdays, md);
        rows = drain(q);
    });
    kvbench::printAlone(QStringLiteral("today's birthdays, through the index"), birthdayRuns, 0,
                        QStringLiteral("%1 rows").arg(rows));
    // The scans run only three times each.
    kvbench::printAlone(QStringLiteral("today's birthdays, every row read (no index)"), kvbench::timeRuns(3, [&] {
                            QSqlQuery q = warm.exec(scanBirthdays, md);
                            drain(q);
                        }));
    // rows is overwritten by each run and keeps the count of the last one.
    const kvbench::Timing reminderRuns = kvbench::timeRuns(g_runs, [&] {
        QSqlQuery q = warm.exec(remindersSql(true), ymd);
        rows = drain(q);
    });
    kvbench::printAlone(QStringLiteral("today's reminders, through the index"), reminderRuns, 0,
                        QStringLiteral("%1 rows").arg(rows));
    kvbench::printAlone(QStringLiteral("today's reminders, every row read (no index)"), kvbench::timeRuns(3, [&] {
                            QSqlQuery q = warm.exec(remindersSql(false), ymd);
                            drain(q);
                        }));
}

// ---- reminder forms ----------------------------------------------------------------------------

void reminderForms()
{
    // Times today's window and the reminder maintenance window against the reads each needs.
    auto raw = rawHandle();
    std::unique_ptr<QWidget> window;
    const QDate today = QDate::currentDate();
    const QVariantList ymd = kv::DayValues(today);
    // Converted to UTF-8 because the floor statements are built as byte strings.
    const QByteArray dueCondition = kv::DayCondition(QStringLiteral("a.rq")).toUtf8();
    const QByteArray dueCustomer = "select a.id,b.id,a.rq,b.number1,b.name1,a.content from prompt a inner join Acustom b"
                                   " on a.khid=b.id where a.khid<>0 and a.tag=0 and " + dueCondition + " order by a.rq,a.id";
    const QByteArray dueOthers = "select a.id,a.tag,a.rq,a.content from prompt a where a.tag in (1,2) and " + dueCondition;
    const QByteArray birthdays = "select ID,number1,name1,jm,birthDate,address,tel1,tel2,yb,lxr from Acustom where "
        + kv::BirthdayCondition().toUtf8();
    const QVariantList md = kv::MonthDayValues(today);
    kvbench::printCompared(QStringLiteral("today's window opened"), kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   window = std::make_unique<TX_todayFRM>();
                                   window->show();
                                   settle();
                               },
                               [&] {
                                   raw->read(birthdays.constData(), {md.value(0)});
                                   raw->read(dueCustomer.constData(), {ymd.value(0), ymd.value(1)});
                                   raw->read(dueOthers.constData(), {ymd.value(0), ymd.value(1)});
                               },
                               {}, [&] { window.reset(); }),
                           kInteraction);
    // Every reminder, and the number and name of every customer (two narrow scans).
    kvbench::printCompared(QStringLiteral("reminder maintenance opened"), kvbench::compareRuns(
                               g_runs,
                               [&] {
                                   // The same window pointer is reused, now for the reminder
                                   // maintenance window.
                                   window = std::make_unique<txnrset>();
                                   window->show();
                                   settle();
                               },
                               [&] {
                                   raw->read("select id,tag,khid,rq,content from prompt");
                                   raw->read("select ID,number1,name1 from Acustom order by ID");
                               },
                               {}, [&] { window.reset(); }));
}

// ---- pinyin ------------------------------------------------------------------------------------

void pinyin()
{
    // The names are read once, outside the timing, so only producing the codes is measured.
    auto warm = kv::OpenClientConnection();
    QStringList names;
    QSqlQuery q = warm.exec(QStringLiteral("select name1 from Acustom"));
    while (q.next())
        names << q.value(0).toString();
    EnterCntral input;
    // Three runs over all names. Each code's length goes to g_sink so the result is used.
    kvbench::printAlone(QStringLiteral("pinyin code of %1 names").arg(names.size()), kvbench::timeRuns(3, [&] {
                            for (const QString &name : names)
                                g_sink = g_sink + input.Get_txt_jm(name).size();
                        }));
}

// ---- backup and restore ------------------------------------------------------------------------

void syncFile(const QString &path)
{
    // Opens the file read-only just to fsync it, so the copy's data reaches the disk. A file that
    // cannot be opened is skipped.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// User plus system time of the whole process, all threads, in ms. For example, 1 s 500000 µs of
// user time and none of system time gives 1500 ms.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

// Times copying, the decryption floor, backup and restore. The last two are compared with a copy
// followed by fsync.
void backupAndRestore()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kv-bench-XXXXXX"));
    const QString plain = dir.filePath(QStringLiteral("plain.dll"));
    const QString backup = dir.filePath(QStringLiteral("backup.dll"));
    const QString restored = dir.filePath(QStringLiteral("restored.dll"));
    // The copy is removed after each round because QFile::copy does not overwrite an existing
    // file.
    kvbench::printAlone(QStringLiteral("plain file copy of the account set"),
                        kvbench::timeRuns(g_runs, [&] { QFile::copy(kv::DataPath, plain); }, {}, [&] { QFile::remove(plain); }));
    // What any check that reads every page costs at least: each page authenticated (HMAC-SHA1)
    // and decrypted (AES-256-CBC), on one thread, from memory. The check runs on two threads.
    {
        QFile file(kv::DataPath);
        // The whole encrypted file is held in memory. It is empty if the file cannot be opened,
        // and then no page is decrypted.
        const QByteArray encrypted = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QByteArray pages;
        // Every page is taken as 1024 bytes here.
        const int pageSize = 1024;
        kvbench::printAlone(QStringLiteral("floor: every page authenticated and decrypted (1 thread)"),
                            kvbench::timeRuns(
                                g_runs,
                                [&] {
                                    // A new cipher each run, set up from the password and the
                                    // start of the buffer.
                                    vl::PageCipher cipher;
                                    if (!cipher.init(kv::DbPassword, pages.constData(), pageSize))
                                        std::fprintf(stderr, "cipher: cannot start\n");
                                    // Pages are numbered from 1, and a trailing partial page is
                                    // not counted. For example, 3,000 bytes give pages 1 and 2.
                                    for (qint64 page = 1; page <= pages.size() / pageSize; ++page) {
                                        if (!cipher.decrypt(pages.data() + (page - 1) * pageSize, quint32(page)))
                                            std::fprintf(stderr, "cipher: page %lld refused\n", page);
                                    }
                                },
                                [&] { pages = QByteArray(encrypted.constData(), encrypted.size()); }));
    }
    // The floor for backup and restore: a plain copy, fsync, then removal so the next copy can be
    // made.
    const auto copyAndSync = [&] {
        QFile::copy(kv::DataPath, plain);
        syncFile(plain);
        QFile::remove(plain);
    };
    QString err;
    // The processor time of each program run, all threads (the machine is shared: a busy moment
    // stretches the run's wall time, not this).
    std::vector<double> cpuMs;
    // Wraps a program run so each call adds its processor time to cpuMs. The floor runs are not
    // wrapped.
    const auto withCpu = [&cpuMs](const std::function<void()> &run) {
        return [&cpuMs, run] {
            const double before = processCpuMs();
            run();
            cpuMs.push_back(processCpuMs() - before);
        };
    };
    // Gives the median processor time of the runs collected so far, then clears the list for the
    // next comparison.
    const auto cpuNote = [&cpuMs] {
        std::sort(cpuMs.begin(), cpuMs.end());
        const QString note = QStringLiteral("processor time %1 ms (both threads)").arg(cpuMs[cpuMs.size() / 2], 0, 'f', 0);
        cpuMs.clear();
        return note;
    };
    // A backup usually goes to a new file (the suggested name carries the day).
    const kvbench::Comparison backupRuns = kvbench::compareRuns(g_runs, withCpu([&] {
                                                                    // Each round writes the backup file anew; the
                                                                    // function passed last removes it afterwards.
                                                                    if (!kv::AccountSetFiles::backup(kv::DataPath, backup, err, {}))
                                                                        std::fprintf(stderr, "backup: %s\n", qPrintable(err));
                                                                }),
                                                                copyAndSync, [&] { QFile::remove(backup); });
    // cpuNote() is evaluated after compareRuns has returned, so it sees this comparison's runs.
    kvbench::printCompared(QStringLiteral("backup (floor: copy and fsync)"), backupRuns, Goal{1.5}, cpuNote());
    // One backup made outside the timing is the source for every restore round. The copy made next
    // is the account set each restore replaces.
    kv::AccountSetFiles::backup(kv::DataPath, backup, err, {});
    QFile::copy(kv::DataPath, restored);
    // A restore replaces the account set in use, after checking the copy.
    const kvbench::Comparison restoreRuns = kvbench::compareRuns(g_runs, withCpu([&] {
                                                                     if (!kv::AccountSetFiles::restore(backup, restored, err, {}))
                                                                         std::fprintf(stderr, "restore: %s\n", qPrintable(err));
                                                                 }),
                                                                 copyAndSync);
    // Restore's goal is three times the copy-and-fsync floor.
    kvbench::printCompared(QStringLiteral("restore (floor: copy and fsync)"), restoreRuns, Goal{3.0}, cpuNote());
}

// The sizes of the account set made for --customers N: the default set's proportions.
kvbench::BigAccountSetSize sizeFor(int customers)
{
    // With no --customers, the default sizes are used. Otherwise operations and reminders keep
    // their ratio to customers, computed in 64 bits so the product cannot overflow int. For
    // example, half the default customers halves both.
    kvbench::BigAccountSetSize size;
    if (customers > 0) {
        size.operations = int(qint64(size.operations) * customers / size.customers);
        size.reminders = int(qint64(size.reminders) * customers / size.customers);
        size.customers = customers;
    }
    return size;
}

}  // namespace

int main(int argc, char *argv[])
{
    vl::CacheLocalTimeZone();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Arguments without the program name. Options are removed from the list as they are read, and
    // what remains is the path or a server URI.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Returns the value after `name` and removes both entries. An absent option, or one in last
    // place with no value, gives an empty string.
    const auto option = [&args](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        if (at < 0 || at + 1 >= args.size())
            return QString();
        const QString value = args[at + 1];
        args.remove(at, 2);
        return value;
    };
    if (const QString runs = option("--runs"); !runs.isEmpty())
        g_runs = std::max(1, runs.toInt());
    // A comma-separated list of section names; empty parts are dropped, and no list runs every
    // section.
    const QStringList only = option("--only").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A missing or non-numeric value gives 0, which keeps the default path and sizes.
    const int customers = option("--customers").toInt();
    // A server account set (postgresql://...): compared with the file, see ServerComparison.h.
    const qsizetype uriAt = std::find_if(args.cbegin(), args.cend(), vl::IsServerUri) - args.cbegin();
    // The first argument recognised as a server URI is taken out, so it is never read as the path.
    const QString serverUri = uriAt < args.size() ? args.takeAt(uriAt) : QString();
    // For example, --customers 50000 with no path gives /tmp/kv-big-50000.dll.
    const QString path = !args.isEmpty() ? args.first()
                         : customers > 0 ? QStringLiteral("/tmp/kv-big-%1.dll").arg(customers)
                                         : QStringLiteral("/tmp/kv-big.dll");
    // A missing file is made with the sizes for --customers; an existing one is used whatever its
    // sizes.
    if (!QFileInfo::exists(path)) {
        std::printf("making %s (mkbigaccountset) ...\n", qPrintable(path));
        QString err;
        if (!kvbench::makeBigAccountSet(path, sizeFor(customers), err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
    }
    // Both are set to the benchmark file before any connection or form is made.
    kv::DataPath = path;
    kv::DefaultPath = path;
    // The program's settings go to a folder of their own (today's window stays shut at start).
    QTemporaryDir config;
    qputenv("KELVANTO_CONFIG", QFile::encodeName(config.path()));
    // Set before any section, since rawHandle() uses it as its default cache size.
    g_programCacheKiB = kvbench::ProgramCacheKiB();
    // With a server URI, only the server comparison runs and its result ends the program.
    if (!serverUri.isEmpty())
        return kvbench::RunServerComparison(path, serverUri, g_runs);
    {
        auto cn = kv::OpenClientConnection();
        std::printf("account set %s (%.1f MB): %lld customers, %lld memberships, %lld business records, %lld reminders\n",
                    qPrintable(path), double(QFileInfo(path).size()) / 1e6,
                    cn.scalar(QStringLiteral("select count(*) from Acustom")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from ACustomAndClass")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from ACustomOperation")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from prompt")).toLongLong());
    }
    std::printf("%d rounds per operation, times in ms; floors on a raw SQLCipher handle with the program's key,\n"
                "functions and page cache (%lld KiB); ratio = median of the per-round ratios; marked: above the goal\n\n",
                g_runs, g_programCacheKiB);
    kvbench::printComparisonHeader();
    // Sections run in this order. Names given with --only select from them.
    const std::pair<const char *, void (*)()> sections[] = {
        {"startup", startUp},    {"customer", customerForm}, {"saves", saves}, {"finder", finder},
        {"today", todaysWindowQueries}, {"reminders", reminderForms}, {"pinyin", pinyin},
        {"copy", backupAndRestore},
    };
    for (const auto &[name, run] : sections) {
        if (!only.isEmpty() && !only.contains(QLatin1String(name)))
            continue;
        // Each section starts with a new peak, so the memory line after it shows that section's
        // own peak.
        resetPeakMemory();
        run();
        // Idle connections are closed before the memory is printed, so the resident figure does
        // not include them.
        vl::CloseIdleConnections();
        printMemory(qPrintable(QStringLiteral("memory, section %1").arg(QLatin1String(name))));
    }
    return 0;
}
