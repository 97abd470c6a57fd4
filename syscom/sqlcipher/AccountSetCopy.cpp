#include "syscom/sqlcipher/AccountSetCopy.h"

#include "syscom/files/FailureText.h"
#include "syscom/files/PrivateFiles.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ImageCheck.h"
#include "syscom/sqlcipher/PageCheck.h"
#include "syscom/sqlcipher/PlainImage.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

    // The first column of the first row `sql` answers; empty when it answers no row or fails
    // (lastCode() tells which).
    QString firstValue(const char *sql)
    {
        QString answer;
        sqlite3_stmt *stmt = nullptr;
        m_rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (m_rc == SQLITE_OK) {
            m_rc = sqlite3_step(stmt);
            if (m_rc == SQLITE_ROW) {
                answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                m_rc = SQLITE_OK;
            } else if (m_rc == SQLITE_DONE) {
                m_rc = SQLITE_OK;
            } else {
                m_rc = sqlite3_errcode(m_db);  // the step's own code, not the finalize's
            }
        }
        sqlite3_finalize(stmt);
        return answer;
    }

    // The handle SQLite reads and writes the main database file through.
    sqlite3_file *mainFile() const
    {
        sqlite3_file *file = nullptr;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
            return nullptr;
        return file;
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
// A new copy is its owner's alone (0600), whatever the umask: every account set carries the
// same key.
void applyNewFilePermissions(const QString &path) { MakeFilePrivate(path); }

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reports progress at most once a step: the bytes copied, then the bytes the check reads.
class Progress
{
public:
    Progress(const AccountSetCopyOptions &options, qint64 fileSize)
        : m_report(options.progress), m_step(options.bytesPerStep > 0 ? options.bytesPerStep : 4 * 1024 * 1024),
          m_fileSize(fileSize), m_total(2 * fileSize)
    {}
    qint64 step() const { return m_step; }
    // `copied` bytes of the file are in the copy.
    void copied(qint64 copied) { report(copied); }
    // The check has read `read` bytes of the copy.
    void checked(qint64 read)
    {
        if (read - m_lastChecked < m_step)
            return;
        m_lastChecked = read;
        report(m_fileSize + std::min(read, m_fileSize));
    }
    void finished() { report(m_total); }

private:
    void report(qint64 done)
    {
        if (m_report)
            m_report(done, m_total);
    }

    std::function<void(qint64, qint64)> m_report;
    qint64 m_step;
    qint64 m_fileSize;
    qint64 m_total;
    qint64 m_lastChecked = 0;
};

// Writes all of `data` to `fd`; false with errno set otherwise.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QString writeFailure(const QString &path, int error)
{
    return FailureText(FailureOfErrno(error),
                       QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(path), systemText(error)));
}

// The page SQLite never writes: the one holding the lock byte at 1 GiB (files that large only).
qint64 lockBytePage(int pageSize) { return 0x40000000 / pageSize + 1; }

QString lengthMismatch(qint64 fileSize, qint64 pages, int pageSize)
{
    return DamagedText(0, QStringLiteral("文件长 %1 字节，而数据库记录的是 %2 页（%3 字节）：文件被截短或加长了。")
                              .arg(fileSize)
                              .arg(pages)
                              .arg(pages * pageSize));
}

QString zeroPageText(qint64 page) { return DamagedText(page, QStringLiteral("这一页全是零字节，数据没有写入。")); }

// What the copy of the pages found on the way, for the check of the copy.
struct CopiedPages {
    qint64 fileSize = 0;
    int pageSize = 0;
    qint64 firstZeroPage = 0;  // the first page of zeros (0: none); only a free page may be one
    int fd = -1;               // the copy, still to be flushed
    // The copied pages, decrypted on the way for the check (none when they do not fit in memory).
    std::unique_ptr<PlainImage> image;
    std::unique_ptr<ImageDecryption> decryption;
};

