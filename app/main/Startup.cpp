#include "app/main/Startup.h"

#include "app/maintenance/ConnectionCheck.h"
#include "app/main/FrmFresh.h"
#include "app/controls/MouseState.h"
#include "app/main/MDIForm1.h"
#include "app/main/frmLog.h"
#include "app/maintenance/ZT_select.h"
#include "syscom/files/Comm_oper.h"
#include "app/maintenance/CopyFolders.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/ServerAccountSet.h"
#include "syscom/files/SmallFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace kv {

namespace {

QPointer<FrmFresh> &splash()
{
    static QPointer<FrmFresh> window;
    return window;
}

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

bool ReadDefaultPath()
{
    const QString ini = DefaultIniPath();
    // Anything but a small regular file (a FIFO, a device, a huge file) is an unreadable
    // setting, reported at once instead of hanging or filling the memory.
    const vl::SmallFile probe = vl::ReadSmallFile(ini);
    if (probe.outcome != vl::SmallFile::Ok) {
        const QString why = probe.outcome == vl::SmallFile::Missing
                                ? QStringLiteral("设置文件“%1”不存在").arg(QDir::toNativeSeparators(ini))
                                : probe.errorText;
        vl::MsgBox(why, vl::MsgButtons::Ok, vl::MsgIcon::Exclamation);
        return false;
    }
    DefaultPath = Comm_oper().GetINI(ini, QStringLiteral("Norwent"), QStringLiteral("Dfile"), QString());
    return true;
}

void UnloadSplash()
{
    // Gone at once, not merely hidden: a hidden window still counts for screen readers.
    delete splash().data();
}

void Main()
{
    if (!QFileInfo::exists(DefaultIniPath())) {
        RunZtSelect();
        return;
    }
    BusyPointer();
    if (!ReadDefaultPath()) {
        NormalPointer();
        vl::MsgBox(QStringLiteral("默认帐套设置错误！"), vl::MsgButtons::Ok, vl::MsgIcon::Information);
        return;
    }
    splash() = new FrmFresh;
    splash()->show();

    // An empty Dfile has no last character to drop: it fails the connection test below.
    DataPath = AccountSetPath(DefaultPath);
    CnnCheck check = TestConnection(DataPath);
    // A server database opens whether or not it holds an account set (a file that opens with the
    // key always does): nothing is written into one that does not.
    if (check.Ok && vl::IsServerUri(DataPath) && FindTable(DataPath, QStringLiteral("ACustomOperation")) == TableCheck::Absent) {
        check.Ok = false;
        check.ErrText = NoAccountSetOnServerText(DataPath);
    }
    if (!check.Ok) {
        UnloadSplash();
        NormalPointer();
        vl::MsgBox(QStringLiteral("默认帐套设置错误！！ 错误信息：") + kCrLf + kCrLf + check.ErrText + kCrLf + kCrLf
                       + kCrLf + QStringLiteral("请您重新设置帐套路径"),
                   vl::MsgButtons::Ok, vl::MsgIcon::Information);
        RunZtSelect();
        return;
    }
    // Copies that a killed backup or restore left behind go now: beside the account set, in the
    // program folder and in the folders backups were written to.
    RemoveStaleCopiesEverywhere();
    BusyPointer();
    auto *login = new frmLog;
    QObject::connect(login, &frmLog::loggedIn, [] { MDIForm1::showMain(); });
    login->show();
    // The splash window goes once the login window is up.
    UnloadSplash();
    NormalPointer();
}

void RunZtSelect()
{
    bool confirmed = false;
    {
        ZT_select dialog(QApplication::activeWindow());
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed)
        return;
    // A new default account set: the program starts again on it.
    if (MDIForm1 *main = MDIForm1::instance())
        main->close();
    Main();
}

bool AnyWindowVisible()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup))
            return true;
    }
    return false;
}

namespace {

class LifetimeWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            // Checked after the handler that closed the window has shown the next one.
            QTimer::singleShot(0, qApp, [] {
                if (!AnyWindowVisible() && !QApplication::activeModalWidget())
                    QCoreApplication::quit();
            });
        }
        return false;
    }
};

}  // namespace

void InstallProgramLifetime()
{
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(new LifetimeWatcher(qApp));
}

}  // namespace kv
