// The main tree after a customer is saved or deleted through the form shows exactly what a full
// rebuild from the database shows: the same nodes in the same order, with the same keys, texts,
// pictures and colours, including what another program instance changed meanwhile.
#include "CustomerFixture.h"

#include "app/customer/CategoryTrees.h"

#include <QBrush>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using kv::CategoryTreeModel;

namespace {

// The whole tree written out node by node: "key text image customer colour", children indented.
QString wholeTree(const QAbstractItemModel *model, const QModelIndex &node, int depth = 0)
{
    const QColor colour = node.data(Qt::ForegroundRole).value<QBrush>().color();
    QString text = QString(depth * 2, QLatin1Char(' '))
                   + QStringList{CategoryTreeModel::key(node), node.data().toString(),
                                 node.data(CategoryTreeModel::ImageRole).toString(),
                                 QString::number(CategoryTreeModel::customerId(node)), colour.name()}
                         .join(QLatin1Char(' '))
                   + QLatin1Char('\n');
    for (int i = 0; i < model->rowCount(node); ++i)
        text += wholeTree(model, model->index(i, 0, node), depth + 1);
    return text;
}

}  // namespace

class TestCustomerTreeRefresh : public QObject, protected kvtest::CustomerFormDriver
{
    Q_OBJECT

    void click(const char *name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void tick(const QString &key, bool on)
    {
        checks()->model()->setData(kvtest::nodeOf(checks(), key), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    QString tree() const { return wholeTree(treeModel(), treeModel()->rootNode()); }
    // The categories customer `id` is shown under, in tree order.
    QStringList parentsOf(qint64 id) const
    {
        QStringList keys;
        for (const QModelIndex &node : treeModel()->customerNodes(id))
            keys << CategoryTreeModel::key(node.parent());
        return keys;
    }

private Q_SLOTS:
    void init() { open(); }
    void cleanup() { close(); }

    void saveShowsWhatARebuildShows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("otherInstance");  // another program instance files a customer first
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QString>("shownName");
        const QStringList twoCategories{"k11", "k20"};
        for (const bool other : {false, true}) {
            const char *suffix = other ? ", another instance filed a customer meanwhile" : "";
            QTest::addRow("new customer in two categories%s", suffix) << "new" << other << qint64(101) << twoCategories
                                                                      << "新客户";
            QTest::addRow("renamed, blanks around the name%s", suffix)
                << "rename" << other << qint64(1) << twoCategories << "华兴商贸";
            QTest::addRow("moved to other categories%s", suffix)
                << "move" << other << qint64(2) << QStringList{"k11", "k20"} << "O'Brien Trading";
            QTest::addRow("deleted%s", suffix) << "delete" << other << qint64(1) << QStringList{} << "";
        }
    }

    void saveShowsWhatARebuildShows()
    {
        QFETCH(QString, change);
        QFETCH(bool, otherInstance);
        QFETCH(qint64, customer);
        QFETCH(QStringList, parents);
        QFETCH(QString, shownName);
        if (otherInstance) {
            // Written past the form, as a second program instance would.
            QVERIFY(data->run(QStringLiteral("insert into Acustom(ID,number1,name1) values(90,'C090','别处新增')")));
            QVERIFY(data->run(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(90,30)")));
        }
        if (change == QLatin1String("new")) {
            click("Cmd_add");
            control<QLineEdit>("Txt_Number1")->setText(QStringLiteral("C101"));
            control<QLineEdit>("Txt_Name1")->setText(QStringLiteral("新客户"));
            tick("k11", true);
            tick("k20", true);
            click("Cmd_saveuser");
        } else if (change == QLatin1String("rename")) {
            QVERIFY(kvtest::clickNode(kvtest::CustomerFormDriver::tree(), "m2"));
            click("Cmd_edit");
            control<QLineEdit>("Txt_Name1")->setText(QStringLiteral("  华兴商贸 "));
            click("Cmd_saveuser");
        } else if (change == QLatin1String("move")) {
            QVERIFY(kvtest::clickNode(kvtest::CustomerFormDriver::tree(), "m3"));  // customer 2 under 浦东
            click("Cmd_edit");
            tick("k12", false);
            tick("k11", true);
            tick("k20", true);
            click("Cmd_saveuser");
        } else {
            QVERIFY(kvtest::clickNode(kvtest::CustomerFormDriver::tree(), "m2"));
            messages->answer(vl::MsgAnswer::Yes);
            click("Cmd_delete");
            messages->messages.clear();
        }
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));

        // The change is shown ...
        QCOMPARE(parentsOf(customer), parents);
        for (const QModelIndex &node : treeModel()->customerNodes(customer))
            QCOMPARE(node.data().toString(), shownName);
        QCOMPARE(parentsOf(90), otherInstance ? QStringList{"k30"} : QStringList{});
        // ... and the tree is the one a rebuild from the database gives.
        const QString afterSave = tree();
        QVERIFY(form->trees->Init_customTree());
        QCOMPARE(afterSave, tree());
    }
};

QTEST_MAIN(TestCustomerTreeRefresh)
#include "test_customer_tree_refresh.moc"