// Copies the database `src` is open on, page by page as it is on disk, to the empty file
// `copyPath`. The pages are read under a read transaction of `src`, through its own file handle.
// A file whose length is not the page count SQLite records is damaged (truncated, or with a hole
// or rubbish past its end) and not copied.
bool copyDatabaseBytes(RawConnection &src, const QString &copyPath, const QString &key, const AccountSetCopyOptions &options,
                       CopiedPages &copied, CopyFailure &failure, QString &errText)
{
    // A file left in WAL mode (the program never sets it) keeps committed rows beside the file;
    // the program's own connections turn it back into a rollback journal in the same way.
    if (src.firstValue("PRAGMA journal_mode=DELETE").compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        errText = QStringLiteral("无法读取源数据库的日志：") + src.message();
        return false;
    }
    // The first read takes the shared lock (rolling back a journal left by a crashed writer
    // first); the transaction keeps it until the pages are copied.
    if (src.exec("BEGIN; SELECT count(*) FROM sqlite_master") != SQLITE_OK) {
        if ((src.lastCode() & 0xff) == SQLITE_CORRUPT) {
            failure = CopyFailure::SourceDamaged;
            errText = DamagedText(0, src.message());
            return false;
        }
        errText = (isBusy(src.lastCode()) ? QStringLiteral("源数据库正被其它连接使用：") : QStringLiteral("无法读取源数据库："))
                  + src.message();
        return false;
    }
    const int pageSize = src.firstValue("PRAGMA page_size").toInt();
    const qint64 pageCount = src.firstValue("PRAGMA page_count").toLongLong();
    sqlite3_file *file = src.mainFile();
    sqlite3_int64 onDisk = 0;
    if (!file || pageSize <= 0 || pageCount <= 0 || file->pMethods->xFileSize(file, &onDisk) != SQLITE_OK) {
        errText = QStringLiteral("无法读取源数据库：") + src.message();
        return false;
    }
    if (onDisk != pageCount * pageSize) {
        failure = CopyFailure::SourceDamaged;
        errText = lengthMismatch(onDisk, pageCount, pageSize);
        return false;
    }
    copied.pageSize = pageSize;
    copied.fileSize = onDisk;
    Progress progress(options, onDisk);
    const qint64 pagesPerStep = std::max<qint64>(1, progress.step() / pageSize);
    // The pages are read into the image the check decrypts them in, where it fits in memory;
    // through a buffer otherwise.
    if (options.checkInMemory && PlainImage::fits(onDisk)) {
        auto image = std::make_unique<PlainImage>();
        QString noRoom;
        if (image->create(onDisk, noRoom)) {
            copied.image = std::move(image);
            copied.decryption = std::make_unique<ImageDecryption>(*copied.image, key, pageSize);
        }
    }
    QByteArray buffer(copied.image ? 0 : int(std::min(pagesPerStep, pageCount) * pageSize), Qt::Uninitialized);

    // The copy's own descriptor (the copy is locked through another one, by flock, which closing
    // this one leaves alone).
    struct Output {
        int fd;
        ~Output()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } out{::open(QFile::encodeName(copyPath).constData(), O_WRONLY | O_CLOEXEC)};
    if (out.fd < 0) {
        errText = writeFailure(copyPath, errno);
        return false;
    }
    for (qint64 first = 0; first < pageCount;) {
        const qint64 count = std::min(pagesPerStep, pageCount - first);
        const int bytes = int(count * pageSize);
        char *pages = copied.image ? copied.image->data() + first * pageSize : buffer.data();
        const int rc = file->pMethods->xRead(file, pages, bytes, first * pageSize);
        if (rc != SQLITE_OK) {
            errText = QStringLiteral("复制数据库时出错：") + QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        for (qint64 i = 0; i < count && copied.firstZeroPage == 0; ++i) {
            const qint64 page = first + i + 1;
            if (page != lockBytePage(pageSize) && AllZero(pages + i * pageSize, pageSize))
                copied.firstZeroPage = page;
        }
        if (!writeAll(out.fd, pages, bytes)) {
            errText = writeFailure(copyPath, errno);
            return false;
        }
        first += count;
        // The bytes written are the bytes the check decrypts.
        if (copied.decryption)
            copied.decryption->arrived(first);
        progress.copied(first * pageSize);
    }
    src.exec("COMMIT");  // other connections may commit again
    copied.fd = std::exchange(out.fd, -1);
    return true;
}

// Flushes the copy to the disk and closes it; false with errText set otherwise.
bool flushCopy(int fd, const QString &copyPath, QString &errText)
{
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errText = writeFailure(copyPath, error);
        return false;
    }
    if (::close(fd) != 0) {
        errText = writeFailure(copyPath, errno);
        return false;
    }
    return true;
}

// While it lives, notes the pages SQLite reads (and so decrypts and authenticates) from the
// database a connection is open on: the file handle's read routine is replaced by one that
// reads and then notes the page.
class PageReads
{
public:
    PageReads(sqlite3_file *file, qint64 pageCount, int pageSize, std::function<void(qint64)> onRead)
        : m_file(file), m_real(file ? file->pMethods : nullptr), m_pageSize(pageSize), m_read(pageCount + 1, false),
          m_onRead(std::move(onRead))
    {
        if (!m_file)
            return;
        m_noting = *m_real;
        m_noting.xRead = &PageReads::read;
        s_active = this;
        m_file->pMethods = &m_noting;
    }
    ~PageReads()
    {
        if (!m_file)
            return;
        m_file->pMethods = m_real;
        s_active = nullptr;
    }
    PageReads(const PageReads &) = delete;
    PageReads &operator=(const PageReads &) = delete;

