/*
 * Main frame: builds the menus, the toolbar, the navigation bar and the bar of window buttons
 * around a QMdiArea, and sends each command to the form that serves it. A function-local static
 * pointer records the live frame for instance(), and a second one holds a backup path given at
 * start-up until showMain's deferred step opens the restore dialog with it. Most data-maintenance
 * commands check activeChild first and refuse while a child window is visible. The other commands
 * emit commandStarted and run their dialog modally, except the reminder settings, which open as a
 * single MDI child whose size a ChildSizeKeeper remembers.
 */
#include "app/main/MDIForm1.h"

#include "app/customer/FrmCustom.h"
#include "app/controls/MouseState.h"
#include "app/data/Dbms.h"
#include "app/data/Settings.h"
#include "app/data/ProgramEvents.h"
#include "app/main/Startup.h"
#include "app/lookup/frmCssz.h"
#include "app/main/Navigation.h"
#include "app/main/NavigationBar.h"
#include "app/main/WindowButtonBar.h"
#include "app/main/frmabout.h"
#include "app/main/passxg.h"
#include "app/maintenance/AccountSetCopyDialog.h"
#include "app/maintenance/DataBackup.h"
#include "app/maintenance/DataClear.h"
#include "app/maintenance/DataRestore.h"
#include "app/maintenance/SearchIndexBuild.h"
#include "app/maintenance/ZT_select.h"
#include "app/reminder/ReminderWatch.h"
#include "app/reminder/TX_todayFRM.h"
#include "app/reminder/txnrset.h"
#include "syscom/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// A QPointer, so instance() returns nullptr once the frame, deleted on close, is gone.
QPointer<MDIForm1> &current()
{
    static QPointer<MDIForm1> window;
    return window;
}

// Set before any frame exists and read once, then emptied, by showMain's deferred step.
QString &restoreAtStart()
{
    static QString path;
    return path;
}

// A child window opens at the size its form was made for (the form's own size before it went
// into the frame), or at the size the user left it at, kept per form in the settings store.
const QString kChildSizes = QStringLiteral("MDIForm1");

// Parented to the subwindow, so it is deleted with it. It watches that subwindow's close event to
// store its size.
class ChildSizeKeeper : public QObject
{
public:
    // The form's object name is the settings key, so the sub-window must already hold its form.
    explicit ChildSizeKeeper(QMdiSubWindow *sub) : QObject(sub), m_sub(sub), m_form(sub->widget()->objectName())
    {
        sub->installEventFilter(this);
    }

