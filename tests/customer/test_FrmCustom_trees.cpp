// What the two category trees of the customer form keep and show: a customer's ticks survive
// every category command (shown, added or edited), and the trees scroll and open to the customer
// that is found or loaded, with the categories above it in view.
#include "CustomerFixture.h"

#include "app/customer/CategoryTrees.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QTreeView>

using kv::CategoryTreeModel;

class TestFrmCustomTrees : public QObject, protected kvtest::CustomerFormDriver
{
    Q_OBJECT

    kv::CategoryTreeModel *checkModel() const { return static_cast<kv::CategoryTreeModel *>(checks()->model()); }

    void tick(const QString &key, bool on = true)
    {
        checks()->model()->setData(kvtest::nodeOf(checks(), key), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    // The ticked categories' keys, in tree order.
    QStringList ticks() const
    {
        QStringList keys;
        for (qint64 id : checkModel()->checkedCategories())
            keys << QStringLiteral("k%1").arg(id);
        return keys;
    }

    QStringList memberships(qint64 customer) const
    {
        return data->column(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=%1 order by customclass_id")
                                .arg(customer));
    }

    // Right-clicks the node `key` of `view` (a tree of the form) and runs `action` of the menu
    // that opens; `drive` works the command's dialog, when it has one.
    void runCategoryCommand(QTreeView *view, const QString &key, const char *action,
                            std::function<void(QDialog *)> drive = {})
    {
        const QModelIndex node = kvtest::nodeOf(view, key);
        QVERIFY(node.isValid());
        view->scrollTo(node);
        const QPoint at = view->visualRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &event);
        auto *menu = control<QMenu>("menuLB");
        QVERIFY(menu->isVisible());
        menu->hide();
        bool opened = false;
        if (drive)
            kvtest::onNextModal([&](QWidget *modal) {
                opened = true;
                drive(qobject_cast<QDialog *>(modal));
            });
        control<QAction>(action)->trigger();
        QCOMPARE(opened, bool(drive));
    }

    // Runs one category command on the empty category k30: add a sub-category, rename, delete.
    void runCommandOnThirdCategory(QTreeView *view, const QString &command)
    {
        if (command == QLatin1String("add")) {
            runCategoryCommand(view, "k30", "addLb", [](QDialog *dialog) {
                dialog->findChild<QLineEdit *>("txtLb")->setText(QStringLiteral("新子类"));
                QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
                dialog->findChild<QPushButton *>("cmdCancel")->click();
            });
            QCOMPARE(data->column("select mc from CustomLb where parentid=30"), QStringList{"新子类"});
        } else if (command == QLatin1String("rename")) {
            runCategoryCommand(view, "k30", "editLb", [](QDialog *dialog) {
                dialog->findChild<QLineEdit *>("txtLb")->setText(QStringLiteral("改名"));
                QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
            });
            QCOMPARE(data->column("select mc from CustomLb where id=30"), QStringList{"改名"});
        } else {
            messages->answer(vl::MsgAnswer::Yes);
            runCategoryCommand(view, "k30", "DeleteLb");
            QCOMPARE(data->column("select count(*) from CustomLb where id=30"), QStringList{"0"});
        }
    }

    // Adds `count` customers under category `category`, numbered from `firstId`, then opens the
    // form again so that both trees show them.
    void fileCustomers(int category, int firstId, int count)
    {
        for (int id = firstId; id < firstId + count; ++id) {
            QVERIFY(data->run(QStringLiteral("insert into Acustom(ID,number1,name1,jm) values(?,?,?,'TC')"),
                              {id, QStringLiteral("T%1").arg(id), QStringLiteral("填充客户%1").arg(id)}));
            QVERIFY(data->run(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(?,?)"),
                              {id, category}));
        }
        form.reset();
        openForm();
    }

    static bool inView(const QTreeView *view, const QModelIndex &node)
    {
        const QRect rect = view->visualRect(node);
        return rect.isValid() && view->viewport()->rect().contains(rect);
    }

    // The keys of `node`'s categories (not the root) that are out of view.
    static QStringList parentsOutOfView(const QTreeView *view, const QModelIndex &node)
    {
        QStringList hidden;
        for (QModelIndex p = node.parent(); p.isValid() && p.parent().isValid(); p = p.parent()) {
            if (!inView(view, p))
                hidden << CategoryTreeModel::key(p);
        }
        return hidden;
    }

    int rowsInView(const QTreeView *view) const
    {
        return view->viewport()->height() / qMax(1, view->visualRect(kvtest::nodeOf(view, "k0")).height());
    }

private Q_SLOTS:
    void init() { open(); }
    void cleanup() { close(); }

    // A new account set has no category: the category frame says how to make one and offers
    // 增加类别 (a top-level category); with a category the hint goes. A customer saved before
    // still meets the usual 请选择客户类别.
    void firstCategoryIsOffered()
    {
        QVERIFY(data->run(QStringLiteral("delete from ACustomAndClass")));
        QVERIFY(data->run(QStringLiteral("delete from CustomLb")));
        form.reset();
        openForm();
        auto *hint = control<QLabel>("lblNoCategory");
        auto *add = control<QPushButton>("Cmd_addCategory");
        QVERIFY(hint->isVisible());
        QVERIFY(add->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("还没有客户类别。客户要归入类别才能保存，请先增加类别（也可以在左边的类别树上单击右键增加）。"));

        control<QPushButton>("Cmd_add")->click();
        control<QLineEdit>("Txt_Number1")->setText(QStringLiteral("C900"));
        control<QLineEdit>("Txt_Name1")->setText(QStringLiteral("第一个客户"));
        control<QPushButton>("Cmd_saveuser")->click();
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("请选择客户类别")});

