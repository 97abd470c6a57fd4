#include "syscom/AccountSetCopy.h"

#include "syscom/CopyTempFile.h"
#include "syscom/DbConnection.h"
#include "syscom/SqlCipherDriver.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SQLITE_HAS_CODEC
#error "SQLITE_HAS_CODEC must be defined: without it sqlite3_key is not declared"
#endif

namespace vl {

namespace {

QString sqliteText(sqlite3 *db, int rc)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (!text.isEmpty() && text != QLatin1String("not an error"))
        return text;
    return QString::fromUtf8(sqlite3_errstr(rc));
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString nameTooLong(const QString &target)
{
    return QStringLiteral("文件名太长，无法写入“%1”：文件名最多 %2 字节（一个汉字占 3 字节），请使用较短的文件名。")
        .arg(QDir::toNativeSeparators(target))
        .arg(NAME_MAX);
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// One raw connection, keyed and checked like the program's own connections, closed on every
// way out.
class RawConnection
{
public:
    RawConnection() = default;
    ~RawConnection() { close(); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    sqlite3 *handle() const { return m_db; }
    int lastCode() const { return m_rc; }

    // Opens and keys `path` and reads its schema (a wrong key shows only at the first read).
    bool open(const QString &path, int flags, const QString &key, int timeoutMs, QString &errText)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_rc != SQLITE_OK)
            return fail(QStringLiteral("无法打开文件“%1”：").arg(path), errText);
        m_rc = KeyAccountSetHandle(m_db, key);
        if (m_rc != SQLITE_OK)
            return fail(QStringLiteral("无法设置数据库密码："), errText);
        if (!cipherInUse()) {
            errText = QStringLiteral("数据库加密组件（SQLCipher）未在使用，拒绝复制。");
            close();
            return false;
        }
        sqlite3_busy_timeout(m_db, timeoutMs);
        RegisterAccountSetFunctions(m_db);  // the indexes on year(), month(), day() use them
        m_rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if ((m_rc & 0xff) == SQLITE_NOTADB) {
            errText = QStringLiteral("“%1”不是数据库文件，或数据库密码不对。").arg(path);
            close();
            return false;
        }
        if (m_rc != SQLITE_OK)
            return fail(QStringLiteral("无法读取“%1”：").arg(path), errText);
        return true;
    }

    int exec(const char *sql)
    {
        m_rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        return m_rc;
    }

    QString message() const { return sqliteText(m_db, m_rc); }

    // Closes the connection; false when SQLite could not close it.
    bool close()
    {
        if (!m_db)
            return true;
        const int rc = sqlite3_close(m_db);
        m_db = nullptr;
        return rc == SQLITE_OK;
    }

    QStringList tables()
    {
        QStringList names;
        sqlite3_stmt *stmt = nullptr;
        m_rc = sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &stmt, nullptr);
        if (m_rc == SQLITE_OK) {
            while ((m_rc = sqlite3_step(stmt)) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (m_rc == SQLITE_DONE)
                m_rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return names;
    }

    // "ok", or the first problem PRAGMA quick_check reports.
    QString quickCheck()
    {
        QString answer;
        sqlite3_stmt *stmt = nullptr;
        m_rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (m_rc == SQLITE_OK && (m_rc = sqlite3_step(stmt)) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (answer.isEmpty())
            answer = message();
        return answer;
    }

private:
    bool fail(const QString &what, QString &errText)
    {
        errText = what + message();
        close();
        return false;
    }

    bool cipherInUse()
    {
        sqlite3_stmt *stmt = nullptr;
        bool cipher = false;
        if (sqlite3_prepare_v2(m_db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) && *sqlite3_column_text(stmt, 0) != '\0')
            cipher = true;
        sqlite3_finalize(stmt);
        return cipher;
    }

    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// The file a target path finally names: a symbolic link is followed, so the link survives.
QString resolveTarget(const QString &target)
{
    const QFileInfo info(target);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    return QFileInfo(info.absoluteDir(), info.symLinkTarget()).absoluteFilePath();  // a dangling link
}

// The permissions a new file gets from the process's umask.
void applyNewFilePermissions(const QString &path)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Runs the online backup from `src` onto `dst`, reporting progress. A copy that another
// connection keeps restarting by writing to the source is finished in one step.
bool runBackup(RawConnection &src, RawConnection &dst, const AccountSetCopyOptions &options, QString &errText)
{
    sqlite3_backup *backup = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!backup) {
        errText = QStringLiteral("无法开始复制：") + sqliteText(dst.handle(), sqlite3_errcode(dst.handle()));
        return false;
    }
    int pages = options.pagesPerStep > 0 ? options.pagesPerStep : 2048;
    int restarts = 0;
    int lastRemaining = -1;
    QElapsedTimer waiting;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            waiting.invalidate();
            const int total = sqlite3_backup_pagecount(backup);
            const int remaining = sqlite3_backup_remaining(backup);
            if (options.progress)
                options.progress(total - remaining, total);
            if (rc == SQLITE_DONE)
                break;
            if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= 3)
                pages = -1;
            lastRemaining = remaining;
            continue;
        }
        if (isBusy(rc)) {
            if (!waiting.isValid())
                waiting.start();
            if (waiting.elapsed() <= options.lockTimeoutMs) {
                sqlite3_sleep(20);
                continue;
            }
        }
        break;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE && finished == SQLITE_OK)
        return true;
    const int code = rc != SQLITE_DONE ? rc : finished;
    const QString detail = sqliteText(dst.handle(), code);
    switch (code & 0xff) {
    case SQLITE_FULL:
        errText = QStringLiteral("磁盘空间不足，无法写入副本：") + detail;
        break;
    case SQLITE_ERROR:  // SQLCipher reports a page that fails its check this way
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        errText = QStringLiteral("源数据库文件已损坏，无法完整读取：") + detail;
        break;
    default:
        errText = QStringLiteral("复制数据库时出错：") + detail;
        break;
    }
    return false;
}

}  // namespace