    // Before the first show: the kept size, else the designed size of the form with the frame.
    void applyInitialSize(const QSize &designed)
    {
        const int width = kv::GetSetting(kChildSizes, m_form, QStringLiteral("Width")).toInt();
        const int height = kv::GetSetting(kChildSizes, m_form, QStringLiteral("Height")).toInt();
        // A missing or non-numeric setting reads as 0 through toInt. For example, Width "640" with
        // no Height falls back to the designed size.
        if (width > 0 && height > 0) {
            m_sub->resize(width, height);
            return;
        }
        // For example, a form designed at 600×400 in a frame with margins of 4, 30, 4 and 4 opens
        // at 608×434.
        m_sub->resize(designed.grownBy(m_sub->contentsMargins()));  // the margins hold the title bar too
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only a normal window's size is kept: a maximised child says nothing of the size wanted.
        if (event->type() == QEvent::Close && !(m_sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            kv::SaveSetting(kChildSizes, m_form, QStringLiteral("Width"), QString::number(m_sub->width()));
            kv::SaveSetting(kChildSizes, m_form, QStringLiteral("Height"), QString::number(m_sub->height()));
        }
        // The filter only observes: returning false lets the close go ahead as usual.
        return false;
    }

private:
    QMdiSubWindow *m_sub;
    QString m_form;
};

const QString kWarningTitle = QStringLiteral("警告!");       // the guarded commands
const QString kWarningTitleWide = QStringLiteral("警告！");  // exit and data clearing

QAction *makeAction(QObject *parent, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu *makeMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

MDIForm1::MDIForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Kelvanto"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    createMenus();
    createToolbar();
    createPanels();
    resize(1024, 700);
    current() = this;
    // A restore or a data clear that replaces the account set closes this frame through
    // endAfterAccountSetReplaced.
    connect(&kv::ProgramEvents::instance(), &kv::ProgramEvents::accountSetReplaced, this,
            &MDIForm1::endAfterAccountSetReplaced);
    // The navigation comes last because it fills PicQx, which createPanels makes, and it reads
    // from the database.
    buildNavigation();
}

MDIForm1::~MDIForm1() = default;

MDIForm1 *MDIForm1::showMain()
{
    auto *window = new MDIForm1;
    window->show();
    // Once the frame is up (and the login has closed), today's reminders open over it.
    QTimer::singleShot(0, window, [window] {
        // An account set that lacks the search index (an older one) gets it now, with progress.
        kv::CatchUpSearchIndex(window);
        const bool todayAtStart = kv::ShowTodayAtStart();
        // The tray icon and the announcements of what falls due while the program runs; what
        // today's window shows at start-up is not announced again.
        window->m_watch = new kv::ReminderWatch(window);
        // Connected before start, so a request the watch makes at once still reaches the frame.
        connect(window->m_watch, &kv::ReminderWatch::openTodayRequested, window, &MDIForm1::openTodayReminders);
        window->m_watch->start(todayAtStart);
        if (todayAtStart)
            window->openTodayReminders();
        // std::exchange empties the stored path, so the backup is offered once only, even if
        // another frame is shown later.
        const QString backup = std::exchange(restoreAtStart(), QString());
        if (!backup.isEmpty())
            window->openRestore(backup);
    });
    return window;
}

void MDIForm1::offerRestoreAtStart(const QString &path) { restoreAtStart() = path; }

MDIForm1 *MDIForm1::instance() { return current(); }

void MDIForm1::createMenus()
{
    // Each menu and command carries its access key after the caption, as desktop programs with
    // Chinese captions do ("文件(&F)"): Alt+F opens 文件, then the key of a command runs it.
    QMenuBar *bar = menuBar();

    QMenu *mFile = makeMenu(bar, "mFile", QStringLiteral("文件(&F)"));
    QAction *mPwd = makeAction(this, "mPwd", QStringLiteral("修改密码(&P)"));
    QAction *mExit = makeAction(this, "mExit", QStringLiteral("退出(&X)"));
    // Ctrl+Q exits as well as Alt+F then X.
    mExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mFile->addActions({mPwd, mExit});
    connect(mPwd, &QAction::triggered, this, &MDIForm1::openPasswordChange);
    connect(mExit, &QAction::triggered, this, &MDIForm1::exitProgram);

    QMenu *txgl = makeMenu(bar, "txgl", QStringLiteral("提醒管理(&R)"));
    QAction *mtxsz = makeAction(this, "mtxsz", QStringLiteral("提醒设置(&S)"));
    QAction *Mjstx = makeAction(this, "Mjstx", QStringLiteral("今日提醒(&T)"));
    txgl->addActions({mtxsz, Mjstx});
    connect(mtxsz, &QAction::triggered, this, &MDIForm1::openReminderSettings);
    connect(Mjstx, &QAction::triggered, this, &MDIForm1::openTodayReminders);

    QMenu *McustomInfor = makeMenu(bar, "McustomInfor", QStringLiteral("客户管理(&C)"));
    QAction *CyzlSet = makeAction(this, "CyzlSet", QStringLiteral("参数设置(&P)"));
    QAction *CustomeManagement = makeAction(this, "CustomeManagement", QStringLiteral("客户资料管理(&C)"));
    McustomInfor->addActions({CyzlSet, CustomeManagement});
    connect(CyzlSet, &QAction::triggered, this, &MDIForm1::openLookupLists);
    connect(CustomeManagement, &QAction::triggered, this, &MDIForm1::openCustomerForm);

    QMenu *mDataFile = makeMenu(bar, "mDataFile", QStringLiteral("数据维护(&D)"));
    QAction *clearData = makeAction(this, "clearData", QStringLiteral("数据清空(&E)"));
    QAction *backupData = makeAction(this, "backupData", QStringLiteral("备份数据(&B)"));
    QAction *restoreData = makeAction(this, "restoreData", QStringLiteral("恢复数据(&R)"));
    QAction *copyAccountSet = makeAction(this, "copyAccountSet", QStringLiteral("复制帐套(&C)"));
    QAction *setDefaultPath = makeAction(this, "setDefaultPath", QStringLiteral("设置数据文件默认路径(&D)"));
    QAction *rebuildSearchIndex = makeAction(this, "rebuildSearchIndex", QStringLiteral("重建查询索引(&I)"));
    mDataFile->addActions({clearData, backupData, restoreData, copyAccountSet, setDefaultPath, rebuildSearchIndex});
    // Runs without the active-child check that the other data commands make.
    connect(rebuildSearchIndex, &QAction::triggered, this, [this] { kv::RebuildSearchIndexCommand(this); });
    connect(clearData, &QAction::triggered, this, &MDIForm1::clearBusinessData);
    connect(backupData, &QAction::triggered, this, &MDIForm1::openBackup);
    // A lambda because a member pointer cannot use openRestore's default argument; the empty path
    // opens the dialog without a file.
    connect(restoreData, &QAction::triggered, this, [this] { openRestore(); });
    connect(copyAccountSet, &QAction::triggered, this, &MDIForm1::openAccountSetCopy);
    connect(setDefaultPath, &QAction::triggered, this, &MDIForm1::openAccountSetSelection);

    QAction *about = makeAction(this, "about", QStringLiteral("关于(&A)"));
    bar->addAction(about);
    connect(about, &QAction::triggered, this, &MDIForm1::openAbout);
}

void MDIForm1::createToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("工具栏"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(32, 32));

