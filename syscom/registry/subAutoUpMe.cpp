/*
 * Drives a client program's self-update: UpdateMe checks that the folder and program name were
 * set, decides whether the installed file may be replaced, finds the newer copy through the source
 * file or the selection dialog, and compares file times. When the copy is newer and may be
 * replaced, the updater is written from the library's resource into the client's folder, made
 * executable, and started detached with the program's file name as its argument. The folder and
 * name must be set through SetCurrentPathAndExE or the setters before UpdateMe; otherwise UpdateMe
 * only shows a warning and returns false.
 */
#include "syscom/registry/subAutoUpMe.h"

#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/registry/Frm_Selfile.h"
#include "syscom/MsgBox.h"
#include "syscom/updater/ProgramCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

const QString kWarningTitle = QStringLiteral("警告！");

// True only when both paths resolve to the same existing file after links and relative parts are
// resolved. A path that does not exist has an empty canonical path, so it never matches, not even
// itself.
bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The Debian package that installed `file`, or "": dpkg's file lists, in $DPKG_ADMINDIR (as dpkg
// itself reads it) or /var/lib/dpkg.
QString owningPackage(const QString &file)
{
    QString admin = qEnvironmentVariable("DPKG_ADMINDIR");
    if (admin.isEmpty())
        admin = QStringLiteral("/var/lib/dpkg");
    const QDir info(admin + QStringLiteral("/info"));
    const QFileInfo program(file);
    // Each needle is a whole line wrapped in newlines, so "/usr/bin/app" cannot match
    // "/usr/bin/app2". The absolute path is always tried, and the real path too when the file is
    // reached through a link.
    QList<QByteArray> lines{'\n' + QFile::encodeName(program.absoluteFilePath()) + '\n'};
    if (!program.canonicalFilePath().isEmpty() && program.canonicalFilePath() != program.absoluteFilePath())
        lines << '\n' + QFile::encodeName(program.canonicalFilePath()) + '\n';
    for (const QString &name : info.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile list(info.filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        // Wrapping the list in newlines lets its first and last lines match a needle as well.
        const QByteArray paths = '\n' + list.readAll() + '\n';
        for (const QByteArray &line : lines) {
            // The first readable list that holds either path wins. The package is the list's name
            // without ".list" and without an architecture suffix: "foo:amd64.list" gives
            // "foo:amd64", then "foo".
            if (paths.contains(line))
                return name.chopped(5).section(QLatin1Char(':'), 0, 0);
        }
    }
    return QString();
}

}  // namespace

QString subAutoUpMe::ExecutableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString subAutoUpMe::UpdaterFileName() { return QStringLiteral("uPdateME") + ExecutableSuffix(); }

