// The lookup-list form through its real controls: modes, saving, duplicates, editing, reverting,
// deleting and database failures.
#include "support/AccountSetFixture.h"
#include "app/lookup/frmCssz.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Message texts join their lines with CR LF, and the expected texts are built the same way.
const QString kCrLf = QStringLiteral("\r\n");
// The tab captions in list order 0 to 7. A caption also opens the duplicate and delete messages of
// its list, as in "重要度-名称已经存在！".
const QStringList kCaptions = {QStringLiteral("重要度"),   QStringLiteral("友好度"),   QStringLiteral("满意度"),
                               QStringLiteral("拜访类型"), QStringLiteral("负责人"),   QStringLiteral("客户来源"),
                               QStringLiteral("业务类型"), QStringLiteral("洽谈结果")};
// List 0 of a delivered account set.
const QStringList kImportance = {QStringLiteral("非常重要=1"), QStringLiteral("重要=2"), QStringLiteral("一般=3")};

}  // namespace

// init builds a delivered account set and a MessageRecorder that captures each message box and
// answers questions. Each slot opens its own form, and cleanup tears things down and checks that
// nothing is left open.
class TestFrmCssz : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::AccountSetFixture> data;
    // Messages are recorded in order. answer() sets the reply that the questions asked after it
    // receive.
    std::unique_ptr<kvtest::MessageRecorder> messages;
    std::unique_ptr<frmCssz> form;

    // Controls are found by objectName; when one is not found, the warning names it in the log.
    template <class T>
    T *child(const QString &name) const
    {
        T *w = form->findChild<T *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(QString::fromLatin1(name)); }
    QLineEdit *box(const char *name) const { return child<QLineEdit>(QString::fromLatin1(name)); }
    QTabWidget *tabs() const { return child<QTabWidget>(QStringLiteral("SSTab1")); }
    // The lists are named by their lx as a suffix, ListView1_0 to ListView1_7.
    QTreeWidget *list(int lx) const { return child<QTreeWidget>(QStringLiteral("ListView1_%1").arg(lx)); }

    // The test waits until the window is exposed, so item rectangles and click positions are real.
    void openForm()
    {
        form = std::make_unique<frmCssz>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // "name=order" for each row of list `lx` on the form.
    QStringList shown(int lx) const
    {
        QStringList rows;
        QTreeWidget *view = list(lx);
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            rows << view->topLevelItem(i)->text(0) + QLatin1Char('=') + view->topLevelItem(i)->text(1);
        return rows;
    }

    // "name=order" for each stored entry of list `lx`, in display order.
    QStringList stored(int lx) const
    {
        // Reads through a separate connection, ordered by sl and then by id. QString::number
        // formats 2.0 as "2", the way the form shows it.
        vl::DbConnection cn(data->path, kv::DbPassword);
        QSqlQuery q = cn.exec(QStringLiteral("select mc, sl from cssz where lx=? order by sl, id"), {lx});
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('=') + QString::number(q.value(1).toDouble());
        return rows;
    }

    void selectTab(int lx) { tabs()->setCurrentIndex(lx); }

    // A real mouse click at the item's centre, so the form's own selection handling runs; the name
    // must match exactly one row.
    void clickRow(int lx, const QString &text)
    {
        QTreeWidget *view = list(lx);
        const auto found = view->findItems(text, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(found.first()).center());
        QVERIFY(found.first()->isSelected());
    }

    // setText fills the boxes without key events, so no key handling such as Enter runs.
    void type(const QString &name, const QString &order)
    {
        box("txtMc")->setText(name);
        box("txtSL")->setText(order);
    }

    // The buttons, the tab strip and the input boxes of a mode.
    void expectMode(frmCssz::Mode mode)
    {
        // Adding turns Cmd_add into 取消, and editing turns Cmd_edit into 恢复. Save is enabled and
        // the tab strip disabled in every mode but Browse, so the list cannot change mid-edit. In
        // Browse, Cmd_edit and Cmd_delete depend on the selection, so only Cmd_add is checked
        // there. The boxes are read-only on a grey base only while browsing.
        const bool browsing = mode == frmCssz::Mode::Browse;
        QCOMPARE(form->mode(), mode);
        QCOMPARE(button("Cmd_add")->text(), mode == frmCssz::Mode::Adding ? QStringLiteral("取消") : QStringLiteral("新增"));
        QCOMPARE(button("Cmd_edit")->text(), mode == frmCssz::Mode::Editing ? QStringLiteral("恢复") : QStringLiteral("修改"));
        QCOMPARE(button("Cmd_saveuser")->isEnabled(), !browsing);
        QCOMPARE(tabs()->isEnabled(), browsing);
        if (mode == frmCssz::Mode::Adding) {
            QVERIFY(button("Cmd_add")->isEnabled());
            QVERIFY(!button("Cmd_edit")->isEnabled());
            QVERIFY(!button("Cmd_delete")->isEnabled());
        } else if (mode == frmCssz::Mode::Editing) {
            QVERIFY(button("Cmd_edit")->isEnabled());
            QVERIFY(!button("Cmd_add")->isEnabled());
            QVERIFY(!button("Cmd_delete")->isEnabled());
        } else {
            QVERIFY(button("Cmd_add")->isEnabled());
        }
        const QColor back = browsing ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xFF, 0xFF, 0xFF);
        for (const char *name : {"txtMc", "txtSL"}) {
            QCOMPARE(box(name)->isReadOnly(), browsing);
            QCOMPARE(box(name)->palette().color(QPalette::Base), back);
        }
    }

    // Exactly one message must have been recorded, with the given title and icon and an Ok button
    // only.
    void expectMessage(const QString &text, const QString &title, vl::MsgIcon icon = vl::MsgIcon::Information)
    {
        QCOMPARE(messages->texts(), QStringList{text});
        QCOMPARE(messages->last().title, title);
        QCOMPARE(messages->last().icon, icon);
        QCOMPARE(messages->last().buttons, vl::MsgButtons::Ok);
    }

    void expectEmptyBoxes()
    {
        QCOMPARE(box("txtMc")->text(), QString());
        QCOMPARE(box("txtSL")->text(), QString());
    }

