// The main window: menus, toolbar, the navigation bar read from the account set, the accordion,
// the commands behind the entries, today's reminders at start, the guarded data commands, the
// window buttons and the exit.
#include "app/controls/ImgOneLabel.h"
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/main/MDIForm1.h"
#include "app/main/Navigation.h"
#include "app/main/NavigationBar.h"
#include "support/TestSupport.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// One row of ApowerMain, a navigation group: maincode, mainname and order1.
struct Group {
    QString code;
    QString name;
    int order;
};
// One row of apower, a navigation entry: powercode, powername, parentmenu naming its group's code,
// and order1.
struct Entry {
    QString code;
    QString name;
    QString parent;
    int order;
};

// "code=caption" of every entry of a list, in the list's order.
QStringList entriesOf(QListWidget *list)
{
    // The entry code is read from Qt::UserRole of each item and the caption from its text.
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->data(Qt::UserRole).toString() + QLatin1Char('=') + list->item(i)->text();
    return rows;
}

// The names of the windows that received a close request, in order.
class CloseOrder : public QObject
{
public:
    QStringList order;

protected:
    // Only close events are noted, and returning false lets each one go on to its window
    // unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            order << watched->objectName();
        return false;
    }
};

// Tag is "1" on the button of the open group and empty on every closed one.
QString tagOf(ImgOneLabel *button) { return button->property("Tag").toString(); }

// Every button stands directly below the control above it; an open list directly below its
// button, with the height of 2000 twips; closed lists are hidden.
void verifyStacked(NavigationBar *bar)
{
    // top is where the next control must start: the bottom of the last button, or of its list when
    // that group is open.
    int top = 0;
    for (int i = 0; i < bar->count(); ++i) {
        ImgOneLabel *button = bar->button(i);
        QListWidget *list = bar->list(i);
        QCOMPARE(button->y(), top);
        QVERIFY(button->height() > 0);
        top = button->y() + button->height();
        // 2000 twips at 15 twips per pixel give 2000 / 15 = 133 pixels in integer division; hidden
        // lists keep that height too.
        QCOMPARE(list->height(), 2000 / 15);
        if (tagOf(button) == QLatin1String("1")) {
            QVERIFY(list->isVisible());
            QCOMPARE(list->y(), top);
            top = list->y() + list->height();
        } else {
            QCOMPARE(tagOf(button), QString());
            QVERIFY(list->isHidden());
        }
    }
}

// Clicks the middle of the widget's own rectangle.
void clickButton(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Returns the first item whose Qt::UserRole code equals code, or nullptr when none does.
QListWidgetItem *itemWithCode(QListWidget *list, const QString &code)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == code)
            return list->item(i);
    }
    return nullptr;
}

// The first argument of each commandStarted emission, which names the window the command opens.
QStringList targets(const QSignalSpy &spy)
{
    QStringList list;
    for (const auto &args : spy)
        list << args.at(0).toString();
    return list;
}

// Closes the next modal dialog and remembers its name.
void closeNextModal(QString &name)
{
    // name is captured by reference, so it must outlive the modal; a QDialog is rejected so its
    // exec returns, any other modal is just closed.
    kvtest::onNextModal([&name](QWidget *modal) {
        name = modal->objectName();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
}

}  // namespace

// Each test builds its own account set in init and clears kv::DataPath in cleanup, so no test sees
// another's data or windows.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::TempFolders> m_folders;
    // Path of the account set file made in init; run and several tests open it directly.
    QString m_path;

    // Each statement opens its own connection with kv::DbPassword and closes it on return; a
    // failed statement logs the SQL with the driver's error and returns false.
    bool run(const QString &sql, std::initializer_list<QVariant> values = {})
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        const bool ok = cn.exec(sql, values).isActive();
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(cn.errorText()));
        return ok;
    }

    bool setNavigation(const QList<Group> &groups, const QList<Entry> &entries)
    {
        // Both tables are emptied first so only the given rows exist; the && chain stops running
        // statements after the first failure, so a failing second insert skips all later ones.
        bool ok = run(QStringLiteral("delete from ApowerMain")) && run(QStringLiteral("delete from apower"));
        for (const Group &g : groups)
            ok = ok && run(QStringLiteral("insert into ApowerMain(maincode,mainname,order1) values(?,?,?)"), {g.code, g.name, g.order});
        for (const Entry &e : entries)
            ok = ok
                 && run(QStringLiteral("insert into apower(powercode,powername,parentmenu,order1) values(?,?,?,?)"),
                        {e.code, e.name, e.parent, e.order});
        return ok;
    }

    // A frame built from the account set, shown (the accordion shows and hides lists).
    MDIForm1 *makeWindow()
    {
        // The window is left to cleanup, where kvtest::closeAllWindows closes it.
        auto *window = new MDIForm1;
        window->show();
        return window;
    }

    // The navigation bar carries the object name PicQx.
    static NavigationBar *barOf(MDIForm1 *window) { return window->findChild<NavigationBar *>(QStringLiteral("PicQx")); }

    // A plain child window with a caption, made the frame's active child.
    static QMdiSubWindow *addChild(MDIForm1 *window, const QString &caption)
    {
        auto *widget = new QWidget;
        widget->setWindowTitle(caption);
        // The plain widget is wrapped in a subwindow and made active, which is what the guarded
        // commands and kclose look at.
        QMdiSubWindow *sub = window->mdiArea()->addSubWindow(widget);
        sub->show();
        window->mdiArea()->setActiveSubWindow(sub);
        return sub;
    }

    void writeShowAtStart(const QString &value)
    {
        // Writes key IfDisplayWhenRun of section VUSOFT into the file kv::ShowAtStartIniPath
        // names; a failing QVERIFY here only leaves this helper.
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun"), value));
    }

