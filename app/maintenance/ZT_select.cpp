#include "app/maintenance/ZT_select.h"

#include "app/controls/MouseState.h"
#include "app/maintenance/ConnectionCheck.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/ServerAccountSet.h"
#include "syscom/files/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

void inform(const QString &text) { vl::MsgBox(text, vl::MsgButtons::Ok, vl::MsgIcon::Information); }

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

ZT_select::ZT_select(QWidget *parent)
    : AccountSetFileDialog("ZT_select",
                           {QStringLiteral("设置默认帐套"), QStringLiteral("设置默认帐套路径"),
                            QStringLiteral("选择默认帐套，例如将“我的帐本.mdb”设置成系统默认使用的数据库"), QStringLiteral("确定"),
                            QStringLiteral("取消"), QStringLiteral("请您选择帐套"), QStringLiteral("(ACCESS文件)*.dll|*.dll"),
                            QStringLiteral("帐套文件，或服务器帐套 postgresql://用户@主机:端口/数据库")},
                           EnterInPath::Confirms, parent)
{
    // Prefill: the configured account set, else the delivered one.
    if (QFileInfo::exists(kv::DefaultIniPath()))
        setPathText(Comm_oper().GetINI(kv::DefaultIniPath(), QStringLiteral("Norwent"), QStringLiteral("Dfile"), QString()).trimmed());
    else if (QFileInfo::exists(kv::DeliveredAccountSet()))
        setPathText(kv::DeliveredAccountSet());
}

void ZT_select::confirm()
{
    kv::BusyGuard busy;
    // The full path is what gets checked and stored, so the setting means the same file whatever
    // folder the program starts from.
    const QString path = chosenPath();
    if (path.isEmpty()) {
        kv::NormalPointer();
        inform(QStringLiteral("请您选择帐套！"));
        return;
    }
    // A server account set (postgresql://...) is no file: whether it exists is the server's
    // answer to the check below.
    const bool server = vl::IsServerUri(path);
    // The setting is a plain file: a server's password never goes into it.
    if (server && !vl::ParseServerUri(path).password.isEmpty()) {
        kv::NormalPointer();
        inform(QStringLiteral("服务器帐套地址中不能包含密码。请把密码写入 ~/.pgpass，或在启动时输入。"));
        return;
    }
    if (!server && !QFileInfo(path).isFile()) {
        kv::NormalPointer();
        inform(QStringLiteral("该帐套不存在！！"));
        return;
    }
    // The check works on its own copy of the path: the account set in use stays as it is until
    // start-up runs again. It checks the file start-up will open from the path written below.
    QString serverError;
    if (!kv::HasTable(kv::AccountSetPath(path), QStringLiteral("ACustomOperation"), &serverError)) {
        kv::NormalPointer();
        QString text = QStringLiteral("默认帐套设置失败！！可能原因如下：") + kCrLf + kCrLf
                       + QStringLiteral("1.该数据库不是本系统所使用的数据库") + kCrLf + QStringLiteral("2.该数据库版本太低")
                       + kCrLf + kCrLf + QStringLiteral("请您检查！");
        // A file's reasons are the two above; a server names its own.
        if (server)
            text += kCrLf + kCrLf + (serverError.isEmpty() ? kv::NoAccountSetOnServerText(path) : serverError);
        inform(text);
        return;
    }
    const QString ini = kv::DefaultIniPath();
    if (!vl::MakePrivateFolder(QFileInfo(ini).absolutePath())
        || !Comm_oper().WriteIni(ini, QStringLiteral("Norwent"), QStringLiteral("Dfile"), path)) {
        kv::NormalPointer();
        inform(QStringLiteral("默认帐套设置失败！！无法写入配置文件：") + kCrLf + ini);
        return;
    }
    kv::NormalPointer();
    inform(QStringLiteral("默认帐套设置完毕！"));
    accept();
}
