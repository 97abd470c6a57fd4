#include "syscom/updater/ProgramReplacer.h"

#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"

#include <QCoreApplication>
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

Outcome failure(const QString &error) { return {false, QString(), error}; }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Copies `source` next to `target` and renames the copy over it.
QString replaceFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取“%1”：%2").arg(source, in.errorString());
    const QFileInfo targetInfo(target);
    QTemporaryFile copy(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return QStringLiteral("无法在“%1”写入文件：%2").arg(targetInfo.absolutePath(), copy.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return QStringLiteral("无法读取“%1”：%2").arg(source, in.errorString());
        if (copy.write(chunk) != chunk.size())
            return QStringLiteral("无法写入“%1”：%2").arg(copy.fileName(), copy.errorString());
    }
    // The new program runs like the old one did.
    QFile::Permissions permissions = targetInfo.exists() ? QFile::permissions(target)
                                                         : QFile::Permissions(0x7755);
    permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (!copy.flush() || ::fsync(copy.handle()) != 0 || !copy.setPermissions(permissions))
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

Outcome ReplaceProgram(const QString &folder, int waitMs, const std::function<void(int ms)> &wait)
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

    const QString error = replaceFile(source, target);
    if (!error.isEmpty())
        return failure(error);
    QFile::remove(folder + QStringLiteral("/myRErun.bat"));
    return {true, target, QString()};
}

}  // namespace updater
