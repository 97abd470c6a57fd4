// customer_bench [account-set path]
// Times the customer form on a large account set (by default 100,000 customers in about 300
// categories on three levels, one in five in a second category, 1,000,000 business records),
// each figure beside the bare SQL that the same work needs on the same file:
//   opening the form (both trees with every customer, the lists, the drop-down boxes, first paint),
//   clicking a customer (its fields, categories and business records),
//   a quick search with one match (search, FindNode and loading the customer),
//   FindNode for a customer in two categories.
//   saving a customer (tree rebuilt) and saving a business record (list refreshed).
// The account set is made once (mkbigaccountset's generator) and kept for later runs; the saves
// change the customer's remark and add business records to it.
#include "app/customer/CategoryStore.h"
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/CategoryTrees.h"
#include "app/customer/CustomerStore.h"
#include "app/customer/FrmCustom.h"
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "bench/BenchTable.h"
#include "bench/BigAccountSet.h"
#include "syscom/DbConnection.h"
#include "syscom/MsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Every figure in this program is the result of this many runs.
constexpr int kRuns = 5;

kvbench::Timing measure(const std::function<void()> &run) { return kvbench::timeRuns(kRuns, run); }

// No baseline row is passed, so a line shows its own timing with no ratio against another line.
void print(const char *what, const kvbench::Timing &t) { kvbench::printRow(QString::fromUtf8(what), t, nullptr); }

// Runs `sql` on its own connection and reads every row.
int readAll(const QString &sql, std::initializer_list<QVariant> values = {})
{
    // Each call opens its own connection, so the bare SQL figures include connecting, as the store
    // figures do.
    auto cn = kv::OpenClientConnection();
    QSqlQuery q = cn.exec(sql, values);
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            q.value(i);
        ++rows;
    }
    // On error the rows read so far are still returned, and the message goes to stderr.
    if (!q.isActive())
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(cn.errorText()));
    return rows;
}