bool IsSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsPlainSqliteFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

bool CopyAccountSet(const QString &source, const QString &target, const QString &key, QString &errText,
                    const AccountSetCopyOptions &options)
{
    errText.clear();
    if (!QFileInfo(source).isFile()) {
        errText = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(source));
        return false;
    }
    if (IsSameFile(source, target)) {
        errText = QStringLiteral("源文件与目标文件是同一个文件。");
        return false;
    }
    const QString finalTarget = resolveTarget(target);
    const QFileInfo targetInfo(finalTarget);
    if (targetInfo.isDir()) {
        errText = QStringLiteral("“%1”是一个文件夹，不能用作目标文件。").arg(QDir::toNativeSeparators(finalTarget));
        return false;
    }
    // A read-only file is not replaced: neither one this user may not write nor one that no one
    // may write (the owner's choice holds for the superuser too).
    if (targetInfo.isFile()
        && (!targetInfo.isWritable()
            || !(targetInfo.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))) {
        errText = QStringLiteral("“%1”是只读文件，不能覆盖。").arg(QDir::toNativeSeparators(finalTarget));
        return false;
    }

    if (QFile::encodeName(targetInfo.fileName()).size() > NAME_MAX) {
        errText = nameTooLong(finalTarget);
        return false;
    }
    // Copies left behind by a copy that was killed take the disk's space and hold customer data.
    RemoveStaleCopies(targetInfo.absolutePath());
    // No connection of this process may stay open on either file: the target is replaced under
    // it, and a connection on the source would keep reading a file the user takes for copied.
    if (!CloseConnectionsTo(source, errText) || !CloseConnectionsTo(finalTarget, errText))
        return false;
    CopyTempFile copy;
    if (!copy.create(targetInfo.absolutePath(), errText))
        return false;
    {
        RawConnection src;
        if (!src.open(source, SQLITE_OPEN_READWRITE, key, options.lockTimeoutMs, errText))
            return false;
        RawConnection dst;
        if (!dst.open(copy.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key, options.lockTimeoutMs, errText))
            return false;
        if (!runBackup(src, dst, options, errText))
            return false;
        if (!dst.close()) {
            errText = QStringLiteral("无法关闭复制的文件。");
            return false;
        }
    }

    // The copy must be encrypted, open with the key and hold what the caller needs.
    if (IsPlainSqliteFile(copy.path())) {
        errText = QStringLiteral("复制的文件没有加密，已放弃。");
        return false;
    }
    {
        RawConnection check;
        if (!check.open(copy.path(), SQLITE_OPEN_READONLY, key, options.lockTimeoutMs, errText))
            return false;
        const QStringList tables = check.tables();
        for (const QString &required : options.requiredTables) {
            if (!tables.contains(required, Qt::CaseInsensitive)) {
                errText = QStringLiteral("复制的文件中没有表 %1。").arg(required);
                return false;
            }
        }
        if (options.checkIntegrity) {
            const QString answer = check.quickCheck();
            if (answer != QLatin1String("ok")) {
                errText = QStringLiteral("数据库文件已损坏：") + answer;
                return false;
            }
        }
    }

    if (targetInfo.exists()) {
        const QFileDevice::Permissions permissions = QFile::permissions(finalTarget);
        if (permissions)
            QFile::setPermissions(copy.path(), permissions);
    } else {
        applyNewFilePermissions(copy.path());
    }

    // While the file is replaced no other connection may be half-way through a write on it:
    // an exclusive lock waits for running transactions (and rolls back a journal left by a
    // crashed writer). A target that does not open as an account set needs no lock; a
    // journal beside it belongs to the old contents.
    RawConnection lock;
    bool locked = false;
    bool dropOldJournal = false;
    if (targetInfo.isFile()) {
        QString ignored;
        if (lock.open(finalTarget, SQLITE_OPEN_READWRITE, key, options.lockTimeoutMs, ignored)) {
            const int rc = lock.exec("BEGIN EXCLUSIVE");
            if (rc == SQLITE_OK) {
                locked = true;
            } else if (isBusy(rc)) {
                errText = QStringLiteral("目标数据库正被其它连接使用：") + lock.message();
                return false;
            } else {
                lock.close();
                dropOldJournal = true;
            }
        } else if (isBusy(lock.lastCode())) {
            errText = QStringLiteral("目标数据库正被其它连接使用：") + ignored;
            return false;
        } else {
            dropOldJournal = true;
        }
    } else {
        // No file: a journal under its name was left by one that is gone, and would be played
        // back into the copy as soon as the copy is opened.
        const QString staleJournal = finalTarget + QLatin1String("-journal");
        if (QFileInfo::exists(staleJournal) && !QFile::remove(staleJournal)) {
            errText = QStringLiteral("无法删除旧的日志文件“%1”。").arg(QDir::toNativeSeparators(staleJournal));
            return false;
        }
    }

    copy.unlock();
    if (::rename(QFile::encodeName(copy.path()).constData(), QFile::encodeName(finalTarget).constData()) != 0) {
        const int error = errno;
        errText = error == ENAMETOOLONG ? nameTooLong(finalTarget)
                                        : QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(finalTarget), systemText(error));
        return false;
    }
    copy.keep();
    syncFolder(targetInfo.absolutePath());
    if (locked)
        lock.exec("ROLLBACK");
    lock.close();
    if (dropOldJournal)
        QFile::remove(finalTarget + QLatin1String("-journal"));
    return true;
}

}  // namespace vl
