// The customer form through its real controls: the two category trees and the category
// commands, loading a customer, the quick search, the list's column widths and the way a
// database error is reported.
#include "CustomerFixture.h"

#include "app/controls/ImgOneLabel.h"
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/CategoryTrees.h"
#include "app/customer/CustomerTabs.h"
#include "app/customer/InputBoxes.h"
#include "app/data/Settings.h"
#include "app/dialer/frmDirl.h"
#include "app/lookup/frmFind.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using kv::CategoryTreeModel;

namespace {


// Pure red, compared exactly against a node's foreground brush: ticks() and quickSearch() use it
// to tell which categories or customer nodes are marked, so any other shade reads as unmarked.
const QColor kRed(255, 0, 0);
// Pure blue, the colour opensWithBothTrees() expects for a customer node in the browse tree.
const QColor kBlue(0, 0, 255);

}  // namespace

// Each test slot gets a fresh account set and form through init() and cleanup(); the driver is
// inherited protected, so its members (form, data, messages, control(), tree()) are used directly
// here.
class TestFrmCustomBrowse : public QObject, protected kvtest::CustomerFormDriver
{
    Q_OBJECT

    kv::CategoryTreeModel *checkModel() const { return static_cast<kv::CategoryTreeModel *>(checks()->model()); }

    // The ticked categories of the check tree, with the colour they are painted in.
    QStringList ticks() const
    {
        // Only nodes that are ticked or painted red are listed, so a category that is both
        // unticked and black leaves no entry. A ticked red category reads "k11 red"; a red one
        // that is not ticked would read "k11 unticked red".
        QStringList found;
        // categoryNodes() supplies the nodes in model order, which fixes the order of the returned
        // list that the tests compare against.
        for (const QModelIndex &node : checkModel()->categoryNodes()) {
            const bool ticked = node.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            const bool red = node.data(Qt::ForegroundRole).value<QBrush>().color() == kRed;
            if (ticked || red)
                found << CategoryTreeModel::key(node) + (ticked ? "" : " unticked") + (red ? " red" : " black");
        }
        return found;
    }