        kvtest::onNextModal([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("txtLb")->setText(QStringLiteral("批发"));
            QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->findChild<QPushButton *>("cmdCancel")->click();
        });
        add->click();
        QCOMPARE(data->column("select parentid || mc from CustomLb"), QStringList{"0批发"});
        QVERIFY(!hint->isVisible());
        QVERIFY(!add->isVisible());
        QCOMPARE(checks()->model()->rowCount(checks()->model()->index(0, 0)), 1);
    }

    void ticksSurviveCategoryCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tree");
        for (const char *command : {"add", "rename", "delete"}) {
            QTest::addRow("%s from the customer tree", command) << command << "TVw1";
            QTest::addRow("%s from the check tree", command) << command << "tvwCLass";
        }
    }

    // A customer only shown keeps its ticks and boxes after a category command; a later edit
    // that ticks one more category keeps the others.
    void ticksSurviveCategoryCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, tree);
        QVERIFY(kvtest::clickNode(this->tree(), "m4"));  // 华兴贸易 (1), in 上海 (11) and 华北 (20)
        QCOMPARE(ticks(), (QStringList{"k11", "k20"}));
        runCommandOnThirdCategory(control<QTreeView>(tree.toLatin1().constData()), command);
        QCOMPARE(ticks(), (QStringList{"k11", "k20"}));
        QCOMPARE(form->currentCustomer(), 1);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("华兴贸易"));
        QVERIFY(control("Cmd_edit")->isEnabled());

        control<QPushButton>("Cmd_edit")->click();
        tick("k10");
        control<QPushButton>("Cmd_saveuser")->click();
        QCOMPARE(messages->texts().filter(QStringLiteral("失败")), QStringList());
        QCOMPARE(memberships(1), (QStringList{"10", "11", "20"}));
    }

    void ticksSurviveWhileEditing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("adding");
        for (const char *command : {"add", "rename", "delete"}) {
            QTest::addRow("%s while editing", command) << command << false;
            QTest::addRow("%s while adding", command) << command << true;
        }
    }

    // Tick two categories, run a command on a third (from the check tree, the one open while a
    // customer is edited), save: both memberships remain.
    void ticksSurviveWhileEditing()
    {
        QFETCH(QString, command);
        QFETCH(bool, adding);
        qint64 customer = 3;  // 100% Quality, in 华东 (10)
        if (adding) {
            control<QPushButton>("Cmd_add")->click();
            kv::setBoxText(control("Txt_Number1"), QStringLiteral("N900"));
            kv::setBoxText(control("Txt_Name1"), QStringLiteral("新客户"));
        } else {
            QVERIFY(kvtest::clickNode(tree(), "m1"));
            control<QPushButton>("Cmd_edit")->click();
            tick("k10", false);
        }
        tick("k12");
        tick("k20");
        runCommandOnThirdCategory(checks(), command);
        QCOMPARE(ticks(), (QStringList{"k12", "k20"}));
        QCOMPARE(form->mode(), adding ? kv::EditState::Adding : kv::EditState::Editing);
        QCOMPARE(box("Txt_Name1"), adding ? QStringLiteral("新客户") : QStringLiteral("100% Quality"));

        control<QPushButton>("Cmd_saveuser")->click();
        QCOMPARE(form->mode(), kv::EditState::Browse);
        if (adding)
            customer = form->currentCustomer();
        QCOMPARE(memberships(customer), (QStringList{"12", "20"}));
    }

    // Deleting a category rebuilds the customer tree: the form stays as it was, and the tree
    // taking the focus afterwards loads nothing (a tree without a current node makes its first
    // node current on focus, which would empty the form).
    void deleteKeepsTheLoadedCustomer()
    {
        QVERIFY(kvtest::clickNode(tree(), "m2"));  // 华兴贸易 (1)
        runCommandOnThirdCategory(tree(), "delete");
        tree()->clearFocus();
        tree()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(form->currentCustomer(), 1);
        QCOMPARE(box("Txt_Number1"), QStringLiteral("C001"));
        QCOMPARE(ticks(), (QStringList{"k11", "k20"}));
    }

    void foundCustomerShownWithItsCategories_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("tree scrolled past it") << "bottom";
        QTest::newRow("tree at the top") << "top";
    }

    // The quick search finds 浦东's customer (华东 > 上海 > 浦东) while many customers are filed
    // under 华东 before it: the node and the categories above it are in view.
    void foundCustomerShownWithItsCategories()
    {
        QFETCH(QString, from);
        fileCustomers(10, 1000, 3 * rowsInView(tree()));
        // The path from 华东 down is longer than the view: the nearest categories stay in view.
        QScrollBar *bar = tree()->verticalScrollBar();
        bar->setValue(from == QLatin1String("bottom") ? bar->maximum() : 0);
        kv::setBoxText(control("CTxt_CustomName"), QStringLiteral("O'Brien"));
        QTest::keyClick(control("CTxt_CustomName"), Qt::Key_Return);
        const QModelIndex found = treeModel()->customerNodes(2).value(0);
        QVERIFY(inView(tree(), found));
        QVERIFY(inView(tree(), kvtest::nodeOf(tree(), "k12")));
        QVERIFY(inView(tree(), kvtest::nodeOf(tree(), "k11")));

        // A customer whose whole path fits is shown with every category above it.
        bar->setValue(bar->maximum());
        kv::setBoxText(control("CTxt_CustomName"), QStringLiteral("Quality"));
        QTest::keyClick(control("CTxt_CustomName"), Qt::Key_Return);
        const QModelIndex quality = treeModel()->customerNodes(3).value(0);
        QVERIFY(inView(tree(), quality));
        QCOMPARE(parentsOutOfView(tree(), quality), QStringList());
    }

    // With a long check tree, loading a customer opens the tree down to each of its categories
    // and scrolls the first one into view.
    void ticksInView()
    {
        const int categories = 3 * rowsInView(checks());
        for (int i = 0; i < categories; ++i)
            QVERIFY(data->run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(?,0,'',?)"),
                              {2000 + i, QStringLiteral("类别%1").arg(i)}));
        QVERIFY(data->run(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(4,?)"),
                          {2000 + categories - 1}));
        form.reset();
        openForm();
        // The user closed 华东; the customer filed under 浦东 opens it again.
        checks()->collapse(kvtest::nodeOf(checks(), "k10"));
        checks()->collapse(kvtest::nodeOf(checks(), "k11"));
        QVERIFY(kvtest::clickNode(tree(), "m3"));  // O'Brien Trading, in 浦东
        QVERIFY(checks()->isExpanded(kvtest::nodeOf(checks(), "k10")));
        QVERIFY(checks()->isExpanded(kvtest::nodeOf(checks(), "k11")));
        QVERIFY(inView(checks(), kvtest::nodeOf(checks(), "k12")));

        // The customer filed only in the last category: scrolled down to it.
        checks()->verticalScrollBar()->setValue(0);
        QVERIFY(kvtest::clickNode(tree(), treeModel()->customerNodes(4).value(0).data(CategoryTreeModel::KeyRole).toString()));
        QCOMPARE(form->currentCustomer(), 4);
        QVERIFY(inView(checks(), checkModel()->categoryNode(2000 + categories - 1)));
    }
};

QTEST_MAIN(TestFrmCustomTrees)
#include "test_FrmCustom_trees.moc"
