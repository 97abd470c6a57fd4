#pragma once
// The main window: a frame for the program's child windows, with the menus, the toolbar, the
// navigation bar built from the account set, and a bar of buttons for the open child windows.
#include <QMainWindow>

class NavigationBar;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class WindowButtonBar;
namespace kv {
class ReminderWatch;
}

class MDIForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIForm1(QWidget *parent = nullptr);
    ~MDIForm1() override;

    // Creates and shows the main window (after a successful login); once it is up, today's
    // reminders open by themselves unless the show-at-start setting says otherwise.
    static MDIForm1 *showMain();
    // A file the program was started with (a backup double-clicked in a file manager): once the
    // main window is up, the restore dialog opens with it filled in, and restores only after
    // its usual question.
    static void offerRestoreAtStart(const QString &path);
    // The open main window, or nullptr.
    static MDIForm1 *instance();

    QMdiArea *mdiArea() const { return m_mdi; }

Q_SIGNALS:
    // A command is about to open `target` (a form's class name, or "ClearBusinessData"); sent
    // after any refusal has been ruled out.
    void commandStarted(const QString &target);

protected:
    // The close box: the child windows close first; the frame closes without asking.
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createToolbar();
    void createPanels();
    void buildNavigation();
    void runNavigationEntry(const QString &code);

    // The child window that the data-maintenance commands must not run beside, or nullptr.
    QMdiSubWindow *activeChild() const;
    // Shows the refusal for a guarded command and returns true while a child window is active.
    // Shows the refusal of a guarded command and returns true while a child window is active.
    bool refuseWhileChildActive(QString (*refusalText)(const QString &activeCaption));

    // The forms the commands open.
    void openPasswordChange();
    void openReminderSettings();  // txnrset, not modal
    void openTodayReminders();    // TX_todayFRM, modal
    void openLookupLists();       // frmCssz, modal
    void openCustomerForm();      // FrmCustom, modal
    void openBackup();
    void openRestore(const QString &backupPath = QString());
    void openAccountSetCopy();
    void openAccountSetSelection();
    void clearBusinessData();
    void openAbout();
    void closeActiveChild();
    // The account set was restored or emptied: the program ends (see kv::ProgramEvents).
    void endAfterAccountSetReplaced(QObject *reporter);
    // The command "退出": asks, then closes every window of the program (children first).
    void exitProgram();

    QMdiArea *m_mdi = nullptr;
    kv::ReminderWatch *m_watch = nullptr;
    QToolBar *Toolbar1 = nullptr;
    NavigationBar *PicQx = nullptr;
    WindowButtonBar *picIn = nullptr;
};