private Q_SLOTS:
    // This name becomes the title of database error messages, checked as vorlandCustom below.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void init()
    {
        // Every test gets new temporary folders and a freshly created delivered account set, and
        // kv::DataPath points the program at it.
        m_folders = std::make_unique<kvtest::TempFolders>();
        m_path = kv::DeliveredAccountSet();
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(m_path, kv::AccountSetContent::Delivered, err), qPrintable(err));
        kv::DataPath = m_path;
    }

    void cleanup()
    {
        // After closing all windows no top-level window and no override cursor may remain;
        // DataPath is cleared before the folders go away.
        kvtest::closeAllWindows();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        kv::DataPath.clear();
        m_folders.reset();
        kvtest::checkTestEnd();
    }

    void menusInOrder()
    {
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Kelvanto"));
        QStringList top;
        for (QAction *a : window->menuBar()->actions())
            top << a->objectName() + QLatin1Char('=') + a->text();
        // Top-level items compare as objectName=text, with & marking each menu's Alt key.
        QCOMPARE(top, (QStringList{"mFile=文件(&F)", "txgl=提醒管理(&R)", "McustomInfor=客户管理(&C)", "mDataFile=数据维护(&D)",
                                   "about=关于(&A)"}));
        // 关于 runs straight from the menu bar and has no submenu.
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("about"))->menu());

        const QList<QPair<QString, QStringList>> menus = {
            {"mFile", {"mPwd=修改密码(&P)", "mExit=退出(&X)"}},
            {"txgl", {"mtxsz=提醒设置(&S)", "Mjstx=今日提醒(&T)"}},
            {"McustomInfor", {"CyzlSet=参数设置(&P)", "CustomeManagement=客户资料管理(&C)"}},
            {"mDataFile", {"clearData=数据清空(&E)", "backupData=备份数据(&B)", "restoreData=恢复数据(&R)",
                           "copyAccountSet=复制帐套(&C)", "setDefaultPath=设置数据文件默认路径(&D)", "rebuildSearchIndex=重建查询索引(&I)"}},
        };
        for (const auto &[name, expected] : menus) {
            QMenu *menu = window->findChild<QMenu *>(name);
            QVERIFY2(menu, qPrintable(name));
            QStringList items;
            for (QAction *a : menu->actions())
                items << a->objectName() + QLatin1Char('=') + a->text();
            QCOMPARE(items, expected);
        }
        // Building the window from the delivered account set shows no message.
        QVERIFY(messages.messages.isEmpty());
    }

    // The keyboard reaches every command: Alt alone puts the highlight on the menu bar; Alt and a
    // menu's key open it, the key of a command runs it; Ctrl+Q is 退出.
    void menuKeys_data()
    {
        QTest::addColumn<QKeySequence>("menuKey");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<Qt::Key>("commandKey");
        QTest::addColumn<QString>("target");
        // Each row gives a menu's Alt key, the menu's object name, the command's key inside the
        // open menu, and the target that is both the commandStarted argument and the modal's
        // object name.
        QTest::newRow("Alt+C, C") << QKeySequence(Qt::ALT | Qt::Key_C) << "McustomInfor" << Qt::Key_C << "FrmCustom";
        QTest::newRow("Alt+C, P") << QKeySequence(Qt::ALT | Qt::Key_C) << "McustomInfor" << Qt::Key_P << "frmCssz";
        QTest::newRow("Alt+R, T") << QKeySequence(Qt::ALT | Qt::Key_R) << "txgl" << Qt::Key_T << "TX_todayFRM";
        QTest::newRow("Alt+D, B") << QKeySequence(Qt::ALT | Qt::Key_D) << "mDataFile" << Qt::Key_B << "DataBackup";
        QTest::newRow("Alt+D, C") << QKeySequence(Qt::ALT | Qt::Key_D) << "mDataFile" << Qt::Key_C << "AccountSetCopy";
        QTest::newRow("Alt+F, P") << QKeySequence(Qt::ALT | Qt::Key_F) << "mFile" << Qt::Key_P << "passxg";
    }

    void menuKeys()
    {
        QFETCH(QKeySequence, menuKey);
        QFETCH(QString, menu);
        QFETCH(Qt::Key, commandKey);
        QFETCH(QString, target);
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        // Shortcuts and Alt keys reach only the active window.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QSignalSpy started(window, &MDIForm1::commandStarted);
        QTest::keySequence(window, menuKey);
        auto *opened = window->findChild<QMenu *>(menu);
        // The menu opens through the event loop, so the check retries.
        QTRY_VERIFY(opened->isVisible());
        QString modal;
        // The handler is armed before the key, because the modal it closes would otherwise block
        // the key click.
        closeNextModal(modal);
        QTest::keyClick(opened, commandKey);
        QTRY_COMPARE(targets(started), QStringList{target});
        QTRY_COMPARE(modal, target);
        QVERIFY(messages.messages.isEmpty());
    }

    void altHighlightsTheMenuBarAndCtrlQExits()
    {
        kvtest::MessageRecorder messages;
        // 否 answers the exit question that Ctrl+Q raises later in this test.
        messages.answer(vl::MsgAnswer::No);
        MDIForm1 *window = makeWindow();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Pressing and releasing Alt with no other key highlights the first menu, 文件.
        QTest::keyPress(window, Qt::Key_Alt);
        QTest::keyRelease(window, Qt::Key_Alt);
        QTRY_VERIFY(window->menuBar()->activeAction());
        QCOMPARE(window->menuBar()->activeAction()->objectName(), QStringLiteral("mFile"));
        // Escape leaves the menu bar so Ctrl+Q goes to the window.
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("确定退出吗？")});
        QVERIFY(window->isVisible());  // 否
    }

    void toolbarButtons()
    {
        MDIForm1 *window = makeWindow();
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QVERIFY(toolbar);
        QStringList buttons;
        for (QAction *a : toolbar->actions()) {
            buttons << a->objectName() + QLatin1Char('=') + a->text();
            // Every toolbar action has an icon, a visible button, and an accessible name equal to
            // its text.
            QVERIFY(!a->icon().isNull());
            QWidget *button = toolbar->widgetForAction(a);
            QVERIFY(button && button->isVisible());
            QCOMPARE(button->accessibleName(), a->text());
        }
        QCOMPARE(buttons, (QStringList{"toolTxsz=提醒设置", "toolKhgl=客户管理", "kclose=关闭当前窗体", "toolExit=退出"}));
        // The button for the buttons a narrow window cannot show (a check box to screen readers).
        auto *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more);
        QCOMPARE(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name), QStringLiteral("更多工具按钮"));
    }

    void navigationFromDeliveredAccountSet()
    {
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        QVERIFY(bar);
        // The delivered account set holds two groups, B and C.
        QCOMPARE(bar->count(), 2);
        auto *b0 = window->findChild<ImgOneLabel *>(QStringLiteral("cmdQx_0"));
        auto *b1 = window->findChild<ImgOneLabel *>(QStringLiteral("cmdQx_1"));
        QVERIFY(b0 && b1);
        QVERIFY(!window->findChild<ImgOneLabel *>(QStringLiteral("cmdQx_2")));
        QCOMPARE(b0->MyLabeLcaption(), QStringLiteral("提醒管理"));
        // The Tag of a group button is its group code.
        QCOMPARE(b0->MyLabeLTag(), QStringLiteral("B"));
        QCOMPARE(b1->MyLabeLcaption(), QStringLiteral("客户管理"));
        QCOMPARE(b1->MyLabeLTag(), QStringLiteral("C"));
        QCOMPARE(b0->accessibleName(), QStringLiteral("提醒管理"));
        QCOMPARE(b1->accessibleName(), QStringLiteral("客户管理"));
        auto *l0 = window->findChild<QListWidget *>(QStringLiteral("lvwMenu_0"));
        auto *l1 = window->findChild<QListWidget *>(QStringLiteral("lvwMenu_1"));
        QCOMPARE(entriesOf(l0), (QStringList{"B01txgl=提醒设置", "B02jrtx=今日提醒"}));
        QCOMPARE(entriesOf(l1), (QStringList{"C01khgl=客户资料管理", "CyzlSet=参数设置"}));
        QVERIFY(!l0->item(0)->icon().isNull());
        // -1 means no group is open when the window starts.
        QCOMPARE(bar->openGroup(), -1);
        verifyStacked(bar);
        QVERIFY(messages.messages.isEmpty());
    }

    // Groups and entries follow order1, captions and codes are trimmed, and a group code with an
    // apostrophe finds its entries.
    void navigationOrderTrimAndApostrophe()
    {
        // Groups must come in order1 order O'K (1), 100% (5), Z (9) with blanks trimmed from codes
        // and captions; x1's parent 100 is not 100%, so it must appear in no list.
        QVERIFY(setNavigation({{" Z ", " 最后 ", 9}, {"O'K", "  引号组", 1}, {"100%", "百分组", 5}},
                              {{"e2", "第二", "O'K", 2}, {"e1", "第一", "O'K", 1}, {"e3", "第三", "O'K", 3},
                               {"p1", "百分", "100%", 1}, {"x1", "不属于", "100", 1}, {"z1", "末", "Z", 1}}));
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        QCOMPARE(bar->count(), 3);
        QStringList buttons;
        for (int i = 0; i < bar->count(); ++i)
            buttons << bar->button(i)->objectName() + QLatin1Char(':') + bar->button(i)->MyLabeLTag() + QLatin1Char('=')
                           + bar->button(i)->MyLabeLcaption();
        QCOMPARE(buttons, (QStringList{"cmdQx_0:O'K=引号组", "cmdQx_1:100%=百分组", "cmdQx_2:Z=最后"}));
        QCOMPARE(entriesOf(bar->list(0)), (QStringList{"e1=第一", "e2=第二", "e3=第三"}));
        QCOMPARE(entriesOf(bar->list(1)), QStringList{"p1=百分"});
        QCOMPARE(entriesOf(bar->list(2)), QStringList{"z1=末"});
        QCOMPARE(bar->list(2)->objectName(), QStringLiteral("lvwMenu_2"));
        verifyStacked(bar);
    }

    void noGroupsLeavesDesignElement()
    {
        // With ApowerMain empty, the one entry has no group to go under.
        QVERIFY(setNavigation({}, {{"B01txgl", "提醒设置", "B", 1}}));
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        QCOMPARE(bar->count(), 1);
        QCOMPARE(bar->button(0)->objectName(), QStringLiteral("cmdQx_0"));
        // The bar keeps a single button with kDesignCaption, no Tag and an empty list.
        QCOMPARE(bar->button(0)->MyLabeLcaption(), NavigationBar::kDesignCaption);
        QCOMPARE(bar->button(0)->MyLabeLTag(), QString());
        QCOMPARE(bar->list(0)->count(), 0);
        QVERIFY(!window->findChild<ImgOneLabel *>(QStringLiteral("cmdQx_1")));
        QVERIFY(messages.messages.isEmpty());
        // The lone group still opens and closes.
        clickButton(bar->button(0));
        QCOMPARE(tagOf(bar->button(0)), QStringLiteral("1"));
        verifyStacked(bar);
    }

    void databaseErrorLeavesDesignElement_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("no table ApowerMain") << "drop table ApowerMain";
        QTest::newRow("no table apower") << "drop table apower";
        // The empty row points DataPath at a file that does not exist instead of breaking a table.
        QTest::newRow("account set missing") << "";
    }

    void databaseErrorLeavesDesignElement()
    {
        QFETCH(QString, breakage);
        if (breakage.isEmpty())
            kv::DataPath = m_folders->path(QStringLiteral("gone.dll"));
        else
            QVERIFY(run(breakage));
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        // Each breakage gives exactly one message, and the window still comes up.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(messages.last().buttons, vl::MsgButtons::Ok);
        QCOMPARE(messages.last().title, QStringLiteral("vorlandCustom"));
        QVERIFY(!messages.last().text.trimmed().isEmpty());
        if (!breakage.isEmpty())  // the driver names what is missing
            QVERIFY2(messages.last().text.contains(breakage.section(QLatin1Char(' '), 2), Qt::CaseInsensitive),
                     qPrintable(messages.last().text));
        NavigationBar *bar = barOf(window);
        QCOMPARE(bar->count(), 1);
        QCOMPARE(bar->button(0)->MyLabeLcaption(), NavigationBar::kDesignCaption);
        QCOMPARE(bar->list(0)->count(), 0);
        QVERIFY(window->isVisible());
        // Opening a missing account set does not create it.
        QVERIFY(!QFile::exists(m_folders->path(QStringLiteral("gone.dll"))));
    }

    void accordion()
    {
        // Three groups with one entry each, so every list has something in it.
        QVERIFY(setNavigation({{"A", "甲", 1}, {"B", "乙", 2}, {"C", "丙", 3}},
                              {{"a1", "一", "A", 1}, {"b1", "二", "B", 1}, {"c1", "三", "C", 1}}));
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        QCOMPARE(bar->count(), 3);
        verifyStacked(bar);

        // Open the last group: the buttons above stay stacked, its list opens below it.
        clickButton(bar->button(2));
        QCOMPARE(tagOf(bar->button(2)), QStringLiteral("1"));
        QCOMPARE(bar->openGroup(), 2);
        // The open list starts right at the bottom of its button.
        QCOMPARE(bar->list(2)->y(), bar->button(2)->y() + bar->button(2)->height());
        verifyStacked(bar);

        // Opening the first closes the last; the buttons below move under the open list.
        clickButton(bar->button(0));
        QCOMPARE(tagOf(bar->button(0)), QStringLiteral("1"));
        QCOMPARE(tagOf(bar->button(2)), QString());
        QVERIFY(bar->list(2)->isHidden());
        // The second button moves down under the first group's open list.
        QCOMPARE(bar->button(1)->y(), bar->list(0)->y() + bar->list(0)->height());
        verifyStacked(bar);

        // A middle group: the one above closes, the one below follows the open list.
        clickButton(bar->button(1));
        QCOMPARE(bar->openGroup(), 1);
        QCOMPARE(tagOf(bar->button(0)), QString());
        QCOMPARE(bar->button(1)->y(), bar->button(0)->y() + bar->button(0)->height());
        QCOMPARE(bar->button(2)->y(), bar->list(1)->y() + bar->list(1)->height());
        verifyStacked(bar);

        // Clicking the open group closes it: everything closed, buttons one below the other.
        clickButton(bar->button(1));
        QCOMPARE(bar->openGroup(), -1);
        for (int i = 0; i < bar->count(); ++i)
            QCOMPARE(tagOf(bar->button(i)), QString());
        // With all closed and buttons of equal height, the third sits two button heights from the
        // top.
        QCOMPARE(bar->button(2)->y(), 2 * bar->button(0)->height());
        verifyStacked(bar);

        // The keyboard opens a group too.
        bar->button(0)->setFocus();
        // Space on the focused group button opens its group, as a click does.
        QTest::keyClick(bar->button(0), Qt::Key_Space);
        QCOMPARE(bar->openGroup(), 0);
        verifyStacked(bar);
    }

    void entryDoubleClick_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("modal");
        // Reminder settings opens without a modal, so its row arms no handler; an empty target
        // means no command starts at all.
        QTest::newRow("reminder settings") << "B01txgl" << "txnrset" << "";
        QTest::newRow("today's reminders") << "B02jrtx" << "TX_todayFRM" << "TX_todayFRM";
        QTest::newRow("customers") << "C01khgl" << "FrmCustom" << "FrmCustom";
        QTest::newRow("lookup lists") << "CyzlSet" << "frmCssz" << "frmCssz";
        QTest::newRow("other code") << "X01qt" << "" << "";
        // A code differing only in letter case from CyzlSet starts nothing, so codes are matched
        // case-sensitively.
        QTest::newRow("code in another letter case") << "cyzlset" << "" << "";
    }

    void entryDoubleClick()
    {
        QFETCH(QString, code);
        QFETCH(QString, target);
        QFETCH(QString, modal);
        // The extra entry goes into group C with order1 9, and C is the second button of the
        // delivered account set.
        QVERIFY(run(QStringLiteral("insert into apower(powercode,powername,parentmenu,order1) values(?,?,'C',9)"),
                    {code, QStringLiteral("试验")}));
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        // Opening the group makes its list visible, so the item has a place on screen to click.
        clickButton(bar->button(1));
        QListWidget *list = bar->list(1);
        QListWidgetItem *item = itemWithCode(list, code);
        QVERIFY(item);
        const QPoint at = list->visualItemRect(item).center();
        QSignalSpy started(window, &MDIForm1::commandStarted);

        // A single click only selects.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(item->isSelected());
        QCOMPARE(started.size(), 0);

        QString opened;
        if (!modal.isEmpty())
            closeNextModal(opened);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // The double click starts the entry's command, and the armed handler closes its modal if
        // it has one.
        QCOMPARE(targets(started), target.isEmpty() ? QStringList() : QStringList{target});
        QCOMPARE(opened, modal);
        QVERIFY(messages.messages.isEmpty());
    }

    void entryByKeyboardAndEmptySpace()
    {
        MDIForm1 *window = makeWindow();
        NavigationBar *bar = barOf(window);
        clickButton(bar->button(0));
        QListWidget *list = bar->list(0);
        QSignalSpy started(window, &MDIForm1::commandStarted);
        // Double-clicking below the entries acts on nothing, even with an entry selected.
        list->setCurrentRow(1);
        // A point three pixels above the bottom of the viewport, below where the group's two
        // delivered entries reach; itemAt confirms it is empty.
        const QPoint empty(5, list->viewport()->height() - 3);
        QVERIFY(!list->itemAt(empty));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(started.size(), 0);
        // Enter acts on the selected entry.
        list->setCurrentRow(0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        // Row 0 is B01txgl, whose command opens txnrset.
        QCOMPARE(targets(started), QStringList{"txnrset"});
    }

    void showTodayAtStart_data()
    {
        QTest::addColumn<bool>("writeFile");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("show");
        // A missing file or empty value shows the reminders; otherwise the trimmed value must read
        // as the number 1, so "1.0" and " 1 " count while 2, -1, abc and 1abc do not.
        QTest::newRow("missing file") << false << "" << true;
        QTest::newRow("empty value") << true << "" << true;
        QTest::newRow("0") << true << "0" << false;
        QTest::newRow("1") << true << "1" << true;
        QTest::newRow("1.0") << true << "1.0" << true;
        QTest::newRow("blanks around 1") << true << " 1 " << true;
        QTest::newRow("2") << true << "2" << false;
        QTest::newRow("abc") << true << "abc" << false;
        QTest::newRow("1abc") << true << "1abc" << false;
        QTest::newRow("-1") << true << "-1" << false;
    }

    void showTodayAtStart()
    {
        QFETCH(bool, writeFile);
        QFETCH(QString, value);
        QFETCH(bool, show);
        if (writeFile)
            writeShowAtStart(value);
        // The file exists only when this row wrote it, so no row sees an earlier row's value.
        QCOMPARE(QFile::exists(kv::ShowAtStartIniPath()), writeFile);
        QCOMPARE(kv::ShowTodayAtStart(), show);
    }

    void showTodayAtStartOtherKeyOrSection()
    {
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("OTHER"), QStringLiteral("IfDisplayWhenRun"), "0"));
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("VUSOFT"), QStringLiteral("Something"), "0"));
        QVERIFY(kv::ShowTodayAtStart());  // the key of [VUSOFT] is missing
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), QStringLiteral("vusoft"), QStringLiteral("IFDISPLAYWHENRUN"), "0"));
        QVERIFY(!kv::ShowTodayAtStart());  // names compare without regard to case
    }

    void loadOpensTodayAtStart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("switched off") << "0" << QStringList();
        QTest::newRow("switched on") << "1" << QStringList{"TX_todayFRM"};
    }

    void loadOpensTodayAtStart()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        writeShowAtStart(value);
        QString opened;
        if (!expected.isEmpty())
            closeNextModal(opened);
        // showMain creates and shows the main window and makes it MDIForm1::instance.
        MDIForm1 *window = MDIForm1::showMain();
        QCOMPARE(MDIForm1::instance(), window);
        QVERIFY(window->isVisible());
        // The spy is attached after showMain returns, so it catches only commands the window
        // starts later from its event loop.
        QSignalSpy started(window, &MDIForm1::commandStarted);
        bool settled = false;  // a timer started after the window's own runs after it
        QTimer::singleShot(0, window, [&settled] { settled = true; });
        QTRY_VERIFY(settled);
        QCOMPARE(targets(started), expected);
        // value(0) is empty when nothing is expected, the same as opened when no modal came.
        QCOMPARE(opened, expected.value(0));
    }

    // A backup the program was started with (double-clicked in a file manager): the restore
    // dialog opens with it once the main window is up, after today's reminders, and asks the
    // usual question before anything is replaced; 否 leaves the account set as it is.
    void fileGivenAtStartOpensTheRestoreDialog()
    {
        // The backup is copied before the customer row is inserted, so it holds no CustomLb rows
        // while the account set holds one.
        const QString backup = m_folders->path(QStringLiteral("帐本2026年12月13日备份"));
        QVERIFY(QFile::copy(m_path, backup));
        QVERIFY(run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(1,0,'01','批发')")));
        writeShowAtStart(QStringLiteral("1"));
        kvtest::MessageRecorder messages;
        // 否 declines the overwrite question that Cmd_sure raises.
        messages.answer(vl::MsgAnswer::No);
        QString shownPath;
        // Records the dialog's object name with the path shown in Txt_path, then confirms and
        // leaves through Cmd_exit.
        const auto restoreDialog = [&](QWidget *dialog) {
            shownPath = dialog->objectName() + QLatin1Char(':') + dialog->findChild<QLineEdit *>(QStringLiteral("Txt_path"))->text();
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_exit"))->click();
        };
        // The restore handler is armed only inside the reminders handler, so the test fails unless
        // the reminders come first and the restore dialog after them.
        kvtest::onNextModal([&](QWidget *today) {
            QCOMPARE(today->objectName(), QStringLiteral("TX_todayFRM"));
            kvtest::onNextModal(restoreDialog);
            qobject_cast<QDialog *>(today)->reject();
        });
        // The file is offered before showMain, which opens the restore dialog once the window is
        // up.
        MDIForm1::offerRestoreAtStart(backup);
        MDIForm1 *window = MDIForm1::showMain();
        QSignalSpy started(window, &MDIForm1::commandStarted);
        QTRY_COMPARE(shownPath, QStringLiteral("DataRestore:") + backup);
        QCOMPARE(targets(started), (QStringList{"TX_todayFRM", "DataRestore"}));
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().first().endsWith(QStringLiteral("是否覆盖目标数据库？")));
        {
            vl::DbConnection cn(m_path, kv::DbPassword);
            // The declined overwrite leaves the one inserted row in place.
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomLb")).toInt(), 1);
        }

        // Offered once: the next main window opens no restore.
        QVERIFY(window->close());
        QTRY_VERIFY(!MDIForm1::instance());
        writeShowAtStart(QStringLiteral("0"));
        MDIForm1 *again = MDIForm1::showMain();
        QSignalSpy startedAgain(again, &MDIForm1::commandStarted);
        bool settled = false;
        QTimer::singleShot(0, again, [&settled] { settled = true; });
        QTRY_VERIFY(settled);
        QCOMPARE(targets(startedAgain), QStringList());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("modal");
        QTest::addColumn<QStringList>("texts");
        // Each action's target and, where the command opens a modal, its object name; txnrset
        // opens without one.
        QTest::newRow("mPwd") << "mPwd" << "passxg" << "passxg" << QStringList();
        QTest::newRow("about") << "about" << "frmabout" << "frmabout" << QStringList();
        QTest::newRow("CyzlSet") << "CyzlSet" << "frmCssz" << "frmCssz" << QStringList();
        QTest::newRow("mtxsz") << "mtxsz" << "txnrset" << "" << QStringList();
        QTest::newRow("Mjstx") << "Mjstx" << "TX_todayFRM" << "TX_todayFRM" << QStringList();
        QTest::newRow("CustomeManagement") << "CustomeManagement" << "FrmCustom" << "FrmCustom" << QStringList();
        QTest::newRow("toolTxsz") << "toolTxsz" << "txnrset" << "" << QStringList();
        QTest::newRow("toolKhgl") << "toolKhgl" << "FrmCustom" << "FrmCustom" << QStringList();
        QTest::newRow("setDefaultPath, no child") << "setDefaultPath" << "ZT_select" << "ZT_select" << QStringList();
        QTest::newRow("backupData, no child") << "backupData" << "DataBackup" << "DataBackup" << QStringList();
        QTest::newRow("restoreData, no child") << "restoreData" << "DataRestore" << "DataRestore" << QStringList();
        QTest::newRow("copyAccountSet, no child") << "copyAccountSet" << "AccountSetCopy" << "AccountSetCopy" << QStringList();
        // With no child open, clearing asks its confirmation first, and the declined answer stops
        // it before any window opens.
        QTest::newRow("clearData, no child") << "clearData" << "ClearBusinessData" << ""
                                             << QStringList{QStringLiteral("客户信息及相关业务信息将被删除!\r\n\r\n是否继续?")};
    }

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(QString, modal);
        QFETCH(QStringList, texts);
        kvtest::MessageRecorder messages;
        messages.answer(vl::MsgAnswer::No);  // a confirmation the command asks is declined
        MDIForm1 *window = makeWindow();
        QSignalSpy started(window, &MDIForm1::commandStarted);
        QString opened;
        if (!modal.isEmpty())
            closeNextModal(opened);
        window->findChild<QAction *>(action)->trigger();
        QCOMPARE(targets(started), QStringList{target});
        QCOMPARE(opened, modal);
        QCOMPARE(messages.texts(), texts);
        QVERIFY(window->isVisible());
        // Rejected dialogs and declined questions leave no default ini file behind.
        QVERIFY(!QFile::exists(kv::DefaultIniPath()));
    }

    // Clearing runs to its end from the menu: the data goes and the program closes.
    void clearDataEndsProgram()
    {
        // One customer row, so the clearing has something to delete.
        QVERIFY(run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(1,0,'01','批发')")));
        kvtest::MessageRecorder messages;
        QPointer<MDIForm1> window = makeWindow();
        window->findChild<QAction *>(QStringLiteral("clearData"))->trigger();
        // The recorder's default answer lets the clearing go on past its question, and its second
        // and last message is ok.
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().last(), QStringLiteral("ok"));
        // The QPointer becomes null once the main window is deleted.
        QTRY_VERIFY(!window);
        vl::DbConnection cn(m_path, kv::DbPassword);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomLb")).toInt(), 0);
    }

    // A restore from the menu ends the program on the restored data.
    void restoreDataEndsProgram()
    {
        const QString backup = m_folders->path(QStringLiteral("backup.dll"));
        // Copied before the insert, so restoring this backup takes the row away again.
        QVERIFY(QFile::copy(m_path, backup));
        QVERIFY(run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(1,0,'01','批发')")));
        kvtest::MessageRecorder messages;  // answers Yes to the overwrite question
        QPointer<MDIForm1> window = makeWindow();
        // The dialog gets the backup's path and is confirmed; the overwrite question then gets the
        // recorder's Yes.
        kvtest::onNextModal([&backup](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(backup);
            dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
        });
        window->findChild<QAction *>(QStringLiteral("restoreData"))->trigger();
        QCOMPARE(messages.texts().last(), QStringLiteral("恭喜！恢复成功！"));
        QTRY_VERIFY(!window);
        vl::DbConnection cn(m_path, kv::DbPassword);
        QCOMPARE(cn.scalar(QStringLiteral("select count(*) from CustomLb")).toInt(), 0);
    }

    void guardedCommandsRefuseBesideAChild_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        // The message quotes the caption of the active child, apostrophe included.
        const QString start = QStringLiteral("您正在进行【提醒设置 O'K】");
        const int exclamation = int(vl::MsgIcon::Exclamation);
        QTest::newRow("backupData") << "backupData" << start + "相关操作！不可以备份" << exclamation << "警告!";
        QTest::newRow("restoreData") << "restoreData" << start + "相关操作！不可以恢复！" << exclamation << "警告!";
        // Setting the default path refuses with the same words as the restore.
        QTest::newRow("setDefaultPath") << "setDefaultPath" << start + "相关操作！不可以恢复！" << exclamation << "警告!";
        QTest::newRow("copyAccountSet") << "copyAccountSet" << start + "相关操作！不可以复制帐套！" << exclamation << "警告!";
        // Clearing refuses with other words, an Information icon and a full-width exclamation mark
        // in its title.
        QTest::newRow("clearData") << "clearData" << start + "操作！不能退出！" << int(vl::MsgIcon::Information) << "警告！";
    }

    void guardedCommandsRefuseBesideAChild()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, title);
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        addChild(window, QStringLiteral("其它"));
        // The second child ends up active, so its caption and not 其它 is named in the refusal.
        QMdiSubWindow *child = addChild(window, QStringLiteral("提醒设置 O'K"));
        QCOMPARE(window->mdiArea()->currentSubWindow(), child);
        QSignalSpy started(window, &MDIForm1::commandStarted);
        window->findChild<QAction *>(action)->trigger();
        // Exactly one refusal and no command started.
        QCOMPARE(messages.texts(), QStringList{text});
        QCOMPARE(int(messages.last().icon), icon);
        QCOMPARE(messages.last().buttons, vl::MsgButtons::Ok);
        QCOMPARE(messages.last().title, title);
        QCOMPARE(started.size(), 0);
        // The refusal leaves no dialog open behind it.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(child->isVisible());
        QVERIFY(window->isVisible());
    }

    void guardLiftsWhenChildCloses()
    {
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        QMdiSubWindow *child = addChild(window, QStringLiteral("客户资料"));
        QSignalSpy started(window, &MDIForm1::commandStarted);
        window->findChild<QAction *>(QStringLiteral("backupData"))->trigger();
        // One refusal while the child is open.
        QCOMPARE(messages.messages.size(), 1);
        child->close();
        QString opened;
        closeNextModal(opened);
        // Once the child is gone the same command opens DataBackup with no further message.
        window->findChild<QAction *>(QStringLiteral("backupData"))->trigger();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(targets(started), QStringList{"DataBackup"});
        QCOMPARE(opened, QStringLiteral("DataBackup"));
    }

    void kcloseClosesActiveChild()
    {
        kvtest::MessageRecorder messages;
        MDIForm1 *window = makeWindow();
        QPointer<QMdiSubWindow> first = addChild(window, QStringLiteral("一"));
        QPointer<QMdiSubWindow> second = addChild(window, QStringLiteral("二"));
        // The older child is made active, so kclose must close the active one, not the newest.
        window->mdiArea()->setActiveSubWindow(first);
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QWidget *kclose = toolbar->widgetForAction(window->findChild<QAction *>(QStringLiteral("kclose")));
        clickButton(kclose);
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());
        window->mdiArea()->setActiveSubWindow(second);
        clickButton(kclose);
        QTRY_VERIFY(!second);
        // Nothing left: the button does nothing.
        clickButton(kclose);
        QVERIFY(window->isVisible());
        QVERIFY(messages.messages.isEmpty());
    }

    void windowButtonsFollowChildren()
    {
        MDIForm1 *window = makeWindow();
        // Collects the captions of FrmCmd_0, FrmCmd_1 and so on, stopping at the first number with
        // no button, so the names must run without gaps.
        auto buttons = [window] {
            QStringList list;
            for (int k = 0;; ++k) {
                auto *b = window->findChild<ImgOneLabel *>(QStringLiteral("FrmCmd_%1").arg(k));
                if (!b)
                    break;
                list << b->MyLabeLcaption();
            }
            return list;
        };
        QCOMPARE(buttons(), QStringList());
        QMdiSubWindow *a = addChild(window, QStringLiteral("甲"));
        QMdiSubWindow *b = addChild(window, QStringLiteral("乙"));
        // Two children with caption 甲 still get two buttons.
        QMdiSubWindow *c = addChild(window, QStringLiteral("甲"));  // same caption as the first
        // The buttons follow the children through the event loop, so the checks retry.
        QTRY_COMPARE(buttons(), (QStringList{"甲", "乙", "甲"}));
        auto *frmCmd0 = window->findChild<ImgOneLabel *>(QStringLiteral("FrmCmd_0"));
        QCOMPARE(frmCmd0->accessibleName(), QStringLiteral("甲"));

        // A click activates the first child with the button's caption.
        window->mdiArea()->setActiveSubWindow(b);
        // FrmCmd_2 shows 甲, and its click activates a, the first child with that caption, not c.
        clickButton(window->findChild<ImgOneLabel *>(QStringLiteral("FrmCmd_2")));
        QCOMPARE(window->mdiArea()->currentSubWindow(), a);
        clickButton(window->findChild<ImgOneLabel *>(QStringLiteral("FrmCmd_1")));
        QCOMPARE(window->mdiArea()->currentSubWindow(), b);

        // Renamed and closed children.
        b->widget()->setWindowTitle(QStringLiteral("丙"));
        QTRY_COMPARE(buttons(), (QStringList{"甲", "丙", "甲"}));
        a->close();
        QTRY_COMPARE(buttons(), (QStringList{"丙", "甲"}));
        // After a closes, FrmCmd_1 is the remaining 甲 and activates c.
        clickButton(window->findChild<ImgOneLabel *>(QStringLiteral("FrmCmd_1")));
        QCOMPARE(window->mdiArea()->currentSubWindow(), c);
        c->close();
        b->close();
        QTRY_COMPARE(buttons(), QStringList());
    }

    void exitCommand_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::newRow("menu, yes") << "mExit" << true;
        QTest::newRow("menu, no") << "mExit" << false;
        QTest::newRow("toolbar, yes") << "toolExit" << true;
        QTest::newRow("toolbar, no") << "toolExit" << false;
    }

    void exitCommand()
    {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        kvtest::MessageRecorder messages;
        messages.answer(yes ? vl::MsgAnswer::Yes : vl::MsgAnswer::No);
        QPointer<MDIForm1> window = makeWindow();
        QPointer<QMdiSubWindow> child = addChild(window, QStringLiteral("子窗体"));
        child->setObjectName(QStringLiteral("child"));
        // A top-level widget outside the frame, deleted on close so its QPointer clears.
        QPointer<QWidget> other = new QWidget;  // another window of the program
        other->setObjectName(QStringLiteral("other"));
        other->setAttribute(Qt::WA_DeleteOnClose);
        other->show();
        CloseOrder closed;
        for (QObject *w : {static_cast<QObject *>(window.data()), static_cast<QObject *>(child.data()),
                           static_cast<QObject *>(other.data())})
            w->installEventFilter(&closed);

        // The menu and the toolbar command ask the same question with YesNo, a Question icon and
        // the title 警告！.
        window->findChild<QAction *>(action)->trigger();
        QCOMPARE(messages.texts(), QStringList{"确定退出吗？"});
        QCOMPARE(messages.last().buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages.last().icon, vl::MsgIcon::Question);
        QCOMPARE(messages.last().title, QStringLiteral("警告！"));
        if (yes) {
            // A yes closes the child first, then the other window, and the main window last.
            QCOMPARE(closed.order, (QStringList{"child", "other", "MDIForm1"}));
            QTRY_VERIFY(!window);
            QTRY_VERIFY(!other);
            QVERIFY(kvtest::visibleTopLevels().isEmpty());
        } else {
            // A no closes nothing.
            QCOMPARE(closed.order, QStringList());
            QVERIFY(window->isVisible());
            QVERIFY(child->isVisible());
            QVERIFY(other->isVisible());
        }
    }

    void closeBoxDoesNotAsk()
    {
        kvtest::MessageRecorder messages;
        QPointer<MDIForm1> window = makeWindow();
        QPointer<QMdiSubWindow> child = addChild(window, QStringLiteral("子窗体"));
        // Closing through close(), as the close box does, asks no question and takes the children
        // with it.
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
        QTRY_VERIFY(!child);
        QVERIFY(messages.messages.isEmpty());
        // The closed window is no longer MDIForm1::instance.
        QVERIFY(!MDIForm1::instance());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