    struct Button {
        const char *key;
        QString caption;
        QStyle::StandardPixmap icon;
        // Connected straight to the action's triggered signal below.
        void (MDIForm1::*command)();
    };
    const Button buttons[] = {
        {"toolTxsz", QStringLiteral("提醒设置"), QStyle::SP_FileDialogDetailedView, &MDIForm1::openReminderSettings},
        {"toolKhgl", QStringLiteral("客户管理"), QStyle::SP_DirHomeIcon, &MDIForm1::openCustomerForm},
        {"kclose", QStringLiteral("关闭当前窗体"), QStyle::SP_DialogCloseButton, &MDIForm1::closeActiveChild},
        {"toolExit", QStringLiteral("退出"), QStyle::SP_DialogCancelButton, &MDIForm1::exitProgram},
    };
    for (const Button &b : buttons) {
        QAction *action = makeAction(this, b.key, b.caption);
        action->setIcon(style()->standardIcon(b.icon));
        Toolbar1->addAction(action);
        // The tool button Qt made for the action gets a name and an accessible name, so it can be
        // found by name and read aloud.
        if (QWidget *button = Toolbar1->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(b.key) + QStringLiteral("Button"));
            button->setAccessibleName(b.caption);
        }
        connect(action, &QAction::triggered, this, b.command);
    }
    // The button that shows the buttons a narrow window has no room for.
    if (auto *more = Toolbar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("更多工具按钮"));
}

void MDIForm1::createPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));

    PicQx = new NavigationBar(central);
    PicQx->setFixedWidth(150);
    connect(PicQx, &NavigationBar::entryChosen, this, &MDIForm1::runNavigationEntry);

    auto *Picture1 = new QFrame(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    // picIn needs the MDI area, which the constructor makes before createPanels, to follow the
    // open subwindows.
    picIn = new WindowButtonBar(m_mdi, Picture1);
    auto *pictureLayout = new QHBoxLayout(Picture1);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(picIn);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(Picture1);
    // Stretch 1 gives the MDI area all the height the button strip leaves.
    right->addWidget(m_mdi, 1);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(PicQx);
    outer->addLayout(right, 1);
    setCentralWidget(central);
}

void MDIForm1::buildNavigation()
{
    QList<kv::NavGroup> groups;
    kv::Outcome read;
    QString errText;
    {
        auto cn = kv::OpenClientConnection();
        kv::NavigationStore store(cn);
        read = store.groups(groups);
        errText = store.errorText();
    }
    kv::NormalPointer();
    if (read != kv::Outcome::Done) {
        // On a failed read, the bar is reset instead of being built from part of the groups, and
        // the store's error text is shown.
        PicQx->reset();
        vl::MsgBox(errText, vl::MsgButtons::Ok, vl::MsgIcon::Exclamation);
        return;
    }
    PicQx->build(groups);
}

void MDIForm1::runNavigationEntry(const QString &code)
{
    // Codes come from the navigation groups read from the account set; an unknown code does
    // nothing.
    if (code == QLatin1String("B01txgl"))
        openReminderSettings();
    else if (code == QLatin1String("B02jrtx"))
        openTodayReminders();
    else if (code == QLatin1String("C01khgl"))
        openCustomerForm();
    else if (code == QLatin1String("CyzlSet"))
        openLookupLists();
}

QMdiSubWindow *MDIForm1::activeChild() const
{
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    // A current subwindow that is hidden counts as none, so the guards refuse only for a child the
    // user can see.
    return sub && !sub->isHidden() ? sub : nullptr;
}

// refusalText turns the active child's caption into the message, for example kv::BackupRefusalText
// for a backup.
bool MDIForm1::refuseWhileChildActive(QString (*refusalText)(const QString &activeCaption))
{
    QMdiSubWindow *child = activeChild();
    if (!child)
        return false;
    vl::MsgBox(refusalText(child->windowTitle()), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kWarningTitle);
    return true;
}

void MDIForm1::openPasswordChange()
{
    Q_EMIT commandStarted(QStringLiteral("passxg"));
    passxg dialog(this);
    dialog.exec();
}

void MDIForm1::openReminderSettings()
{
    Q_EMIT commandStarted(QStringLiteral("txnrset"));
    // One reminder maintenance window: a second command brings the open one forward.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (qobject_cast<txnrset *>(sub->widget())) {
            sub->showNormal();
            m_mdi->setActiveSubWindow(sub);
            return;
        }
    }
    auto *form = new txnrset;
    // The size is read before addSubWindow, while the form still has its own geometry.
    const QSize designed = form->size();
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    // Closing deletes the subwindow together with its form and its ChildSizeKeeper.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    (new ChildSizeKeeper(sub))->applyInitialSize(designed);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
}