    bool wasRead(qint64 page) const { return page < qint64(m_read.size()) && m_read[size_t(page)]; }
    // The page read last: the one SQLCipher refused when a read fails.
    qint64 lastPage() const { return m_lastPage; }

private:
    static int read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
    {
        PageReads *self = s_active;
        const int rc = self->m_real->xRead(file, buffer, amount, offset);
        if (amount == self->m_pageSize && offset % self->m_pageSize == 0) {
            const qint64 page = offset / self->m_pageSize + 1;
            if (page < qint64(self->m_read.size()))
                self->m_read[size_t(page)] = true;
            self->m_lastPage = page;
        }
        self->m_bytes += amount;
        if (self->m_onRead)
            self->m_onRead(self->m_bytes);
        return rc;
    }

    // Checks run one at a time, on one thread.
    static thread_local PageReads *s_active;
    sqlite3_file *m_file;
    const sqlite3_io_methods *m_real;
    sqlite3_io_methods m_noting{};
    int m_pageSize;
    std::vector<bool> m_read;
    std::function<void(qint64)> m_onRead;
    qint64 m_bytes = 0;
    qint64 m_lastPage = 0;
};

thread_local PageReads *PageReads::s_active = nullptr;

// The first page number a message of SQLite's integrity check names ("Page 7: ...", "On tree
// page 7 cell 2: ..."), or 0.
qint64 pageNamedIn(const QString &message)
{
    static const QRegularExpression page(QStringLiteral("[Pp]age (\\d+)"));
    const auto m = page.match(message);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// The check of a copy too large for memory: SQLite's integrity check through the cipher reads
// every page in use (authenticating it) and checks every table and index; the pages it does not
// read (free pages) are authenticated from their bytes.
bool checkThroughCipher(RawConnection &check, const QString &copyPath, const CopiedPages &copied, const QString &key,
                        Progress &progress, const std::function<bool(qint64, const QString &)> &damaged)
{
    // Every page read once: a cache as large as the file (up to 1 GiB) keeps the index checks
    // from decrypting the same pages again.
    const qint64 cacheKiB = std::min<qint64>(copied.fileSize / 1024 + 1024, 1024 * 1024);
    check.exec(QByteArray("PRAGMA cache_size=-" + QByteArray::number(cacheKiB)).constData());
    const qint64 pageCount = copied.fileSize / copied.pageSize;
    PageReads reads(check.mainFile(), pageCount, copied.pageSize, [&progress](qint64 read) { progress.checked(read); });
    const QString answer = check.firstValue("PRAGMA integrity_check(1)");
    if (answer != QLatin1String("ok")) {
        if (answer.isEmpty())  // the statement itself failed: on the page it read last
            return damaged(reads.lastPage(), check.message());
        return damaged(pageNamedIn(answer), answer);
    }
    // The pages the check did not read (free pages, and the lock-byte page SQLite never writes).
    const qint64 forged = FirstForgedPage(copyPath, key, copied.pageSize, [&](qint64 page) {
        return reads.wasRead(page) || page == lockBytePage(copied.pageSize);
    });
    if (forged != 0)
        return damaged(std::max<qint64>(forged, 0), QStringLiteral("这一页未通过校验。"));
    return true;
}

// The check of a copy decrypted in memory on the way: every page authenticated as it was
// decrypted, then the structural check of the plain pages (CheckPlainImage), which is as strong
// as SQLite's integrity check.
bool checkInMemory(const CopiedPages &copied, Progress &progress, const std::function<bool(qint64, const QString &)> &damaged,
                   QString &errText)
{
    const qint64 forged = copied.decryption->finish(copied.fileSize / copied.pageSize);
    if (forged < 0) {
        errText = QStringLiteral("无法设置数据库密码。");
        return false;
    }
    if (forged > 0)
        return damaged(forged, QStringLiteral("这一页未通过校验。"));
    // The decryption was the first half of the check's work, its parts the second.
    progress.checked(copied.fileSize / 2);
    const ImageCheckResult result = CheckPlainImage(*copied.image, copied.pageSize, [&](int done, int all) {
        progress.checked(copied.fileSize / 2 + copied.fileSize / 2 * done / std::max(all, 1));
    });
    if (!result.whole)
        return damaged(result.page, result.detail);
    return true;
}

// Proves the copy whole before it may replace anything: it is encrypted, opens with the key and
// holds the required tables; every page is as SQLCipher wrote it (a page of zeros is allowed
// only where the structural check finds no use for it: a free page); and the structural check,
// as strong as SQLite's integrity check, passes: it finds what the bytes alone cannot show, a
// page of zeros where data belongs, pages from different moments, an index out of step with its
// table.
bool checkCopy(const QString &copyPath, const CopiedPages &copied, const QString &key, const AccountSetCopyOptions &options,
               Progress &progress, CopyFailure &failure, QString &errText)
{
    if (IsPlainSqliteFile(copyPath)) {
        errText = QStringLiteral("复制的文件没有加密，已放弃。");
        return false;
    }
    // A failure of the check names the page of zeros the copy met, where there was one: the
    // check's own words describe only what follows from it.
    const auto damaged = [&](qint64 page, const QString &detail) {
        failure = CopyFailure::SourceDamaged;
        errText = copied.firstZeroPage > 0 ? zeroPageText(copied.firstZeroPage) + QLatin1Char('\n') + detail
                                           : DamagedText(page, detail);
        return false;
    };
    // Opening it with the key tells a file of another kind or key from a damaged one.
    RawConnection check;
    if (!check.open(copyPath, SQLITE_OPEN_READONLY, key, options.lockTimeoutMs, errText)) {
        if ((check.lastCode() & 0xff) == SQLITE_CORRUPT || (check.lastCode() & 0xff) == SQLITE_NOTADB)
            return damaged(0, check.message());
        return false;
    }
    const QStringList tables = check.tables();
    if (check.lastCode() != SQLITE_OK)
        return damaged(0, check.message());
    for (const QString &required : options.requiredTables) {
        if (!tables.contains(required, Qt::CaseInsensitive)) {
            errText = QStringLiteral("复制的文件中没有表 %1。").arg(required);
            return false;
        }
    }
    const bool whole = copied.image ? checkInMemory(copied, progress, damaged, errText)
                                    : checkThroughCipher(check, copyPath, copied, key, progress, damaged);
    if (whole)
        progress.finished();
    return whole;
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

bool FirstPageIsBlank(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The smallest page SQLite knows: the account sets' pages are larger.
    const QByteArray start = file.read(512);
    return start.size() == 512 && AllZero(start.constData(), start.size());
}

QString DamageFoundOnOpening(const QString &path, const QString &key)
{
    if (FirstPageIsBlank(path))
        return zeroPageText(1);
    RawConnection probe;
    QString errText;
    if (!probe.open(path, SQLITE_OPEN_READONLY, key, 0, errText) && (probe.lastCode() & 0xff) == SQLITE_CORRUPT)
        return DamagedText(0, errText);
    return QString();
}

QString DamagedText(qint64 page, const QString &detail)
{
    return (page > 0 ? QStringLiteral("数据库文件已损坏（第 %1 页）：").arg(page) : QStringLiteral("数据库文件已损坏："))
        + detail;
}

bool CopyAccountSet(const QString &source, const QString &target, const QString &key, QString &errText,
                    const AccountSetCopyOptions &options, CopyFailure *failure)
{
    CopyFailure ignored = CopyFailure::None;
    CopyFailure &why = failure ? *failure : ignored;
    why = CopyFailure::None;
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
    // SQLite reads a file whose first page is blank as no database at all: it is damaged.
    if (FirstPageIsBlank(source)) {
        why = CopyFailure::SourceDamaged;
        errText = zeroPageText(1);
        return false;
    }
    CopyTempFile copy;
    if (!copy.create(targetInfo.absolutePath(), errText))
        return false;
    CopiedPages copied;
    {
        RawConnection src;
        if (!src.open(source, SQLITE_OPEN_READWRITE, key, options.lockTimeoutMs, errText)) {
            if (isBusy(src.lastCode())) {
                errText = QStringLiteral("源数据库正被其它连接使用：") + src.message();
            } else if ((src.lastCode() & 0xff) == SQLITE_CORRUPT) {
                why = CopyFailure::SourceDamaged;
                errText = DamagedText(0, src.message());
            }
            return false;
        }
        if (!copyDatabaseBytes(src, copy.path(), key, options, copied, why, errText))
            return false;
    }

    // The copy must be encrypted, open with the key and be whole. The disk flushes the copy
    // meanwhile (the check reads it from the page cache).
    bool flushed = false;
    QString flushError;
    std::thread flushing([&flushed, &flushError, fd = copied.fd, copyPath = copy.path()] {
        flushed = flushCopy(fd, copyPath, flushError);
    });
    Progress progress(options, copied.fileSize);
    const bool whole = checkCopy(copy.path(), copied, key, options, progress, why, errText);
    flushing.join();
    if (!whole)
        return false;
    if (!flushed) {
        errText = flushError;
        return false;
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
        errText = error == ENAMETOOLONG ? nameTooLong(finalTarget) : writeFailure(finalTarget, error);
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