QByteArray subAutoUpMe::UpdaterProgram()
{
    QFile resource(QStringLiteral(":/vlsyscom/uPdateME"));
    // An empty array when the resource cannot be opened; YieldUpdater treats that as a failure to
    // write the updater.
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

void subAutoUpMe::setApp_PATH(const QString &value) { m_path = vl::TrimSpaces(value).toString(); }
void subAutoUpMe::setApp_ExE(const QString &value) { m_exe = vl::TrimSpaces(value).toString(); }

// When either argument is empty, only a warning is shown and the earlier folder and name stay as
// they were.
void subAutoUpMe::SetCurrentPathAndExE(const QString &Current_PATH, const QString &Current_ExE)
{
    if (Current_PATH.isEmpty() || Current_ExE.isEmpty()) {
        vl::MsgBox(QStringLiteral("Current_PATH 和 Current_ExE 参数不能能为空字符串"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Exclamation, kWarningTitle);
        return;
    }
    setApp_PATH(Current_PATH);
    setApp_ExE(Current_ExE);
}

// Joins with '/' on every platform: m_path "/opt/app" and name "x" give "/opt/app/x".
QString subAutoUpMe::inFolder(const QString &name) const { return m_path + QLatin1Char('/') + name; }
QString subAutoUpMe::programFile() const { return inFolder(m_exe + ExecutableSuffix()); }

bool subAutoUpMe::CheckUpInit() const
{
    // Every path in the folder is built from both fields, so UpdateMe checks them before doing
    // anything else.
    if (!m_exe.isEmpty() && !m_path.isEmpty())
        return true;
    vl::MsgBox(QStringLiteral("CLASS initialize is failure!\r"
                              "please enter the current path and the EXE file from SetCurrentPathAndExE method"),
               vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, kWarningTitle);
    return false;
}

bool subAutoUpMe::YieldUpdater()
{
    const QString updater = inFolder(UpdaterFileName());
    // An updater file already in the folder is reused as it is, without being rewritten or
    // checked.
    if (QFileInfo::exists(updater))
        return true;
    if (!CheckUpInit())
        return false;
    const QByteArray program = UpdaterProgram();
    const bool written = !program.isEmpty() && Comm_oper().GetBinaryFileFromByte(program, updater);
    // The write and the permission change must both succeed. The execute bits for owner, user,
    // group and others are added to the file's existing permissions.
    if (written && QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ExeUser
                                                      | QFile::ExeGroup | QFile::ExeOther))
        return true;
    if (written)
        QFile::remove(updater);  // a program that cannot run would be taken for the updater next time
    vl::ShowErrMsg(QStringLiteral("Yield_uPdateMe_exe"), QStringLiteral("get uPdateMe exeFile failure!"), nullptr,
                   QStringLiteral("VuSysCom"), false);
    return false;
}

bool subAutoUpMe::RunUpdater()
{
    const QString updater = inFolder(UpdaterFileName());
    QProcess process;
    process.setProgram(updater);
    // The updater replaces this program file and no other.
    process.setArguments({m_exe + ExecutableSuffix()});
    // The updater starts in the client's folder, so its bare file-name argument names the
    // installed program there.
    process.setWorkingDirectory(m_path);
    // A detached start lets the updater outlive the client, which UpdateMe's true result tells to
    // end. When the start fails, an error message is shown and false is returned.
    if (process.startDetached())
        return true;
    vl::ShowErrMsg(QStringLiteral("killme"),
                   QStringLiteral("\r\n") + m_exe + ExecutableSuffix()
                       + QStringLiteral(" 程序正在运行，请在任务管理器中将其终止运行！\r\n更新失败！"),
                   nullptr, QStringLiteral("VuSysCom.dll"), true, QStringLiteral("无法启动“%1”").arg(updater));
    return false;
}

bool subAutoUpMe::SameExeName(const QString &path) const
{
    // The file name begins after whichever of the last '/' and the last '\' comes later; with
    // neither, cut is -1 and the whole string is the name. Case is ignored: "D:\new\APP.exe"
    // matches m_exe "app" with ".exe".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1).toUpper() == (m_exe + ExecutableSuffix()).toUpper();
}

QString subAutoUpMe::WhyNotReplaceable() const
{
    // The package check comes first, so a package's file is reported as such even when its folder
    // also cannot be written.
    const QString package = owningPackage(programFile());
    if (!package.isEmpty())
        return QStringLiteral("此程序已出现新的版本，但它由软件包“%1”安装，不能在此自动更新。\r"
                              "请用软件包管理器安装新版本。")
            .arg(package);
    const QFileInfo folder(m_path);
    // Only an existing directory is judged for writability; a path that is not a directory gives
    // no reason here.
    if (folder.isDir() && !folder.isWritable())
        return QStringLiteral("此程序已出现新的版本，但程序文件夹“%1”不可写入，不能在此自动更新。\r"
                              "请与管理员联系。")
            .arg(m_path);
    return QString();
}

bool subAutoUpMe::UpdateMe(bool ISWarmWhenNoNew, bool AskOrNotWhenUpMe, bool IsSetupFilePath)
{
    if (!CheckUpInit())
        return false;
    // A program installed by the package manager is not replaced behind its back: no updater
    // is written, and a newer copy is only announced.
    const QString notReplaceable = WhyNotReplaceable();
    // The updater is written only when the program may be replaced; otherwise a newer copy is
    // merely announced further down.
    if (notReplaceable.isEmpty() && !YieldUpdater()) {
        vl::ShowErrMsg(QStringLiteral("UpdateMe"), QStringLiteral(" Failure when creating  UpdateMe.exe file"), nullptr,
                       QStringLiteral("RavadARU"), false);
        return false;
    }

    Comm_oper ini;
    const QString sourceFile = inFolder(SourceFileName());
    QString source;
    // The source path comes from the source file in the program's folder. With no such file, the
    // path stays empty and the copy counts as missing.
    if (QFileInfo::exists(sourceFile))
        source = vl::TrimSpaces(ini.GetINI(sourceFile, SourceSection(), SourcePathKey(), QString())).toString();
    // Valid means the path names an existing regular file; a folder or a missing path is not
    // valid.
    const bool sourceValid = !source.isEmpty() && QFileInfo(source).isFile();

    // Without the dialog, the source file alone decides, and a missing or invalid source ends
    // quietly with false.
    if (!IsSetupFilePath) {
        if (!sourceValid)
            return false;
        // A source naming another file to replace (the library, say) is refused.
        const QString named = vl::TrimSpaces(ini.GetINI(sourceFile, SourceSection(), SourceNameKey(), QString())).toString();
        // A source with no name entry is accepted, and so is one naming exactly this program with
        // its suffix. This comparison is case-sensitive, while the dialog's SameExeName check
        // ignores case.
        if (!named.isEmpty() && named != m_exe + ExecutableSuffix()) {
            vl::MsgBox(QStringLiteral("对不起！源程序与目标程序不同，无法更新！"), vl::MsgButtons::Ok,
                       vl::MsgIcon::Exclamation, kWarningTitle);
            return false;
        }
    } else if (!vl::CanShowWindows()) {
        // The choice needs a window; a console program names the copy in the source file.
        vl::MsgBox(QStringLiteral("选择最新程序需要图形界面（QApplication），不能在控制台程序中打开。"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Exclamation, kWarningTitle);
        return false;
    } else {
        Frm_Selfile dialog;
        if (sourceValid)
            dialog.setSourcePath(source);
        // The dialog is shown again until the user cancels (an empty choice) or picks a file whose
        // name matches the program. Each wrong pick shows a message and loops back.
        for (;;) {
            dialog.exec();
            const QString chosen = dialog.ChosenPath();
            if (chosen.isEmpty())
                return false;
            if (sameFile(chosen, programFile())) {
                // The installed program cannot be its own newer copy.
                vl::MsgBox(QStringLiteral("新程序路径设置错误！\r\n源路径不能和目标路径相同！"), vl::MsgButtons::Ok,
                           vl::MsgIcon::Exclamation, kWarningTitle);
                continue;
            }
            if (SameExeName(chosen)) {
                // The accepted choice is stored together with the program's name, so later runs
                // without the dialog use it and pass the name check.
                ini.WriteIni(sourceFile, SourceSection(), SourcePathKey(), chosen);
                ini.WriteIni(sourceFile, SourceSection(), SourceNameKey(), m_exe + ExecutableSuffix());
                source = chosen;
                break;
            }
            vl::MsgBox(QStringLiteral("对不起！源程序与目标程序不同，无法更新！"), vl::MsgButtons::Ok,
                       vl::MsgIcon::Exclamation, kWarningTitle);
        }
    }

    const QString installed = programFile();
    // Without an installed program there is no file time to compare and nothing to replace.
    if (!QFileInfo::exists(installed)) {
        vl::ShowErrMsg(QStringLiteral("updateme"),
                       QStringLiteral("'") + installed + QStringLiteral("  文件不存在！\rcan't update me!"), nullptr,
                       QStringLiteral("RavadARU"), false);
        return false;
    }
    // Only a strictly newer modification time counts; equal times mean there is nothing to update.
    if (QFileInfo(source).lastModified() > QFileInfo(installed).lastModified()) {
        if (!notReplaceable.isEmpty()) {
            vl::MsgBox(notReplaceable, vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("维森软件"));
            return false;
        }
        // A copy that is no complete program of this machine (still being copied, say) is not
        // offered; the updater checks it again before it replaces anything.
        const QString why = updater::WhyNotAProgram(source);
        if (!why.isEmpty()) {
            vl::MsgBox(QStringLiteral("新版本“%1”不完整（%2），暂不更新。").arg(source, why), vl::MsgButtons::Ok,
                       vl::MsgIcon::Exclamation, kWarningTitle);
            return false;
        }
        if (AskOrNotWhenUpMe)
            vl::MsgBox(QStringLiteral("此程序已出现新的版本, 请更新后使用"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                       QStringLiteral("维森软件"));
        // The client ends only when the updater really runs.
        return RunUpdater();
    }
    // Reached when the copy is not newer. The result is false either way, so the client keeps
    // running.
    if (ISWarmWhenNoNew)
        vl::MsgBox(QStringLiteral("您好！\r本程序尚未出现最新版本，无需更新！"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("提示"));
    return false;
}