void MDIForm1::openTodayReminders()
{
    // The tray icon may ask while the window is already open.
    if (auto *open = findChild<TX_todayFRM *>(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Emitted only when a new window actually opens.
    Q_EMIT commandStarted(QStringLiteral("TX_todayFRM"));
    TX_todayFRM dialog(this);
    dialog.exec();
}

void MDIForm1::openLookupLists()
{
    Q_EMIT commandStarted(QStringLiteral("frmCssz"));
    frmCssz dialog(this);
    dialog.exec();
}

void MDIForm1::openCustomerForm()
{
    Q_EMIT commandStarted(QStringLiteral("FrmCustom"));
    FrmCustom form(this);
    // Maximised before exec, so it appears at full size.
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.exec();
}

void MDIForm1::openBackup()
{
    if (refuseWhileChildActive(kv::BackupRefusalText))
        return;
    Q_EMIT commandStarted(QStringLiteral("DataBackup"));
    DataBackup dialog(this);
    dialog.exec();
}

void MDIForm1::openAccountSetCopy()
{
    if (refuseWhileChildActive(kv::CopyRefusalText))
        return;
    Q_EMIT commandStarted(QStringLiteral("AccountSetCopy"));
    AccountSetCopyDialog dialog(this);
    dialog.exec();
}

void MDIForm1::openRestore(const QString &backupPath)
{
    if (refuseWhileChildActive(kv::RestoreRefusalText))
        return;
    Q_EMIT commandStarted(QStringLiteral("DataRestore"));
    // After a successful restore the dialog closes this window too.
    DataRestore dialog(this);
    if (!backupPath.isEmpty())
        dialog.setBackupPath(backupPath);
    dialog.exec();
}

void MDIForm1::openAccountSetSelection()
{
    // Uses the same refusal text as the restore command.
    if (refuseWhileChildActive(kv::RestoreRefusalText))
        return;
    Q_EMIT commandStarted(QStringLiteral("ZT_select"));
    kv::RunZtSelect();
}

void MDIForm1::clearBusinessData()
{
    // The same guard written out, with an information icon and the wide title instead of
    // refuseWhileChildActive's exclamation and kWarningTitle.
    if (QMdiSubWindow *child = activeChild()) {
        vl::MsgBox(kv::ClearRefusalText(child->windowTitle()), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   kWarningTitleWide);
        return;
    }
    Q_EMIT commandStarted(QStringLiteral("ClearBusinessData"));
    kv::ClearBusinessData();
}

void MDIForm1::openAbout()
{
    Q_EMIT commandStarted(QStringLiteral("frmabout"));
    frmabout dialog(this);
    dialog.exec();
}

void MDIForm1::endAfterAccountSetReplaced(QObject *reporter)
{
    // The reporting dialog is still inside its handler: detached first, so that deleting this
    // window does not delete it under its caller.
    if (auto *dialog = qobject_cast<QWidget *>(reporter)) {
        // Walks up the parent chain, so a dialog owned by this frame through any number of levels
        // is detached. Passing its own flags keeps it a top-level window.
        for (QObject *owner = dialog->parent(); owner; owner = owner->parent()) {
            if (owner == this) {
                dialog->setParent(nullptr, dialog->windowFlags());
                break;
            }
        }
    }
    // The close runs closeEvent, and WA_DeleteOnClose then deletes the frame.
    close();
}

void MDIForm1::closeActiveChild()
{
    if (QMdiSubWindow *child = activeChild())
        child->close();
}

void MDIForm1::exitProgram()
{
    if (vl::MsgBox(QStringLiteral("确定退出吗？"), vl::MsgButtons::YesNo, vl::MsgIcon::Question, kWarningTitleWide)
        != vl::MsgAnswer::Yes)
        return;
    // The child windows close first; a child that refuses to close later makes closeEvent ignore
    // the frame's close.
    m_mdi->closeAllSubWindows();
    // Then every other window of the program, the most recent first, and the frame last.
    QList<QPointer<QWidget>> others;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != this && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            others.prepend(w);
    }
    // QPointer skips a window that was deleted when an earlier one closed.
    for (const QPointer<QWidget> &w : others) {
        if (w)
            w->close();
    }
    // closeEvent tries the child windows again before the frame goes.
    close();
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    // A child that ignores its close stays visible. The frame then ignores its own close too, and
    // the program keeps running.
    m_mdi->closeAllSubWindows();
    const auto children = m_mdi->subWindowList();
    for (QMdiSubWindow *sub : children) {
        if (!sub->isHidden()) {  // a child window refused to close
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}