private Q_SLOTS:
    void init()
    {
        // No content argument gives the delivered lists, where list 0 is kImportance.
        data = std::make_unique<kvtest::AccountSetFixture>();
        QVERIFY(data->created);
        messages = std::make_unique<kvtest::MessageRecorder>();
    }

    void cleanup()
    {
        // The form goes first, so it is closed while the recorder still exists. The checks that
        // follow require that no window, such as a message box, and no override cursor outlive a
        // test.
        form.reset();
        messages.reset();
        data.reset();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        kvtest::checkTestEnd();
    }

    // At the size the form opens with, every tab shows its whole caption: no tab lies outside
    // the strip, none is cut short, and no scroll arrows hide some of them.
    void allTabCaptionsShowAtDefaultSize()
    {
        openForm();
        QTabBar *bar = tabs()->tabBar();
        QCOMPARE(bar->count(), 8);
        const QRect strip = bar->rect();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // Each tab must lie inside the bar and be wider than its caption's text advance.
            QVERIFY2(strip.contains(tab), qPrintable(bar->tabText(i)));
            QVERIFY2(tab.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)), qPrintable(bar->tabText(i)));
        }
        QVERIFY(QRect(QPoint(0, 0), tabs()->size()).contains(bar->geometry()));
        // The tab bar's scroll arrows are QToolButton children; none may be visible.
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
    }

    // Each tab page is the list itself, with fixed column widths of 200 and 133, and every list
    // shows its stored rows in stored order.
    void controlsAndFirstLoad()
    {
        openForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("参数设置"));
        QCOMPARE(tabs()->count(), 8);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(child<QLabel>(QStringLiteral("lblCurrent"))->text(), QStringLiteral("重要度"));
        for (int lx = 0; lx < 8; ++lx) {
            QCOMPARE(tabs()->tabText(lx), kCaptions[lx]);
            QTreeWidget *view = list(lx);
            QVERIFY(view);
            QCOMPARE(tabs()->widget(lx), view);
            QCOMPARE(view->headerItem()->text(0), QStringLiteral("内容"));
            QCOMPARE(view->headerItem()->text(1), QStringLiteral("顺序"));
            QCOMPARE(view->columnWidth(0), 200);
            QCOMPARE(view->columnWidth(1), 133);
            QCOMPARE(shown(lx), stored(lx));
            QVERIFY(!shown(lx).isEmpty());
        }
        QCOMPARE(shown(0), kImportance);
        // Row keys are "k" + the entry number.
        const QStringList ids = data->column(QStringLiteral("select id from cssz where lx=0 order by sl"));
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(list(0)->topLevelItem(i)->data(0, Qt::UserRole).toString(), QStringLiteral("k") + ids[i]);

        // The labels are buddies of the boxes, so their mnemonics move focus to them.
        auto *lblMC = child<QLabel>(QStringLiteral("lblMC"));
        auto *label1 = child<QLabel>(QStringLiteral("Label1"));
        QCOMPARE(lblMC->text(), QStringLiteral("名称"));
        QCOMPARE(lblMC->buddy(), box("txtMc"));
        QCOMPARE(label1->text(), QStringLiteral("顺序"));
        QCOMPARE(label1->buddy(), box("txtSL"));
        QCOMPARE(button("Cmd_delete")->text(), QStringLiteral("删除"));
        QCOMPARE(button("Cmd_saveuser")->text(), QStringLiteral("保存"));
        QCOMPARE(button("cmdClose")->text(), QStringLiteral("关闭"));
        expectMode(frmCssz::Mode::Browse);
        QVERIFY(messages->messages.isEmpty());
    }

    // A clicked row fills the boxes, with order 2 shown as "2". Changing the tab updates
    // lblCurrent and empties the boxes.
    void tabChangeShowsCaptionAndClearsBoxes()
    {
        openForm();
        clickRow(0, QStringLiteral("重要"));
        QCOMPARE(box("txtMc")->text(), QStringLiteral("重要"));
        QCOMPARE(box("txtSL")->text(), QStringLiteral("2"));
        selectTab(5);
        QCOMPARE(child<QLabel>(QStringLiteral("lblCurrent"))->text(), QStringLiteral("客户来源"));
        expectEmptyBoxes();
    }

    void addSavesAndRereadsInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("shownRow");  // as the list shows it
        QTest::addColumn<double>("storedOrder");
        QTest::addColumn<int>("position");  // in list 0 after the save
        // position is where the new row lands among 1, 2 and 3: 2.5 falls between 重要=2 and 一般=3,
        // so at index 2.
        QTest::newRow("fraction") << "较重要" << "2.5" << "较重要=2.5" << 2.5 << 2;
        QTest::newRow("whole number") << "次要" << "4" << "次要=4" << 4.0 << 3;
        QTest::newRow("blanks trimmed") << "  最重要 " << " 0 " << "最重要=0" << 0.0 << 0;
        // "-1e1" is stored as -10 and shown as "-10", ahead of 非常重要=1.
        QTest::newRow("negative and exponent") << "置顶" << "-1e1" << "置顶=-10" << -10.0 << 0;
        QTest::newRow("apostrophe") << "O'Neil's" << "5" << "O'Neil's=5" << 5.0 << 3;
        QTest::newRow("percent and underscore") << "100%_重要" << "1.5" << "100%_重要=1.5" << 1.5 << 1;
        // The SQL-like name is stored as plain text, and stored(0) still reads the table
        // afterwards.
        QTest::newRow("sql text") << "x'); drop table cssz; --" << "9" << "x'); drop table cssz; --=9" << 9.0 << 3;
    }

    void addSavesAndRereadsInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QString, shownRow);
        QFETCH(double, storedOrder);
        QFETCH(int, position);
        openForm();
        form->activateWindow();
        // The window must be active for focusWidget to show where Cmd_add puts the focus.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        button("Cmd_add")->click();
        expectMode(frmCssz::Mode::Adding);
        QCOMPARE(QApplication::focusWidget(), box("txtMc"));
        type(name, order);
        button("Cmd_saveuser")->click();

        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('|'))));
        expectMode(frmCssz::Mode::Browse);
        expectEmptyBoxes();
        QStringList expected = kImportance;
        expected.insert(position, shownRow);
        QCOMPARE(shown(0), expected);
        QCOMPARE(stored(0), expected);
        // Stored as a number, with the name as typed (trimmed).
        const QStringList kind = data->column(kvtest::OnServer()
                                                  ? QStringLiteral("select pg_typeof(sl)::text from cssz where mc=? and lx=0")
                                                  : QStringLiteral("select typeof(sl) from cssz where mc=? and lx=0"),
                                              {name.trimmed()});
        QCOMPARE(kind, QStringList{kvtest::OnServer() ? QStringLiteral("double precision") : QStringLiteral("real")});
        QCOMPARE(data->column(QStringLiteral("select sl from cssz where mc=? and lx=0"), {name.trimmed()}).first().toDouble(),
                 storedOrder);
        // The database numbered the new entry, and its row key carries that number.
        const QString id = data->column(QStringLiteral("select id from cssz where mc=? and lx=0"), {name.trimmed()}).first();
        // The row key carries the number the database gave the new entry.
        QCOMPARE(list(0)->topLevelItem(position)->data(0, Qt::UserRole).toString(), QStringLiteral("k") + id);
    }

    void refusedInputKeepsMode_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        const QString warning = QStringLiteral("警告！");
        // Each refusal is tried both while adding and while editing 一般. Input errors carry the
        // title "警告！" with a full-width mark; a duplicate carries "警告" without one. The duplicate
        // is found even with blanks around the name.
        for (bool editing : {false, true}) {
            const char *mode = editing ? "editing" : "adding";
            QTest::addRow("%s: empty name", mode) << editing << "" << "1" << "名称不能为空！" << warning;
            QTest::addRow("%s: blank name", mode) << editing << "   " << "1" << "名称不能为空！" << warning;
            QTest::addRow("%s: empty order", mode) << editing << "新" << "" << "顺序不能为空！" << warning;
            QTest::addRow("%s: blank order", mode) << editing << "新" << "  " << "顺序不能为空！" << warning;
            QTest::addRow("%s: letters", mode) << editing << "新" << "abc" << "顺序必须是数字！" << warning;
            QTest::addRow("%s: number then letters", mode) << editing << "新" << "2a" << "顺序必须是数字！" << warning;
            QTest::addRow("%s: thousands separator", mode) << editing << "新" << "1,000" << "顺序必须是数字！" << warning;
            QTest::addRow("%s: infinity", mode) << editing << "新" << "inf" << "顺序必须是数字！" << warning;
            QTest::addRow("%s: duplicate", mode) << editing << "非常重要" << "9" << "重要度-名称已经存在！"
                                                 << QStringLiteral("警告");
            QTest::addRow("%s: duplicate with blanks", mode) << editing << "  非常重要  " << "9" << "重要度-名称已经存在！"
                                                             << QStringLiteral("警告");
        }
    }

    void refusedInputKeepsMode()
    {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QString, message);
        QFETCH(QString, title);
        openForm();
        if (editing) {
            clickRow(0, QStringLiteral("一般"));
            button("Cmd_edit")->click();
        } else {
            button("Cmd_add")->click();
        }
        const frmCssz::Mode mode = editing ? frmCssz::Mode::Editing : frmCssz::Mode::Adding;
        expectMode(mode);
        type(name, order);
        button("Cmd_saveuser")->click();

        // After a refusal the mode and the typed text stay, so the user can correct them, and
        // nothing is stored or re-read.
        expectMessage(message, title);
        expectMode(mode);
        QCOMPARE(box("txtMc")->text(), name);
        QCOMPARE(box("txtSL")->text(), order);
        QCOMPARE(stored(0), kImportance);
        QCOMPARE(shown(0), kImportance);
    }

    // Duplicates are checked within one list only.
    void sameNameInAnotherListIsAllowed()
    {
        // "非常重要" belongs to list 0 only; list 3 takes it.
        openForm();
        selectTab(3);
        const QStringList before = stored(3);
        button("Cmd_add")->click();
        type(QStringLiteral("非常重要"), QStringLiteral("10"));
        button("Cmd_saveuser")->click();
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(stored(3), before + QStringList{QStringLiteral("非常重要=10")});
        QCOMPARE(shown(3), stored(3));
        QCOMPARE(stored(0), kImportance);
        QCOMPARE(data->column(QStringLiteral("select lx from cssz where mc='非常重要' order by lx")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("3")}));
    }

    // A second click on Cmd_add (then 取消) ends adding without saving. Edit stays disabled until a
    // row is clicked, while delete stays enabled for the row still selected.
    void cancelLeavesBrowseWithoutSaving()
    {
        openForm();
        clickRow(0, QStringLiteral("重要"));
        button("Cmd_add")->click();
        expectMode(frmCssz::Mode::Adding);
        expectEmptyBoxes();
        type(QStringLiteral("不存"), QStringLiteral("1"));
        button("Cmd_add")->click();
        expectMode(frmCssz::Mode::Browse);
        expectEmptyBoxes();
        QVERIFY(!button("Cmd_edit")->isEnabled());
        QVERIFY(button("Cmd_delete")->isEnabled());
        QCOMPARE(stored(0), kImportance);
        // Clicking a row makes it editable again.
        clickRow(0, QStringLiteral("一般"));
        QVERIFY(button("Cmd_edit")->isEnabled());
    }

    void editSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("expected");
        // Order 0.5 moves 重要 ahead of 非常重要=1; "nothing changed" saves the same values and must
        // raise no duplicate clash with the entry itself.
        QTest::newRow("name unchanged, order changed")
            << "重要" << "0.5" << QStringList{QStringLiteral("重要=0.5"), QStringLiteral("非常重要=1"), QStringLiteral("一般=3")};
        QTest::newRow("nothing changed") << "重要" << "2" << kImportance;
        QTest::newRow("renamed with blanks")
            << " 很重要 " << "2" << QStringList{QStringLiteral("非常重要=1"), QStringLiteral("很重要=2"), QStringLiteral("一般=3")};
        QTest::newRow("apostrophe and percent")
            << "50%'s" << "2" << QStringList{QStringLiteral("非常重要=1"), QStringLiteral("50%'s=2"), QStringLiteral("一般=3")};
    }

    void editSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QStringList, expected);
        openForm();
        // The number is read before editing, to show below that this same row was changed.
        const QString id = data->column(QStringLiteral("select id from cssz where mc='重要' and lx=0")).first();
        clickRow(0, QStringLiteral("重要"));
        QVERIFY(button("Cmd_edit")->isEnabled());
        button("Cmd_edit")->click();
        expectMode(frmCssz::Mode::Editing);
        type(name, order);
        button("Cmd_saveuser")->click();

        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join(QLatin1Char('|'))));
        expectMode(frmCssz::Mode::Browse);
        expectEmptyBoxes();
        QCOMPARE(stored(0), expected);
        QCOMPARE(shown(0), expected);
        // The same entry was changed, not a new one added.
        QCOMPARE(data->column(QStringLiteral("select mc from cssz where id=?"), {id}), QStringList{name.trimmed()});
    }

    void editOfAnEntryRemovedMeanwhile()
    {
        openForm();
        clickRow(0, QStringLiteral("重要"));
        button("Cmd_edit")->click();
        type(QStringLiteral("改了"), QStringLiteral("7"));
        // A second program instance deletes the entry before this one saves it.
        QVERIFY(data->run(QStringLiteral("delete from cssz where mc='重要' and lx=0")));
        button("Cmd_saveuser")->click();
        // The save is refused with 该条目已不存在。 after the failure prefix; the form stays in Editing,
        // and the select below shows nothing was inserted instead.
        expectMessage(QStringLiteral("保存失败！错误信息:") + kCrLf + QStringLiteral("该条目已不存在。"), QStringLiteral("警告！"));
        expectMode(frmCssz::Mode::Editing);
        QVERIFY(data->column(QStringLiteral("select id from cssz where mc='改了'")).isEmpty());
    }

    void revertRestoresStoredValues()
    {
        openForm();
        clickRow(0, QStringLiteral("重要"));
        button("Cmd_edit")->click();
        type(QStringLiteral("改了"), QStringLiteral("7"));
        // The second click on Cmd_edit (then 恢复) puts the stored values back in the boxes and
        // returns to Browse with the row still selected.
        button("Cmd_edit")->click();
        expectMode(frmCssz::Mode::Browse);
        QCOMPARE(box("txtMc")->text(), QStringLiteral("重要"));
        QCOMPARE(box("txtSL")->text(), QStringLiteral("2"));
        QVERIFY(button("Cmd_edit")->isEnabled());
        QVERIFY(button("Cmd_delete")->isEnabled());
        QCOMPARE(stored(0), kImportance);
        QVERIFY(messages->messages.isEmpty());
    }

    void editAfterTabChangeAsksForARow()
    {
        // The row stays selected when the user leaves the tab, but the boxes were emptied.
        openForm();
        clickRow(0, QStringLiteral("重要"));
        selectTab(1);
        selectTab(0);
        expectEmptyBoxes();
        button("Cmd_edit")->click();
        expectMode(frmCssz::Mode::Editing);
        type(QStringLiteral("新名"), QStringLiteral("1"));
        button("Cmd_saveuser")->click();
        // The save asks for a row even though one is still selected, because the tab change
        // emptied the boxes; this title ends in an ASCII "!".
        expectMessage(QStringLiteral("请选择需要修改的行!"), QStringLiteral("警告!"));
        expectMode(frmCssz::Mode::Editing);
        QCOMPARE(stored(0), kImportance);
    }

    // A selection in list 1 does not count for list 0: edit and delete do nothing and show no
    // message, and list 1 keeps its four rows.
    void noSelectedRowDoesNothing()
    {
        openForm();
        // A row selected on another tab does not count.
        selectTab(1);
        clickRow(1, QStringLiteral("友好"));
        selectTab(0);
        QVERIFY(list(0)->selectedItems().isEmpty());
        button("Cmd_edit")->click();
        expectMode(frmCssz::Mode::Browse);
        button("Cmd_delete")->click();
        expectMode(frmCssz::Mode::Browse);
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(stored(0), kImportance);
        QCOMPARE(stored(1).size(), 4);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<vl::MsgAnswer>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("yes") << vl::MsgAnswer::Yes << QStringList{QStringLiteral("非常重要=1"), QStringLiteral("一般=3")};
        QTest::newRow("no") << vl::MsgAnswer::No << kImportance;
    }

    void deleteAsksFirst()
    {
        QFETCH(vl::MsgAnswer, answer);
        QFETCH(QStringList, expected);
        openForm();
        clickRow(0, QStringLiteral("重要"));
        messages->answer(answer);
        button("Cmd_delete")->click();

        // The question names the list caption in 【】, then the entry, and asks Yes or No.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("【重要度】-重要 将被删除！") + kCrLf + QStringLiteral("是否继续?")});
        QCOMPARE(messages->last().buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages->last().icon, vl::MsgIcon::Question);
        QCOMPARE(messages->last().title, QStringLiteral("警告!"));
        QCOMPARE(stored(0), expected);
        QCOMPARE(shown(0), expected);
        expectMode(frmCssz::Mode::Browse);
        // After Yes the boxes empty and edit is disabled; after No the row and its name stay.
        if (answer == vl::MsgAnswer::Yes) {
            expectEmptyBoxes();
            QVERIFY(!button("Cmd_edit")->isEnabled());
        } else {
            QCOMPARE(box("txtMc")->text(), QStringLiteral("重要"));
        }
    }

    void enterInNameMovesToOrder()
    {
        openForm();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        button("Cmd_add")->click();
        QCOMPARE(QApplication::focusWidget(), box("txtMc"));
        // Enter in the name box moves focus to the order box and saves nothing.
        QTest::keyClicks(box("txtMc"), QStringLiteral("abc"));
        QTest::keyClick(box("txtMc"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box("txtSL"));
        QCOMPARE(box("txtMc")->text(), QStringLiteral("abc"));
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(stored(0), kImportance);
        // On a focused button Enter presses it: 取消 ends the adding, nothing is stored.
        button("Cmd_add")->setFocus();
        // Enter on the focused button presses it.
        QTest::keyClick(button("Cmd_add"), Qt::Key_Return);
        QCOMPARE(button("Cmd_add")->text(), QStringLiteral("新增"));
        QCOMPARE(stored(0), kImportance);
    }

    // Escape and 关闭 close the browsing form at once; while an entry is added or edited they ask
    // whether to save it (是), throw it away (否) or go back to it (取消).
    void leavingWhileEditingAsks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("stored");
        // answer is -1 for the browsing rows, where no question is expected. "added" puts 打了一半=2.5
        // between 2 and 3. "renamed" replaces 重要=2 in place, since 2.5 still sorts between 1 and
        // 3.
        const int yes = int(vl::MsgAnswer::Yes), no = int(vl::MsgAnswer::No), cancel = int(vl::MsgAnswer::Cancel);
        QStringList added = kImportance;
        added.insert(2, QStringLiteral("打了一半=2.5"));
        QStringList renamed = kImportance;
        renamed[1] = QStringLiteral("打了一半=2.5");
        QTest::newRow("browsing, Escape") << QString() << true << -1 << true << kImportance;
        QTest::newRow("browsing, 关闭") << QString() << false << -1 << true << kImportance;
        QTest::newRow("adding, Escape, 取消") << "Cmd_add" << true << cancel << false << kImportance;
        QTest::newRow("adding, Escape, 是") << "Cmd_add" << true << yes << true << added;
        QTest::newRow("adding, 关闭, 否") << "Cmd_add" << false << no << true << kImportance;
        QTest::newRow("editing, 关闭, 是") << "Cmd_edit" << false << yes << true << renamed;
        QTest::newRow("editing, Escape, 否") << "Cmd_edit" << true << no << true << kImportance;
        QTest::newRow("editing, 关闭, 取消") << "Cmd_edit" << false << cancel << false << kImportance;
    }

    void leavingWhileEditingAsks()
    {
        QFETCH(QString, command);
        QFETCH(bool, byEscape);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QStringList, stored);
        openForm();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        if (!command.isEmpty()) {
            clickRow(0, QStringLiteral("重要"));
            button(command.toLatin1().constData())->click();
            // Focus is set in the name box so that Escape, sent to the focus widget, reaches the
            // form from there.
            box("txtMc")->setFocus();
            box("txtMc")->setText(QStringLiteral("打了一半"));
            box("txtSL")->setText(QStringLiteral("2.5"));
            messages->answer(vl::MsgAnswer(answer));
        }
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            button("cmdClose")->click();
        QCOMPARE(form->isVisible(), !closes);
        if (command.isEmpty()) {
            QVERIFY(messages->messages.isEmpty());
        } else {
            QCOMPARE(messages->messages.first().text, QStringLiteral("正在新增或修改的内容尚未保存，是否保存？"));
            QCOMPARE(messages->messages.first().buttons, vl::MsgButtons::YesNoCancel);
            QCOMPARE(messages->messages.first().title, QStringLiteral("提示"));
        }
        // With 取消 the form stays open and keeps the typed text.
        if (!closes)
            QCOMPARE(box("txtMc")->text(), QStringLiteral("打了一半"));
        // this-> is needed because the fetched QStringList named stored hides the member function.
        QCOMPARE(this->stored(0), stored);
    }

    void closeButtonCloses()
    {
        openForm();
        button("cmdClose")->click();
        QVERIFY(!form->isVisible());
        QVERIFY(messages->messages.isEmpty());
    }

    void databaseErrorsAreReported_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("breakage");
        for (const char *action : {"add", "edit", "delete"}) {
            QTest::addRow("%s, file gone", action) << action << "missing";
            QTest::addRow("%s, table dropped", action) << action << "dropped";
        }
    }

    void databaseErrorsAreReported()
    {
        QFETCH(QString, action);
        QFETCH(QString, breakage);
        openForm();
        const QString gone = data->folders.path(QStringLiteral("prog/data/gone.dll"));
        // breakIt runs only after the form has loaded and the edit is set up, so the failure meets
        // the save or the delete alone. "missing" points DataPath at a path with no file behind
        // it.
        auto breakIt = [&]() {
            if (breakage == QLatin1String("missing"))
                kv::DataPath = gone;
            else
                QVERIFY(data->run(QStringLiteral("drop table cssz")));
        };
        QString expected;
        frmCssz::Mode mode = frmCssz::Mode::Browse;
        if (action == QLatin1String("delete")) {
            clickRow(0, QStringLiteral("重要"));
            breakIt();
            messages->answer(vl::MsgAnswer::Yes);
            button("Cmd_delete")->click();
            // A delete records the question and the failure; the question is dropped so the shared
            // checks see one message.
            QCOMPARE(messages->messages.size(), 2);
            messages->messages.removeFirst();  // the question
            expected = QStringLiteral("删除失败！错误信息:") + kCrLf;
        } else {
            if (action == QLatin1String("edit")) {
                clickRow(0, QStringLiteral("重要"));
                button("Cmd_edit")->click();
                mode = frmCssz::Mode::Editing;
            } else {
                button("Cmd_add")->click();
                mode = frmCssz::Mode::Adding;
            }
            type(QStringLiteral("新条目"), QStringLiteral("8"));
            breakIt();
            button("Cmd_saveuser")->click();
            expected = QStringLiteral("保存失败！错误信息:") + kCrLf;
        }
        QCOMPARE(messages->messages.size(), 1);
        const QString text = messages->last().text;
        // More than a few characters must follow the prefix, so a driver message is there.
        QVERIFY2(text.startsWith(expected) && text.size() > expected.size() + 3, qPrintable(text));
        if (breakage == QLatin1String("dropped"))
            QVERIFY2(text.contains(QStringLiteral("cssz")), qPrintable(text));
        else
            QCOMPARE(text, expected + vl::DbConnection(gone, kv::DbPassword).errorText());
        QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        expectMode(mode);
        QCOMPARE(shown(0), kImportance);  // nothing re-read from a broken account set
        if (mode != frmCssz::Mode::Browse)
            QCOMPARE(box("txtMc")->text(), QStringLiteral("新条目"));
        // The busy cursor is restored after a failure too.
        QVERIFY(!QApplication::overrideCursor());
    }

    void loadErrorIsReportedOnce()
    {
        // DataPath points at a path with no file before the form opens, so the first load fails.
        kv::DataPath = data->folders.path(QStringLiteral("prog/data/gone.dll"));
        openForm();
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->last().text.startsWith(QStringLiteral("读取参数失败！错误信息:") + kCrLf));
        QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        // One message is shown for the whole load, not one per list, and every list stays empty.
        for (int lx = 0; lx < 8; ++lx)
            QCOMPARE(list(lx)->topLevelItemCount(), 0);
        expectMode(frmCssz::Mode::Browse);
        // Adding is still offered; the save then reports the same failure.
        button("Cmd_add")->click();
        type(QStringLiteral("新"), QStringLiteral("1"));
        button("Cmd_saveuser")->click();
        QCOMPARE(messages->messages.size(), 2);
        QVERIFY(messages->last().text.startsWith(QStringLiteral("保存失败！错误信息:") + kCrLf));
        QVERIFY(!QFile::exists(kv::DataPath));  // opening never creates an account set
    }
};

QTEST_MAIN(TestFrmCssz)
#include "test_frmCssz.moc"
