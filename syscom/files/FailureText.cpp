/*
 * Maps engine and system error codes to a Failure kind, and words each kind as one fixed sentence
 * with the raw detail on the line below. FailureOfSystemText recognises error texts by matching
 * them against the system's strerror texts and a few English phrasings, then passes the matched
 * number to FailureOfErrno, so text and number give the same kind. IsWorded checks whether a text
 * already starts with one of these sentences, so a message is not worded twice.
 */
#include "syscom/files/FailureText.h"

#include <sqlite3.h>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace vl {

QString FailureSentence(Failure kind)
{
    switch (kind) {
    case Failure::DiskFull:
        return QStringLiteral("磁盘空间不足，无法写入。请清理磁盘或换一个磁盘后再试。");
    case Failure::ReadOnly:
        return QStringLiteral("文件或所在的磁盘是只读的，无法写入。");
    case Failure::Locked:
        return QStringLiteral("另一个程序实例正在使用此帐套，请稍后再试。");
    case Failure::Damaged:
        return QStringLiteral("帐套文件已损坏。请不要再修改它，用最近的备份恢复帐套（数据维护 > 数据恢复）。");
    case Failure::NotAccountSet:
        return QStringLiteral("该文件不是本系统的帐套文件，或数据库密码不对。");
    case Failure::PermissionDenied:
        return QStringLiteral("没有访问该文件的权限。");
    case Failure::Replaced:
        return QStringLiteral("帐套文件已被另一个程序实例替换（例如恢复了备份），请重新操作。");
    case Failure::Other:
        break;
    }
    // Other, and any value not named in the switch, gets this generic sentence.
    return QStringLiteral("操作失败。");
}

QString FailureText(Failure kind, const QString &detail)
{
    const QString sentence = FailureSentence(kind);
    const QString rest = detail.trimmed();
    // Detail "   " trims to empty and gives the sentence alone; a detail equal to the sentence is
    // not repeated on the next line.
    if (rest.isEmpty() || rest == sentence)
        return sentence;
    return sentence + QLatin1Char('\n') + rest;
}

Failure FailureOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // a file-size limit: no room for the file as it grows
        return Failure::DiskFull;
    case EROFS:
        return Failure::ReadOnly;
    case EACCES:
    case EPERM:
        return Failure::PermissionDenied;
    case EWOULDBLOCK:
        return Failure::Locked;
    default:
        return Failure::Other;
    }
}

Failure FailureOfSystemText(const QString &text)
{
    // Qt words the most common errors itself (in English), the rest with the system's text.
    static const struct {
        int error;
        const char *qtText;
    } known[] = {{ENOSPC, "No space left on device"}, {EDQUOT, nullptr}, {EFBIG, nullptr},
                 {EROFS, nullptr},                     {EACCES, "Permission denied"}, {EPERM, nullptr}};
    // The first matching entry wins. Entries with a null qtText match only by the system's text.
    for (const auto &k : known) {
        // Qt's contains() finds an empty string in every text, so an empty system text is skipped
        // rather than matching everything.
        const QString system = QString::fromLocal8Bit(std::strerror(k.error));
        if ((!system.isEmpty() && text.contains(system)) || (k.qtText && text.contains(QLatin1String(k.qtText))))
            return FailureOfErrno(k.error);
    }
    return Failure::Other;
}

Failure FailureOfSqlite(int code)
{
    // Tested before masking: this extended code's low byte is SQLITE_READONLY, so after masking it
    // would come out as ReadOnly.
    if (code == SQLITE_READONLY_DBMOVED)
        return Failure::Replaced;
    // An extended code keeps its primary code in the low 8 bits, so SQLITE_BUSY_SNAPSHOT, for
    // example, is handled as SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return Failure::DiskFull;
    case SQLITE_READONLY:
        return Failure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:  // a file that opened as an account set and no longer reads as one
        return Failure::Damaged;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Failure::PermissionDenied;
    default:
        return Failure::Other;
    }
}

bool IsWorded(const QString &text)
{
    for (Failure kind : {Failure::DiskFull, Failure::ReadOnly, Failure::Locked, Failure::Damaged, Failure::NotAccountSet,
                         Failure::PermissionDenied, Failure::Replaced, Failure::Other}) {
        // startsWith rather than equality, so a FailureText result that carries a detail line
        // still counts as worded.
        if (text.startsWith(FailureSentence(kind)))
            return true;
    }
    return false;
}

}  // namespace vl
