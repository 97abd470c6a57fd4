#include "app/maintenance/DataRestore.h"

#include "app/maintenance/ConnectionCheck.h"
#include "app/controls/MouseState.h"
#include "app/data/ProgramEvents.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/CopyProgress.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/MsgBox.h"

#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("Vorland软件");
const QString kCrLf = QStringLiteral("\r\n");

void inform(const QString &text) { vl::MsgBox(text, vl::MsgButtons::Ok, vl::MsgIcon::Information, kTitle); }

QString sameAccountSetText()
{
    return QStringLiteral("恢复无意义！！原因如下：") + kCrLf + QStringLiteral("备份帐套与当前正在使用的帐套为同一个帐套！！");
}

// The backup is not whole: nothing was replaced.
void damaged(const QString &detail)
{
    vl::MsgBox(QStringLiteral("数据库恢复失败！备份文件已损坏，不能用它恢复。当前帐套没有改动。") + kCrLf + QStringLiteral("详细错误:")
                   + kCrLf + detail,
               vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kTitle);
}

// Both paths name the account set in use: the same text, or the same file under another
// spelling (a link, a "..", another letter case on a case-insensitive disk).
bool sameAccountSet(const QString &source, const QString &target)
{
    return source == target || vl::IsSameFile(source, target);
}

}  // namespace

DataRestore::DataRestore(QWidget *parent)
    : AccountSetFileDialog("DataRestore",
                           {kTitle + QStringLiteral("-----数据恢复"), QStringLiteral("已备份的文件路径"),
                            QStringLiteral("选择您已经备份的文件"), QStringLiteral("确定恢复"), QStringLiteral("取消恢复"),
                            QStringLiteral("请您选择备份文件"), QStringLiteral("(ACCESS文件)*.DLL|*.DLL"), QString(),
                            kv::StartFolder::Backups},
                           EnterInPath::Ignored, parent)
{
}

void DataRestore::restore()
{
    if (copying())
        return;
    const QString source = chosenPath();
    const QString target = kv::DataPath;
    if (source.isEmpty()) {
        inform(QStringLiteral("请您选择备份文件！"));
        return;
    }
    if (!QFileInfo(source).isFile()) {
        inform(QStringLiteral("该备份文件不存在！！"));
        return;
    }
    // A backup damaged at its start (a blank first page, pages cut from its end) does not open:
    // it is damaged, not a database of another kind.
    if (const QString damage = vl::DamageFoundOnOpening(source, kv::DbPassword); !damage.isEmpty()) {
        damaged(damage);
        return;
    }
    // The first failing check stops: a file that does not open is reported once.
    if (!kv::HasTable(source, QStringLiteral("ACustom")) || !kv::HasTable(source, QStringLiteral("cssz"))) {
        inform(QStringLiteral("恢复失败！！可能原因如下：") + kCrLf + kCrLf + QStringLiteral("1.该数据库不是本系统所使用的数据库")
               + kCrLf + QStringLiteral("2.该数据库版本太低") + kCrLf + kCrLf + QStringLiteral("请您检查！"));
        return;
    }
    if (sameAccountSet(source, target)) {
        inform(sameAccountSetText());
        return;
    }
    const QString question = QStringLiteral("源数据库：【") + source + QStringLiteral("】") + kCrLf + kCrLf
        + QStringLiteral("目标数据库：【") + target + QStringLiteral("】") + kCrLf + kCrLf + QStringLiteral("是否覆盖目标数据库？");
    if (vl::MsgBox(question, vl::MsgButtons::YesNo, vl::MsgIcon::Question, kTitle) != vl::MsgAnswer::Yes)
        return;

    QString errText;
    vl::CopyFailure failure = vl::CopyFailure::None;
    bool done = false;
    {
        kv::BusyGuard busy;
        // While the copy runs the dialog stays open (reject and close wait for it) and the
        // progress window, once shown, holds back clicks on every other window.
        CopyingGuard copyRuns(*this);
        setWindowTitle(QStringLiteral("正在恢复数据库，请稍候..."));
        kv::CopyProgressWindow progress(this, QStringLiteral("正在恢复数据库，请稍候..."));
        done = kv::AccountSetFiles::restore(source, target, errText, progress.callback(), &failure);
        setWindowTitle(QStringLiteral("数据恢复"));
    }
    if (!done && failure == vl::CopyFailure::SourceDamaged) {
        damaged(errText);
        return;
    }
    if (!done) {
        vl::MsgBox(QStringLiteral("数据库恢复失败！请检查目标数据库是否处于打开状态，如处于打开状态，请您关闭之后重新恢复！") + kCrLf
                       + QStringLiteral("详细错误:") + kCrLf + errText,
                   vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kTitle);
        return;
    }
    kv::RememberBackupFolder(source);
    vl::MsgBox(QStringLiteral("恭喜！恢复成功！"), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kTitle);
    accept();
    // The main window ends the program: the user starts it again on the restored data.
    Q_EMIT kv::ProgramEvents::instance().accountSetReplaced(this);
}

namespace kv {

QString RestoreRefusalText(const QString &activeCaption)
{
    return QStringLiteral("您正在进行【") + activeCaption + QStringLiteral("】相关操作！不可以恢复！");
}

}  // namespace kv