    // The rows of LVw1: row key, then the cells.
    QStringList rows() const
    {
        // Each row becomes one string joined by "|": the KeyRole of column 0 first, then the
        // display text of every column including column 0. Record 501 thus starts
        // "k501||2024-03-01 ...", the empty field being the number column's own text.
        QStringList out;
        QAbstractItemModel *m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells{m->index(r, 0).data(kv::CategoryTreeModel::KeyRole).toString()};
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Opens the dialog of a menu command and runs `drive` on it.
    void runMenu(const char *action, std::function<void(QDialog *)> drive)
    {
        // onNextModal is registered before the action is triggered because the dialog appears
        // while the trigger is handled; the flag proves that a dialog really opened, since
        // otherwise `drive` would never run and the test would pass without checking anything.
        bool opened = false;
        kvtest::onNextModal([&](QWidget *modal) {
            opened = true;
            drive(qobject_cast<QDialog *>(modal));
        });
        control<QAction>(action)->trigger();
        QVERIFY(opened);
    }

    // An empty key clears the selection, which stands for "nothing selected"; any other key
    // becomes the current index. A key that is not in the tree gives an invalid index.
    void selectNode(const QString &key)
    {
        if (key.isEmpty())
            tree()->selectionModel()->clear();
        else
            tree()->setCurrentIndex(kvtest::nodeOf(tree(), key));
    }

private Q_SLOTS:
    // A new CustomerFixture, message recorder and form for every test function and every data row,
    // so no test sees another's changes to the database or the settings.
    void init() { open(); }
    void cleanup() { close(); }

    void opensWithBothTrees()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("客户管理"));
        // describe() writes "key text[children]": categories are keyed k<id>, customer nodes
        // m1..m4 in tree order. Customer 1 stands under 上海 and 华北, so it appears twice, as m2 and
        // m4.
        QCOMPARE(kvtest::describe(treeModel(), treeModel()->rootNode()),
                 QStringLiteral("k0 客户类别[k10 华东[m1 100% Quality,k11 上海[m2 华兴贸易,k12 浦东[m3 O'Brien Trading]]],"
                                "k20 华北[m4 华兴贸易],k30 空类别]"));
        QCOMPARE(kvtest::describe(checkModel(), checkModel()->rootNode()),
                 QStringLiteral("k0 客户类别[k10 华东[k11 上海[k12 浦东]],k20 华北,k30 空类别]"));
        // A customer in two categories stands under both with its number; one without a
        // category is nowhere.
        QCOMPARE(treeModel()->customerNodes(1).size(), 2);
        // Customer node keys are not customer ids: m4 belongs to customer 1, and a category node
        // answers 0 as its customer id.
        QCOMPARE(CategoryTreeModel::customerId(kvtest::nodeOf(tree(), "m4")), 1);
        // Customer 4 is in ACustomAndClass under no category, so it has no node at all.
        QVERIFY(treeModel()->customerNodes(4).isEmpty());
        QCOMPARE(CategoryTreeModel::customerId(kvtest::nodeOf(tree(), "k11")), 0);
        // Pictures by level, customers blue, every category open.
        QCOMPARE(treeModel()->rootNode().data(CategoryTreeModel::ImageRole).toInt(), 5);
        QCOMPARE(kvtest::nodeOf(tree(), "k12").data(CategoryTreeModel::ImageRole).toInt(), 3);
        QCOMPARE(kvtest::nodeOf(tree(), "m3").data(CategoryTreeModel::ImageRole).toInt(), 4);
        // The same category, k12, carries a different ImageRole value in the check tree than in
        // the browse tree, so the two trees are checked separately.
        QCOMPARE(kvtest::nodeOf(checks(), "k12").data(CategoryTreeModel::ImageRole).toInt(), 4);
        QCOMPARE(kvtest::nodeOf(tree(), "m3").data(Qt::ForegroundRole).value<QBrush>().color(), kBlue);
        QVERIFY(tree()->isExpanded(kvtest::nodeOf(tree(), "k12")));
        QVERIFY(checks()->isExpanded(kvtest::nodeOf(checks(), "k11")));
        QCOMPARE(tree()->toolTip(), QStringLiteral("点击右键增加、删除或编辑子类别"));
        // Nothing selected or loaded; the buttons of a form without a customer.
        QVERIFY(!tree()->selectionModel()->hasSelection());
        // 0 is the value for "no customer loaded"; with it the edit, save and delete buttons stay
        // off and only the add buttons are on.
        QCOMPARE(form->currentCustomer(), 0);
        QVERIFY(!control("Cmd_edit")->isEnabled());
        QVERIFY(!control("Cmd_saveuser")->isEnabled());
        QVERIFY(!control("Cmd_delete")->isEnabled());
        QVERIFY(!control("Cmd_save2")->isEnabled());
        QVERIFY(control("Cmd_add")->isEnabled());
        QVERIFY(control("Cmd_add2")->isEnabled());
        QVERIFY(messages->messages.isEmpty());
    }

    void keywordBoxIsWideEnoughToRead_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default size") << QSize();
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    // processEvents lets the layout apply the resize before the width is read. The box must be at
    // least as wide as ten characters in its own font, in both the default size and at 1024x768.
    void keywordBoxIsWideEnoughToRead()
    {
        QFETCH(QSize, size);
        if (size.isValid())
            form->resize(size);
        QCoreApplication::processEvents();
        // Room for about ten Chinese characters of a customer's name.
        const int tenCharacters = control("CTxt_CustomName")->fontMetrics().horizontalAdvance(QStringLiteral("客户名称客户名称客户"));
        QVERIFY2(control("CTxt_CustomName")->width() >= tenCharacters,
                 qPrintable(QString::number(control("CTxt_CustomName")->width())));
    }

    // On every tab each label stands just before its box (the label column is no wider than its
    // longest caption needs) and a tall box's label sits at its top line.
    void labelsBesideTheirBoxes()
    {
        auto *tabs = control<QTabWidget>("SSTab1");
        QVERIFY(tabs);
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            QCoreApplication::processEvents();
            for (QLabel *label : tabs->widget(t)->findChildren<QLabel *>()) {
                QWidget *box = label->buddy();
                if (!box)
                    continue;
                const QString what = tabs->tabText(t) + QLatin1Char(' ') + label->text();
                // contentsRect is in the label's own coordinates; shifting by pos() puts it in the
                // same parent coordinates as box->x(). textEnd assumes the caption is drawn from
                // the left edge of that rectangle.
                const QRect caption = label->contentsRect().translated(label->pos());
                const int textEnd = caption.left() + label->fontMetrics().horizontalAdvance(label->text());
                // A gap between 0 and 40 pixels counts as "just before": negative means the box
                // overlaps the caption, more than 40 means the label column is wider than its
                // captions need.
                const int gap = box->x() - textEnd;
                QVERIFY2(gap >= 0 && gap <= 40, qPrintable(what + QStringLiteral(": gap ") + QString::number(gap)));
                // The label's vertical centre must lie within 30 pixels below the box's top, which
                // holds for a one-line box and keeps a tall box's label at its first line rather
                // than its middle.
                QVERIFY2(label->y() + label->height() / 2 < box->y() + 30, qPrintable(what + QStringLiteral(": below the top")));
            }
        }
    }

    // Tab (and Enter from box to box) goes through the form as it is laid out: the search, the
    // customer tree, the customer's boxes, their categories, the customer's commands, then the
    // business records - not through every business-record box before 保存.
    void tabOrderFollowsTheLayout()
    {
        // The checks run in this order, so a widget inside SSTab1 counts as "customer" even if it
        // were also in another frame; anything unclassified yields "other <name>", which makes the
        // comparison fail with the widget's name.
        const auto areaOf = [this](QWidget *w) -> QString {
            if (w == form->CTxt_CustomName || w == form->Command1)
                return QStringLiteral("search");
            if (w == form->TVw1)
                return QStringLiteral("tree");
            if (form->SSTab1->isAncestorOf(w) || w == form->SSTab1)
                return QStringLiteral("customer");
            if (form->trees->Frame3->isAncestorOf(w))
                return QStringLiteral("categories");
            if (form->Frame2->isAncestorOf(w) || w == form->Frame2)
                return QStringLiteral("records");
            for (QWidget *command : {static_cast<QWidget *>(form->ImgOneLabel1), static_cast<QWidget *>(form->Cmd_add),
                                     static_cast<QWidget *>(form->Cmd_edit), static_cast<QWidget *>(form->Cmd_saveuser),
                                     static_cast<QWidget *>(form->Cmd_delete), static_cast<QWidget *>(form->Cmd_close)}) {
                if (w == command)
                    return QStringLiteral("commands");
            }
            return QStringLiteral("other ") + w->objectName();
        };
        QStringList areas;
        QWidget *start = form->CTxt_CustomName;
        QWidget *w = start;
        do {
            // Only widgets that Tab can land on are counted: those with TabFocus in their policy,
            // no focus proxy (the proxy itself is visited instead) and inside the form. The chain
            // is circular, so the loop stops when it returns to the search box.
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && form->isAncestorOf(w)) {
                const QString area = areaOf(w);
                // Consecutive widgets of the same area collapse into one entry, so a box out of
                // place shows up as an extra entry, e.g. "...,commands,records,commands".
                if (areas.isEmpty() || areas.last() != area)
                    areas << area;
            }
            w = w->nextInFocusChain();
        } while (w != start);
        QCOMPARE(areas, (QStringList{"search", "tree", "customer", "categories", "commands", "records"}));
    }

    void dropDownListsFromLookupLists()
    {
        // Each list starts with the blank choice, then the entries in their order.
        const QStringList importance{" ", "非常重要", "重要", "一般"};
        // Both importance lists, on the customer tab and the record frame, must hold the same
        // items with the blank entry first, a single space.
        for (const char *name : {"cmbZyd", "BcmBTelZyd"}) {
            auto *combo = control<QComboBox>(name);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, importance);
            // Nothing is chosen at start: the current text is empty, which differs from the blank
            // entry's single space.
            QCOMPARE(combo->currentText(), QString());
        }
        QCOMPARE(control<QComboBox>("BcmbJDR")->count(), 3);
        QCOMPARE(control<QComboBox>("cmbKhly")->itemText(1), QStringLiteral("朋友介绍"));
        QCOMPARE(control<QComboBox>("BcmbQtjg")->itemText(4), QStringLiteral("无意向"));
    }

    void rightClickMenu_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::newRow("customer node") << "m2" << false;
        QTest::newRow("category") << "k11" << true;
        QTest::newRow("root") << "k0" << true;
        QTest::newRow("empty space") << "" << true;
    }

    void rightClickMenu()
    {
        QFETCH(QString, key);
        QFETCH(bool, shown);
        // The default point is five pixels in and just above the viewport's bottom edge, below the
        // few rows of the fixture's tree, so it hits no node.
        QPoint at(5, tree()->viewport()->height() - 3);
        if (!key.isEmpty())
            at = tree()->visualRect(kvtest::nodeOf(tree(), key)).center();
        else
            selectNode("k11");
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree()->viewport(), &event);
        QMenu *menu = control<QMenu>("menuLB");
        QCOMPARE(menu->isVisible(), shown);
        // The menu is hidden in every row, so no visible popup is left for cleanup's check of open
        // windows.
        menu->hide();
        // Right-clicking empty space leaves no node selected, so "增加类别" adds at the top.
        if (key.isEmpty())
            QVERIFY(!tree()->selectionModel()->hasSelection());
        QVERIFY(messages->messages.isEmpty());
    }

    void addCategory_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QString>("parentKey");
        // With nothing selected or the root selected, the new category goes under k0 and the
        // dialog shows an empty parent name.
        QTest::newRow("nothing selected") << "" << "" << "k0";
        QTest::newRow("root") << "k0" << "" << "k0";
        QTest::newRow("level 1") << "k10" << "华东" << "k10";
        QTest::newRow("level 2") << "k11" << "上海" << "k11";
    }

    // Two categories in a row under the same parent, with an apostrophe and a percent sign.
    void addCategory()
    {
        QFETCH(QString, selected);
        QFETCH(QString, parentName);
        QFETCH(QString, parentKey);
        // The dialog adds twice before it is cancelled: " O'Neil 100% " by a mouse click, then
        // "第二_类" by keyboard. Both must be accepted and the name box emptied each time.
        selectNode(selected);
        QString shownParent;
        runMenu("addLb", [&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("frmLbAddorEdit"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("客户类别--增加"));
            shownParent = dialog->findChild<QLabel *>("lblParentLb")->text();
            auto *name = dialog->findChild<QLineEdit *>("txtLb");
            auto *add = dialog->findChild<QPushButton *>("CMDadd");
            for (const QString &typed : {QStringLiteral(" O'Neil 100% "), QStringLiteral("第二_类")}) {
                name->setText(typed);
                if (typed.startsWith(QLatin1Char(' '))) {
                    QTest::mouseClick(add, Qt::LeftButton);
                } else {  // by keyboard: Enter goes on to 增加, Enter there presses it
                    // The dialog's own focus widget: under load the offscreen window system
                    // may hand the activation back to the form late, which changes only
                    // which window QApplication reports as focused.
                    name->setFocus();
                    // Return in the name box only moves the focus to the add button; the second
                    // Return presses it.
                    QTest::keyClick(name, Qt::Key_Return);
                    QCOMPARE(dialog->focusWidget(), add);
                    QTest::keyClick(add, Qt::Key_Return);
                }
                QCOMPARE(name->text(), QString());
                QCOMPARE(messages->last().text, QStringLiteral("ok!"));
                QCOMPARE(messages->last().title, QString());
                QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
            }
            dialog->findChild<QPushButton *>("cmdCancel")->click();
        });
        QCOMPARE(shownParent, parentName);
        QCOMPARE(messages->texts(), (QStringList{"ok!", "ok!"}));
        // Numbers come from the counter that customers share; names as typed, trimmed.
        const QString parentId = parentKey.mid(1);
        QCOMPARE(data->column(QStringLiteral("select id||'/'||parentid||'/'||mc from CustomLb where id>100 order by id")),
                 (QStringList{"101/" + parentId + "/O'Neil 100%", "102/" + parentId + "/第二_类"}));
        // The counter is read under tablename 'customLb', spelt differently from the fixture's
        // 'CustomLb' update.
        QCOMPARE(data->column(QStringLiteral("select maxid from idtable where tablename='customLb'")), QStringList{"102"});
        // Both appear in both trees under the parent.
        for (QTreeView *view : {tree(), checks()}) {
            const QModelIndex first = kvtest::nodeOf(view, "k101");
            QVERIFY(first.isValid());
            QCOMPARE(CategoryTreeModel::key(first.parent()), parentKey);
            QCOMPARE(first.data().toString(), QStringLiteral("O'Neil 100%"));
            QCOMPARE(kvtest::nodeOf(view, "k102").parent(), first.parent());
        }
        // A new category sits exactly one level below its parent; with 上海 at level 2 the new ones
        // are level 3.
        QCOMPARE(CategoryTreeModel::level(kvtest::nodeOf(tree(), "k102")), CategoryTreeModel::level(kvtest::nodeOf(tree(), parentKey)) + 1);
    }

    void addCategoryRefused_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // A customer node is refused with an empty title; k12 is already the third level, so
        // nothing may be added under it.
        QTest::newRow("customer node") << "m2" << "请选择上级类别" << "";
        QTest::newRow("level 3") << "k12" << "客户类别不能超出3级！" << "警告！";
    }

    void addCategoryRefused()
    {
        QFETCH(QString, selected);
        QFETCH(QString, message);
        QFETCH(QString, title);
        selectNode(selected);
        control<QAction>("addLb")->trigger();
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->last().title, title);
        // The fixture's five categories remain: a refused add writes nothing.
        QCOMPARE(data->column(QStringLiteral("select count(*) from CustomLb")), QStringList{"5"});
    }

    void renameCategory()
    {
        selectNode("k20");
        QString old, parent;
        runMenu("editLb", [&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("客户类别--编辑"));
            old = dialog->findChild<QLabel *>("lblOld")->text();
            parent = dialog->findChild<QLabel *>("lblParentLb")->text();
            auto *name = dialog->findChild<QLineEdit *>("txtLb");
            QCOMPARE(name->text(), old);
            // The new name holds an apostrophe and a percent sign, so a rename that built its
            // statement from the text would fail or store something else.
            name->setText(QStringLiteral("华北'区 50%"));
            QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
        });
        QCOMPARE(old, QStringLiteral("华北"));
        QCOMPARE(parent, QStringLiteral("客户类别"));
        QCOMPARE(messages->texts(), QStringList{"ok!"});
        QCOMPARE(data->column(QStringLiteral("select mc from CustomLb where id=20")), QStringList{"华北'区 50%"});
        QCOMPARE(kvtest::nodeOf(tree(), "k20").data().toString(), QStringLiteral("华北'区 50%"));
        QCOMPARE(kvtest::nodeOf(checks(), "k20").data().toString(), QStringLiteral("华北'区 50%"));
        // The customer under it is still there.
        QCOMPARE(treeModel()->rowCount(kvtest::nodeOf(tree(), "k20")), 1);

        // A customer node is no category.
        messages->clear();
        selectNode("m4");
        control<QAction>("editLb")->trigger();
        QCOMPARE(messages->texts(), QStringList{"请选择类别"});
    }

    // Another program instance deleted the category: the user is told and the trees rebuilt.
    void staleCategory_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("rename") << "editLb";
        QTest::newRow("delete") << "DeleteLb";
        QTest::newRow("add under it") << "addLb";
    }

    void staleCategory()
    {
        QFETCH(QString, action);
        // The category is selected while it still exists, then deleted from the database behind
        // the form's back, as another instance would.
        selectNode("k30");
        QVERIFY(data->run(QStringLiteral("delete from CustomLb where id=30")));
        if (action == QLatin1String("DeleteLb")) {
            control<QAction>("DeleteLb")->trigger();
        } else {
            runMenu(action.toLatin1().constData(), [](QDialog *dialog) {
                dialog->findChild<QLineEdit *>("txtLb")->setText(QStringLiteral("新名"));
                QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
                // The dialog closes on its own once the add or rename finds the category gone;
                // QTRY_VERIFY waits for that.
                QTRY_VERIFY(!dialog->isVisible());
            });
        }
        QCOMPARE(messages->texts().last(), QStringLiteral("该类别已不存在（可能已被其他用户删除），类别树将重新载入！"));
        QVERIFY(!kvtest::nodeOf(tree(), "k30").isValid());
        QVERIFY(!kvtest::nodeOf(checks(), "k30").isValid());
        // Four categories remain: the external delete took one and the command added none.
        QCOMPARE(data->column(QStringLiteral("select count(*) from CustomLb")), QStringList{"4"});
    }

    void deleteCategory_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        const QString inUse = QStringLiteral("该类别下存在子类别或客户信息！不可以直接删除此类别！");
        // k10 has 上海 under it and k12 holds customer 2, so both are refused with the same message;
        // a customer node gets a message of its own.
        QTest::newRow("with sub-categories") << "k10" << QStringList{inUse} << false;
        QTest::newRow("with a customer") << "k12" << QStringList{inUse} << false;
        QTest::newRow("customer node") << "m1" << QStringList{"您选择的不是类别"} << false;
        QTest::newRow("empty, answered No") << "k30" << QStringList{"您确定要删除类别[空类别]"} << false;
        QTest::newRow("empty, answered Yes") << "k30" << QStringList{"您确定要删除类别[空类别]"} << true;
    }

    void deleteCategory()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        selectNode(selected);
        // The reply is set before the trigger so that the confirmation question, when one comes,
        // is answered without a dialog appearing.
        messages->answer(deleted ? vl::MsgAnswer::Yes : vl::MsgAnswer::No);
        control<QAction>("DeleteLb")->trigger();
        QCOMPARE(messages->texts(), texts);
        if (texts.first().startsWith(QStringLiteral("您确定"))) {
            QCOMPARE(messages->last().buttons, vl::MsgButtons::YesNo);
            QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        }
        QCOMPARE(data->column(QStringLiteral("select count(*) from CustomLb")), QStringList{deleted ? "4" : "5"});
        QCOMPARE(kvtest::nodeOf(tree(), "k30").isValid(), !deleted);
        QCOMPARE(kvtest::nodeOf(checks(), "k30").isValid(), !deleted);
    }

    // A customer filed under an emptied-looking category by another instance keeps it.
    void deleteCategoryFiledMeanwhile()
    {
        selectNode("k30");
        // The form's tree still shows k30 empty; the filing happens only in the database, so the
        // refusal proves the check reads the database.
        QVERIFY(data->run(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(4,30)")));
        control<QAction>("DeleteLb")->trigger();
        QCOMPARE(messages->texts().last(), QStringLiteral("该类别下存在子类别或客户信息！不可以直接删除此类别！"));
        QCOMPARE(data->column(QStringLiteral("select count(*) from CustomLb where id=30")), QStringList{"1"});
        // Customer 4 now has one node, under k30: after the refusal the tree shows the filing it
        // had not known of.
        QCOMPARE(treeModel()->customerNodes(4).size(), 1);
    }

    void loadCustomer()
    {
        // m4 is one of customer 1's two nodes; clicking it loads customer 1.
        QVERIFY(kvtest::clickNode(tree(), "m4"));
        QCOMPARE(form->currentCustomer(), 1);
        const QList<std::pair<const char *, const char16_t *>> expected = {
            {"Txt_Number1", u"C001"}, {"Txt_Name1", u"华兴贸易"},  {"txtJm", u"HXMY"},         {"txtJc", u"华兴"},
            {"Txt_address", u"北京市海淀区"}, {"txtDh1", u"010-1111"}, {"txtDH2", u"010-2222"}, {"txtDh3", u"010-3333"},
            {"Txt_Fax", u"010-5555"}, {"Txt_Yb", u"100080"},      {"cmbKhly", u"朋友介绍"},     {"Txt_bz", u"老客户"},
            {"Txt_lxr", u"张三"},     {"txtSj", u"13900001111"},  {"txtJtdh", u"010-4444"},    {"txtMsn", u"hx@msn"},
            {"txtQQ", u"12345"},      {"Txt_Email", u"hx@example.com"}, {"cmbZyd", u"重要"},   {"cmbMyd", u"满意"},
            {"cmbYhd", u"友好"},      {"TxtZhpj", u"信誉好"}};
        for (const auto &[name, value] : expected)
            QCOMPARE(box(name), QString::fromUtf16(value));
        QCOMPARE(control<QDateEdit>("dtpCsrq")->date(), QDate(1980, 5, 6));
        QVERIFY(control<QCheckBox>("Chk_birthday_prompt")->isChecked());
        // Customer 1 is filed under 上海 (11) and 华北 (20), so those two categories are ticked and
        // red.
        QCOMPARE(ticks(), (QStringList{"k11 red", "k20 red"}));
        QVERIFY(control("Cmd_edit")->isEnabled());
        QVERIFY(control("Cmd_delete")->isEnabled());
        // Its business records, keyed by number, the number column empty.
        QCOMPARE(rows(), (QStringList{"k501||2024-03-01 09:05:03|经理|上门拜访|重要|满意|友好|首次拜访|12.5|产品销售|有意向",
                                      "k502||2024-04-02 14:00:00|业务员|||||电话回访|||"}));

        // Another customer: a date not stored shows today, the reminder box only ticks for Y;
        // the first customer's ticks and records go.
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        QCOMPARE(form->currentCustomer(), 2);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("O'Brien Trading"));
        QCOMPARE(box("txtJc"), QString());
        QCOMPARE(box("cmbZyd"), QString());
        // Customer 2 has a NULL birth date, and the date box shows today.
        QCOMPARE(control<QDateEdit>("dtpCsrq")->date(), QDate::currentDate());
        QVERIFY(!control<QCheckBox>("Chk_birthday_prompt")->isChecked());
        QCOMPARE(ticks(), QStringList{"k12 red"});
        // The one row left is record 503, customer 2's only business record.
        QCOMPARE(rows().size(), 1);

        // A category empties everything.
        QVERIFY(kvtest::clickNode(tree(), "k10"));
        QCOMPARE(form->currentCustomer(), 0);
        for (const char *name : {"Txt_Number1", "Txt_Name1", "cmbKhly", "TxtZhpj", "txtSj"})
            QCOMPARE(box(name), QString());
        QVERIFY(ticks().isEmpty());
        QVERIFY(rows().isEmpty());
        QVERIFY(!control("Cmd_edit")->isEnabled());
        QVERIFY(!control("Cmd_delete")->isEnabled());
        QVERIFY(messages->messages.isEmpty());
    }

    void businessRecordColumnsAndClick()
    {
        auto *header = list()->header();
        QStringList captions, keys;
        // KeyRole of a header section is "k" plus the caption: "kid" for the first, "k洽谈结果" for
        // the last.
        for (int i = 0; i < list()->model()->columnCount(); ++i) {
            captions << list()->model()->headerData(i, Qt::Horizontal).toString();
            keys << list()->model()->headerData(i, Qt::Horizontal, kv::CategoryTreeModel::KeyRole).toString();
        }
        QCOMPARE(captions, (QStringList{"id", "日期", "接待人", "拜访类型", "重要度", "满意度", "友好度", "内容", "金额",
                                        "业务类型", "洽谈结果"}));
        QCOMPARE(keys.first(), QStringLiteral("kid"));
        QCOMPARE(keys.last(), QStringLiteral("k洽谈结果"));
        Q_UNUSED(header);

        QVERIFY(kvtest::clickNode(tree(), "m2"));
        // Column 1 is clicked because the number column is hidden at width 0 and has no point to
        // click on.
        const QModelIndex first = list()->model()->index(0, 1);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(first).center());
        QCOMPARE(form->Frame2->currentRecord(), 501);
        // The stored time 2024-03-01 09:05:03 is split between a date box and a time box.
        QCOMPARE(control<QDateEdit>("DTPicker1")->date(), QDate(2024, 3, 1));
        QCOMPARE(control<QTimeEdit>("DTPicker2")->time(), QTime(9, 5, 3));
        QCOMPARE(box("BcmbJDR"), QStringLiteral("经理"));
        QCOMPARE(box("BtxtJe"), QStringLiteral("12.5"));
        QCOMPARE(box("BTxt_nr"), QStringLiteral("首次拜访"));
        QCOMPARE(box("BcmbQtjg"), QStringLiteral("有意向"));
        // Clicking the customer again empties the business boxes.
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        QCOMPARE(box("BcmbJDR"), QString());
        QCOMPARE(box("BTxt_nr"), QString());
        QCOMPARE(form->Frame2->currentRecord(), 0);
    }

    void quickSearch_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("customer");
        QTest::addColumn<QStringList>("redNodes");
        // The keyword's surrounding spaces are trimmed. Customer 1 has two nodes, and both turn
        // red.
        QTest::newRow("one match in two categories") << " 华兴 " << 1 << QStringList{"m2", "m4"};
        QTest::newRow("apostrophe") << "O'Brien" << 2 << QStringList{"m3"};
        QTest::newRow("percent sign") << "100%" << 3 << QStringList{"m1"};
        QTest::newRow("pinyin code in another case") << "obt" << 2 << QStringList{"m3"};
        QTest::newRow("customer code") << "c002" << 2 << QStringList{"m3"};
        // "1%Q" finds nothing, which shows that "%" is matched literally and not as a wildcard.
        QTest::newRow("percent sign is no wildcard") << "1%Q" << 0 << QStringList{};
        QTest::newRow("no match") << "没有这个" << 0 << QStringList{};
        QTest::newRow("full pinyin of the name") << "HuaXing" << 1 << QStringList{"m2", "m4"};
        QTest::newRow("character and initial") << "华x" << 1 << QStringList{"m2", "m4"};
        // 010-4444 is customer 1's home phone; the keyword's +86 and spaces still match it.
        QTest::newRow("phone digits typed with +86") << "+86 010 4444" << 1 << QStringList{"m2", "m4"};
    }

    void quickSearch()
    {
        QFETCH(QString, keyword);
        QFETCH(int, customer);
        QFETCH(QStringList, redNodes);
        auto *search = control<QLineEdit>("CTxt_CustomName");
        search->setFocus();
        search->setText(keyword);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(form->currentCustomer(), customer);
        QStringList red;
        // Only the four customer nodes are checked, in key order, so redNodes is listed in the
        // same order.
        for (int i = 1; i <= 4; ++i) {
            const QModelIndex node = kvtest::nodeOf(tree(), QStringLiteral("m%1").arg(i));
            if (node.data(Qt::ForegroundRole).value<QBrush>().color() == kRed)
                red << CategoryTreeModel::key(node);
        }
        QCOMPARE(red, redNodes);
        if (customer == 0) {
            QCOMPARE(messages->texts(), QStringList{"没有查到与您输入的关键词相匹配的客户信息！"});
            QCOMPARE(messages->last().title, QStringLiteral("警告"));
            QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        } else {
            QVERIFY(messages->messages.isEmpty());
            // The last of the customer's nodes is the selected one; the customer was loaded.
            QCOMPARE(CategoryTreeModel::key(tree()->selectionModel()->selectedIndexes().value(0)), redNodes.last());
            QCOMPARE(box("Txt_Number1"), QStringLiteral("C00%1").arg(customer));
        }
        // The search box keeps the focus after every search, whether or not a customer was found.
        QVERIFY(search->hasFocus());
    }

    // Several matches open the finder with the same keyword; the choice is then found.
    void quickSearchSeveral()
    {
        auto *search = control<QLineEdit>("CTxt_CustomName");
        search->setText(QStringLiteral("北京"));
        QString keyword;
        QStringList listed;
        // The finder is modal, so it is handled from the callback: its keyword and listed codes
        // are read, then the first row is chosen and confirmed.
        kvtest::onNextModal([&](QWidget *modal) {
            auto *finder = qobject_cast<frmFind *>(modal);
            QVERIFY(finder);
            keyword = finder->Keyword;
            auto *rowsList = finder->findChild<QTreeView *>("Lvw1");
            for (int i = 0; i < rowsList->model()->rowCount(); ++i)
                listed << rowsList->model()->index(i, 1).data().toString();
            rowsList->setCurrentIndex(rowsList->model()->index(0, 1));
            finder->findChild<QPushButton *>("cmdSure")->click();
        });
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(keyword, QStringLiteral("北京"));
        // Both addresses contain it: one rank, so by name in pinyin order (digits before letters).
        QCOMPARE(listed, (QStringList{"C003", "C001"}));
        QCOMPARE(form->currentCustomer(), 3);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("100% Quality"));
        QVERIFY(messages->messages.isEmpty());
    }

    // Ranks first, then names: the exact code, then the names that begin with the keyword, then
    // the rest, each rank by name in pinyin order.
    void quickSearchRanked()
    {
        auto *search = control<QLineEdit>("CTxt_CustomName");
        QStringList listed;
        kvtest::onNextModal([&](QWidget *modal) {
            auto *rowsList = modal->findChild<QTreeView *>("Lvw1");
            for (int i = 0; i < rowsList->model()->rowCount(); ++i)
                listed << rowsList->model()->index(i, 1).data().toString();
            // CmdExit closes the finder without a choice, so no customer is loaded.
            modal->findChild<QPushButton *>("CmdExit")->click();
        });
        search->setText(QStringLiteral("c00"));
        QTest::keyClick(search, Qt::Key_Return);
        // Every code begins with "c00" but none equals it, so all sort by name: 100% Quality,
        // 华兴贸易, O'Brien Trading, 无类别客户.
        QCOMPARE(listed, (QStringList{"C003", "C001", "C002", "C004"}));

        // With 华兴贸易's code changed to "WL": that code first, then 无类别客户 (wu lei ...).
        QVERIFY(data->run(QStringLiteral("update Acustom set number1='WL' where ID=1")));
        listed.clear();
        kvtest::onNextModal([&](QWidget *modal) {
            auto *rowsList = modal->findChild<QTreeView *>("Lvw1");
            for (int i = 0; i < rowsList->model()->rowCount(); ++i)
                listed << rowsList->model()->index(i, 1).data().toString();
            modal->findChild<QPushButton *>("CmdExit")->click();
        });
        search->setText(QStringLiteral("wl"));
        QTest::keyClick(search, Qt::Key_Return);
        // "WL" is now an exact code and ranks first; 无类别客户 follows through its pinyin code WLBKH.
        QCOMPARE(listed, (QStringList{"WL", "C004"}));
        QCOMPARE(form->currentCustomer(), 0);
        QVERIFY(messages->messages.isEmpty());
    }

    void dialerNeedsCustomer()
    {
        auto *dialer = control<ImgOneLabel>("ImgOneLabel1");
        QVERIFY(dialer);
        // Without a loaded customer the dialer shows only a warning and opens no dialog.
        dialer->click();
        QCOMPARE(messages->texts(), QStringList{"请指定客户！"});
        QCOMPARE(messages->last().title, QStringLiteral("警告"));

        // With a customer the dialer opens with its five numbers.
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        QString phoneList;
        // The dialer is modal; the callback reads its phone list and closes it.
        kvtest::onNextModal([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<frmDirl *>(modal))
                phoneList = dialog->PhoneList;
            modal->close();
        });
        dialer->click();
        // All five numbers of customer 1, each with its caption; the fax and the MSN are not among
        // them.
        QCOMPARE(phoneList, QStringLiteral("电话1:010-1111,电话2:010-2222,电话3:010-3333,手机:13900001111,家庭电话:010-4444"));
    }

    void columnWidths()
    {
        // First time: the number column hidden, every other column as wide as its caption
        // needs, the date wide enough for its time too.
        auto *header = list()->header();
        // On first opening, with no stored widths, the number column has width 0 and columns 2
        // onward take their header size hint.
        QCOMPARE(header->sectionSize(0), 0);
        for (int i = 2; i < header->count(); ++i)
            QCOMPARE(header->sectionSize(i), header->sectionSizeHint(i));
        QVERIFY(header->sectionSize(1) > list()->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-15 09:05:03")));
        // A customer's records: each column shows its values whole.
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        for (int i = 1; i < header->count(); ++i) {
            // After loading records no column may be narrower than its widest cell or its header.
            QVERIFY2(header->sectionSize(i) >= static_cast<QAbstractItemView *>(list())->sizeHintForColumn(i), qPrintable(QString::number(i)));
            QVERIFY2(header->sectionSize(i) >= header->sectionSizeHint(i), qPrintable(QString::number(i)));
        }
        // The content column's fitted width is kept to check, after reopening, that a rejected
        // stored width still fits the content.
        const int fittedContent = header->sectionSize(7);  // 内容

        header->resizeSection(2, 200);
        header->resizeSection(0, 30);
        control<QPushButton>("Cmd_close")->click();
        QVERIFY(!form->isVisible());
        // Widths are stored under k plus the column index plus one, fifteen units per pixel:
        // column 0 at 30 px gives k1 = 450, column 2 at 200 px gives k3 = 3000.
        QCOMPARE(kv::GetSetting("Talvory", "FrmCustom", "k1"), QStringLiteral("450"));
        QCOMPARE(kv::GetSetting("Talvory", "FrmCustom", "k3"), QStringLiteral("3000"));
        // A column the user left alone is stored as 0: it goes on fitting its content.
        QCOMPARE(kv::GetSetting("Talvory", "FrmCustom", "k11"), QStringLiteral("0"));

        // The user's widths come back the next time and stay when a customer is loaded; an
        // unreadable or zero width, or the 1500 twips every column had before columns fitted
        // their content, fits the content.
        kv::SaveSetting("Talvory", "FrmCustom", "k4", "abc");
        // These values cover the three rejected cases: an unreadable text for column 3, zero for
        // column 4, and 1500 for column 7.
        kv::SaveSetting("Talvory", "FrmCustom", "k5", "0");
        kv::SaveSetting("Talvory", "FrmCustom", "k8", "1500");
        // openForm() replaces the closed form with a new one, which reads the stored widths again.
        openForm();
        header = list()->header();
        QCOMPARE(header->sectionSize(0), 30);
        QCOMPARE(header->sectionSize(2), 200);
        QCOMPARE(header->sectionSize(3), header->sectionSizeHint(3));
        QCOMPARE(header->sectionSize(4), header->sectionSizeHint(4));
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        QCOMPARE(header->sectionSize(0), 30);
        QCOMPARE(header->sectionSize(2), 200);
        // Column 7 had the rejected 1500 stored, so after loading it has the same width it had
        // when fitted before.
        QCOMPARE(header->sectionSize(7), fittedContent);
        form->close();
    }

    // The time of a business record has a label of its own, read out with the box.
    void timeBoxHasALabel()
    {
        auto *label = control<QLabel>("lblDTPicker2");
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("时间"));
        // The label is the time box's buddy, which ties the two together, and it must be visible
        // within the form.
        QCOMPARE(label->buddy(), control("DTPicker2"));
        QVERIFY(label->isVisibleTo(form.get()));
    }

    // A failing statement is reported with the driver's text and changes nothing on the form.
    void databaseErrorReported()
    {
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        // Customer 2 is loaded first; the table is then dropped so that loading customer 1 fails
        // on its business records.
        QVERIFY(data->run(QStringLiteral("drop table ACustomOperation")));
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY(messages->last().text.startsWith(QStringLiteral("读取客户信息失败！错误信息:\r\n")));
        QVERIFY(messages->last().text.contains(QStringLiteral("ACustomOperation"), Qt::CaseInsensitive));
        // The failed load leaves the form on customer 2: the name, the ticks and the current
        // customer are unchanged.
        QCOMPARE(form->currentCustomer(), 2);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("O'Brien Trading"));
        QCOMPARE(ticks(), QStringList{"k12 red"});

        // A rename the database refuses leaves the tree as it was.
        messages->clear();
        // refuse() makes the database reject updates of CustomLb with the given text, which must
        // appear in the error message.
        QVERIFY(data->refuse(QStringLiteral("update"), QStringLiteral("CustomLb"), QStringLiteral("类别不可修改")));
        selectNode("k20");
        runMenu("editLb", [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("txtLb")->setText(QStringLiteral("新名"));
            QTest::mouseClick(dialog->findChild<QPushButton *>("CMDadd"), Qt::LeftButton);
            // After the failed save the dialog is still open and is closed by its cancel button.
            dialog->findChild<QPushButton *>("cmdCancel")->click();
        });
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY(messages->last().text.startsWith(QStringLiteral("保存失败！错误信息:\r\n")));
        QVERIFY(messages->last().text.contains(QStringLiteral("类别不可修改")));
        QCOMPARE(kvtest::nodeOf(tree(), "k20").data().toString(), QStringLiteral("华北"));

        // A rebuild that fails leaves both trees standing.
        messages->clear();
        // The delete of k30 succeeds, but rebuilding the trees reads ACustomAndClass, which is
        // gone; the trees must still show their old nodes, m4 among them.
        QVERIFY(data->run(QStringLiteral("drop table ACustomAndClass")));
        selectNode("k30");
        control<QAction>("DeleteLb")->trigger();
        QVERIFY(messages->texts().last().contains(QStringLiteral("ACustomAndClass"), Qt::CaseInsensitive));
        QVERIFY(kvtest::nodeOf(tree(), "m4").isValid());
        QVERIFY(form->isVisible());
    }
};

// QTEST_MAIN supplies main() with a QApplication for the widget tests; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFrmCustomBrowse)
#include "test_FrmCustom_browse.moc"