void settle() { QCoreApplication::processEvents(); }

}  // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless the caller chose one, so the form can be shown and
    // painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message would stop the figures: print it instead.
    vl::setMsgBoxHandler([](const vl::MsgRequest &r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        // Every message is answered Ok, so no dialog ever waits for input.
        return vl::MsgAnswer::Ok;
    });
    const QStringList args = QCoreApplication::arguments();
    const QString path = args.size() > 1 ? args[1] : QStringLiteral("/tmp/kv-customer-bench.dll");
    if (!QFileInfo::exists(path)) {
        std::printf("creating %s ...\n", qPrintable(path));
        QString err;
        // The set is made only when the path does not exist yet, at the size BigAccountSetSize()
        // gives, and each generator line is printed.
        if (!kvbench::makeBigAccountSet(path, kvbench::BigAccountSetSize(), err,
                                        [](const QString &line) { std::printf("  %s\n", qPrintable(line)); })) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            return 1;
        }
    }
    // Set before any connection is opened: every later kv::OpenClientConnection, including the
    // form's own, uses this file.
    kv::DataPath = path;
    {
        auto cn = kv::OpenClientConnection();
        // Sizes are shown in decimal megabytes (1e6 bytes).
        std::printf("account set %s (%.1f MB): %lld customers, %lld categories, %lld memberships, %lld business records\n",
                    qPrintable(path), double(QFileInfo(path).size()) / 1e6,
                    cn.scalar(QStringLiteral("select count(*) from Acustom")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from CustomLb")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from ACustomAndClass")).toLongLong(),
                    cn.scalar(QStringLiteral("select count(*) from ACustomOperation")).toLongLong());
    }

    // A customer in two categories, with business records.
    qint64 customer = 0;
    QString telephone;
    {
        auto cn = kv::OpenClientConnection();
        // Only customers with exactly two memberships qualify; offset 500 skips the first 500 of
        // them.
        customer = cn.scalar(QStringLiteral("select custom_id from ACustomAndClass group by custom_id having count(*)=2"
                                            " limit 1 offset 500")).toLongLong();
        // This number is the search text of the quick-search figures below.
        telephone = cn.scalar(QStringLiteral("select tel1 from Acustom where ID=?"), {customer}).toString();
        std::printf("customer %lld (telephone %s): %lld business records\n\n", customer, qPrintable(telephone),
                    cn.scalar(QStringLiteral("select count(*) from ACustomOperation where Custom_Id=?"), {customer})
                        .toLongLong());
    }

    std::printf("opening the form:\n");
    kvbench::printHeader();
    print("bare SQL: categories and memberships with names", measure([] {
              readAll(QStringLiteral("select id,parentid,code,mc from CustomLb order by id"));
              readAll(QStringLiteral("select b.customclass_id,a.ID,a.name1 from ACustomAndClass as b join Acustom as a"
                                     " on a.ID=b.custom_id order by b.customclass_id,b.custom_id"));
          }));
    // Reading every customer's ID and name alone, to compare with the tree that lists every
    // customer.
    print("probe: ID,name1 of every customer", measure([] { readAll(QStringLiteral("select ID,name1 from Acustom")); }));
    {
        auto cn = kv::OpenClientConnection();
        for (const char *sql : {"select ID,name1 from Acustom",
                                "select b.customclass_id,a.ID,a.name1 from ACustomAndClass as b join Acustom as a"
                                " on a.ID=b.custom_id order by b.customclass_id,b.custom_id"}) {
            // Prints SQLite's plan for the two tree queries; column 3 of EXPLAIN QUERY PLAN is the
            // detail text.
            QSqlQuery q = cn.exec(QStringLiteral("explain query plan ") + QString::fromLatin1(sql));
            while (q.next())
                std::printf("  plan: %s\n", qPrintable(q.value(3).toString()));
        }
    }
    print("probe: memberships only (index)", measure([] {
              readAll(QStringLiteral("select customclass_id,custom_id from ACustomAndClass order by customclass_id,custom_id"));
          }));
    print("probe: count(*) of customers", measure([] { readAll(QStringLiteral("select count(*) from Acustom")); }));
    // Kept outside the lambdas: the store runs fill them, and the model step that follows builds
    // from the last result, so these two figures must stay in this order.
    QList<kv::CategoryRow> categories;
    QList<kv::Membership> memberships;
    print("store: categories and memberships", measure([&] {
              auto cn = kv::OpenClientConnection();
              kv::CategoryStore store(cn);
              store.categories(categories);
              store.memberships(memberships);
          }));
    print("model: building the main tree from them", measure([&] {
              kv::CategoryTreeModel model(kv::CategoryTreeModel::Kind::CustomerTree);
              model.rebuild(categories, memberships);
          }));
    // The form is destroyed at the end of each run, so its teardown is timed as well.
    print("form: construct, show, first paint", measure([] {
              FrmCustom form;
              form.show();
              settle();
          }));
    print("form: construct, show, first paint, close", measure([] {
              auto form = std::make_unique<FrmCustom>();
              form->show();
              settle();
              // Closing before destroying adds the form's close handling to this figure.
              form->close();
              form.reset();
          }));

    // One form stays open for all later figures; the clicks, searches and saves below act on it.
    FrmCustom form;
    form.show();
    settle();
    auto *model = form.trees->customerModel();
    std::printf("  main tree nodes: %d\n\n", model->nodeCount());
    // The customer's first node in the main tree; value(0) gives an invalid index if the customer
    // has none.
    const QModelIndex node = model->customerNodes(customer).value(0);

    std::printf("clicking a customer:\n");
    print("bare SQL: customer, categories, business records", measure([&] {
              readAll(QStringLiteral("select * from Acustom where ID=?"), {customer});
              readAll(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=?"), {customer});
              readAll(QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                     " where Custom_Id=? order by rq,id"),
                      {customer});
          }));
    print("form: node click, repaint", measure([&] {
              // Emits the tree's click signal directly, as a click on that node would.
              Q_EMIT form.trees->nodeClicked(node);
              settle();
          }));

    std::printf("\nquick search with one match (first telephone number):\n");
    print("bare SQL: the search", measure([&] {
              // The numbered parameter ?1 carries the one bound value into all six instr calls; a
              // limit of 2 is enough to tell one match from several.
              readAll(QStringLiteral("select ID from Acustom where instr(jm,?1)>0 or instr(name1,?1)>0 or"
                                     " instr(address,?1)>0 or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0"
                                     " order by ID limit 2"),
                      {telephone});
          }));
    print("form: Enter in the search box (search, FindNode, load)", measure([&] {
              form.CTxt_CustomName->setText(telephone);
              QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
              // sendEvent delivers the Enter key at once, so the search runs before settle()
              // paints the result.
              QCoreApplication::sendEvent(form.CTxt_CustomName, &enter);
              settle();
          }));
    // Checked after timing, so a search that loaded another customer still shows up on stderr.
    if (form.currentCustomer() != customer)
        std::fprintf(stderr, "the quick search did not load customer %lld\n", customer);

    std::printf("\nFindNode (customer in two categories):\n");
    print("form: FindNode with load, repaint", measure([&] {
              // FindNode is given the customer's ID as text.
              form.FindNode(QString::number(customer));
              settle();
          }));
    // Only the model lookup, with no load or repaint, to set against the figure above.
    print("model: finding the customer's nodes", measure([&] { model->customerNodes(customer); }));

    // Saves write to the account set: they run last, on the customer already loaded.
    std::printf("\nsaving the customer (edit, two categories) and rebuilding the tree:\n");
    // Read before the saves so that the bare SQL writes the customer's own two memberships back.
    QList<qint64> categories2;
    {
        auto cn = kv::OpenClientConnection();
        QSqlQuery q = cn.exec(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=?"), {customer});
        while (q.next())
            categories2 << q.value(0).toLongLong();
    }
    print("bare SQL: update, memberships, commit", measure([&] {
              auto cn = kv::OpenClientConnection();
              // All writes of one run are committed together by tx.commit(), as the store's save
              // would do.
              vl::Transaction tx(cn);
              cn.exec(QStringLiteral("update Acustom set bz=? where ID=?"), {QStringLiteral("基准"), customer});
              // Delete and reinsert leave the customer's memberships as they were, so every run
              // starts from the same state.
              cn.exec(QStringLiteral("delete from AcustomAndClass where custom_id=?"), {customer});
              for (qint64 c : categories2)
                  cn.exec(QStringLiteral("insert into AcustomAndClass(custom_id,customclass_id) values(?,?)"), {customer, c});
              tx.commit();
          }));
    print("store: CustomerStore::update", measure([&] {
              auto cn = kv::OpenClientConnection();
              kv::CustomerStore store(cn);
              kv::CustomerRecord record;
              QList<qint64> ids;
              // Loaded and saved back with the same values, so only the cost of the save is
              // measured.
              store.load(customer, record, ids);
              store.update(customer, record, ids);
          }));
    print("form: 修改, 保存 (save, tree rebuilt, repaint)", measure([&] {
              // Edit then save on the customer already loaded, as a user would click them.
              form.Cmd_edit->click();
              form.Cmd_saveuser->click();
              settle();
          }));

    std::printf("\nsaving a business record and refreshing the list:\n");
    print("bare SQL: counter, insert, commit, list", measure([&] {
              auto cn = kv::OpenClientConnection();
              vl::Transaction tx(cn);
              // The counter is raised and then read inside the same transaction, so the insert
              // uses the new value.
              cn.exec(QStringLiteral("update idtable set maxid=maxid+1 where tablename='ACustomOperation'"));
              const qint64 id = cn.scalar(QStringLiteral("select maxid from idtable where tablename='ACustomOperation'")).toLongLong();
              // Every run adds one business record to this customer, so the list read afterwards
              // grows by one row each run.
              cn.exec(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,je) values(?,?,?,?,?)"),
                      {id, customer, QStringLiteral("2024-01-01 09:00:00"), QStringLiteral("经理"), 1.0});
              tx.commit();
              readAll(QStringLiteral("select id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg from ACustomOperation"
                                     " where Custom_Id=? order by rq,id"),
                      {customer});
          }));
    print("form: 新增, 保存 (save, list refreshed, repaint)", measure([&] {
              // The form's own add and save; the manager box is filled in between, as the form's
              // save is given a manager like the bare insert.
              form.Frame2->Cmd_add2->click();
              form.Frame2->BcmbJDR->setEditText(QStringLiteral("经理"));
              form.Frame2->Cmd_save2->click();
              settle();
          }));
    return 0;
}
