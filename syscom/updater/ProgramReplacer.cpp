#include "syscom/updater/ProgramReplacer.h"

#include "syscom/updater/ProgramCheck.h"

#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace updater {
namespace {

const QString kSection = QStringLiteral("维森软件");

// How long the newer copy's size and time must stay the same before it is taken as complete.
constexpr int kSettleMs = 1000;

Outcome failure(const QString &error) { return {false, QString(), error}; }

QString incomplete(const QString &source, const QString &why)
{
    return QStringLiteral("源程序“%1”不完整（%2），旧程序保持不变").arg(source, why);
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Copies `source` next to `target`, checks the copy against the source, gives it the source's
// modification time and renames it over the target.
QString replaceFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取“%1”：%2").arg(source, in.errorString());
    const QFileInfo sourceBefore(source);
    const QFileInfo targetInfo(target);
    QTemporaryFile copy(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return QStringLiteral("无法在“%1”写入文件：%2").arg(targetInfo.absolutePath(), copy.errorString());
    QCryptographicHash read(QCryptographicHash::Sha256);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return QStringLiteral("无法读取“%1”：%2").arg(source, in.errorString());
        read.addData(chunk);
        if (copy.write(chunk) != chunk.size())
            return QStringLiteral("无法写入“%1”：%2").arg(copy.fileName(), copy.errorString());
    }
    // The new program runs like the old one did.
    QFile::Permissions permissions = targetInfo.exists() ? QFile::permissions(target)
                                                         : QFile::Permissions(0x7755);
    permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (!copy.flush() || ::fsync(copy.handle()) != 0 || !copy.setPermissions(permissions))
        return QStringLiteral("无法写入“%1”：%2").arg(copy.fileName(), copy.errorString());

    // The copy must be what the source was, and the source must not have changed meanwhile.
    QFileInfo sourceAfter(source);
    sourceAfter.refresh();
    if (sourceAfter.size() != sourceBefore.size() || sourceAfter.lastModified() != sourceBefore.lastModified())
        return incomplete(source, QStringLiteral("复制时文件发生了变化"));
    QCryptographicHash written(QCryptographicHash::Sha256);
    if (!copy.seek(0) || !written.addData(&copy) || written.result() != read.result()
        || copy.size() != sourceBefore.size())
        return QStringLiteral("复制到“%1”的程序与源程序不一致").arg(copy.fileName());
    // A later build is recognised by its time: the installed program keeps its source's.
    if (!copy.setFileTime(sourceBefore.lastModified(), QFileDevice::FileModificationTime))
        return QStringLiteral("无法写入“%1”：%2").arg(copy.fileName(), copy.errorString());

    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("无法替换“%1”：%2").arg(target, systemError());
    copy.setAutoRemove(false);
    // The rename itself reaches the disk.
    const int folder = ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return QString();
}

}  // namespace

bool ProgramRunning(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        bool number = false;
        pid.toLongLong(&number);
        if (number && pid != self
            && QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")) == wanted)
            return true;
    }
    return false;
}

Outcome ReplaceProgram(const QString &folder, const QString &program, int waitMs,
                       const std::function<void(int ms)> &wait)
{
    const QString sourceFile = folder + QStringLiteral("/myUpgradSource.ini");
    QString source, name;
    if (QFileInfo::exists(sourceFile)) {
        Comm_oper ini;
        source = vl::TrimSpaces(ini.GetINI(sourceFile, kSection, QStringLiteral("the newest program and it's path")))
                     .toString();
        name = vl::TrimSpaces(ini.GetINI(sourceFile, kSection, QStringLiteral("the newest program"))).toString();
    }
    if (source.isEmpty() || name.isEmpty())
        return failure(QStringLiteral("“%1”中没有最新程序的位置和名称").arg(QDir::toNativeSeparators(sourceFile)));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return failure(QStringLiteral("程序文件名“%1”无效").arg(name));
    // Only the program the client names is replaced (never the library, say).
    if (!program.isEmpty() && name != program)
        return failure(QStringLiteral("“%1”不是要更新的程序“%2”").arg(name, program));
    if (!QFileInfo(source).isFile())
        return failure(QStringLiteral("找不到最新程序“%1”").arg(source));
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return failure(QStringLiteral("源路径不能和目标路径相同：“%1”").arg(source));

    // The client starts this program and then ends: give it a moment.
    const QDeadlineTimer deadline(waitMs);
    while (ProgramRunning(target)) {
        if (deadline.hasExpired())
            return failure(QStringLiteral("程序“%1”仍在运行").arg(target));
        wait(100);
    }

    // A copy still arriving on the share, or a file that is no program of this machine, is not
    // installed.
    const QString why = WhyNotComplete(source, kSettleMs, wait);
    if (!why.isEmpty())
        return failure(incomplete(source, why));

    const QString error = replaceFile(source, target);
    if (!error.isEmpty())
        return failure(error);
    QFile::remove(folder + QStringLiteral("/myRErun.bat"));
    return {true, target, QString()};
}

}  // namespace updater
