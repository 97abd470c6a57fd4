#include "syscom/sqlcipher/AccountSetCopy.h"

#include "syscom/files/PrivateFiles.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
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

// Reports progress at most once a step: the bytes copied, then the bytes the quick check reads.
class Progress
{
public:
    Progress(const AccountSetCopyOptions &options, qint64 fileSize)
        : m_report(options.progress), m_step(options.bytesPerStep > 0 ? options.bytesPerStep : 4 * 1024 * 1024),
          m_fileSize(fileSize), m_total(options.checkIntegrity ? 2 * fileSize : fileSize)
    {}
    qint64 step() const { return m_step; }
    // `copied` bytes of the file are in the copy.
    void copied(qint64 copied) { report(copied); }
    // The quick check has read `read` bytes of the copy.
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

// Checks the pages of an encrypted account set as they are on disk, without decrypting them, as
// SQLCipher checks each page it reads: a page ends with the encryption's IV and an HMAC-SHA1
// over its encrypted bytes, the IV and its page number (4 bytes, little endian). The HMAC key is
// derived (PBKDF2-HMAC-SHA1, two rounds) from the database key and the file's salt (the first 16
// bytes of page 1, which are not encrypted) with every byte XORed with 0x3a. A page of zeros is
// one SQLite never wrote: SQLCipher reads it as an empty page, and so it passes here too.
class PageAuthenticator
{
public:
    PageAuthenticator() = default;
    ~PageAuthenticator()
    {
        EVP_MAC_CTX_free(m_context);
        EVP_MAC_free(m_mac);
    }
    PageAuthenticator(const PageAuthenticator &) = delete;
    PageAuthenticator &operator=(const PageAuthenticator &) = delete;

    // `rawKey` is the 32-byte database key, `firstPage` the file's first page as on disk.
    bool init(const QByteArray &rawKey, const char *firstPage, int pageSize)
    {
        if (pageSize <= kSaltSize + kReserve || rawKey.size() != kKeySize)
            return false;
        m_pageSize = pageSize;
        unsigned char salt[kSaltSize];
        for (int i = 0; i < kSaltSize; ++i)
            salt[i] = static_cast<unsigned char>(firstPage[i]) ^ kHmacSaltMask;
        unsigned char hmacKey[kKeySize];
        if (PKCS5_PBKDF2_HMAC(rawKey.constData(), kKeySize, salt, kSaltSize, kHmacKeyRounds, EVP_sha1(), kKeySize, hmacKey) != 1)
            return false;
        m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_context = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
        return m_context && EVP_MAC_init(m_context, hmacKey, kKeySize, params) == 1;
    }

    // True when page `pageNumber` (counted from 1) is as SQLCipher wrote it.
    bool isIntact(const char *page, quint32 pageNumber)
    {
        // Page 1 starts with the salt; the encrypted part follows it.
        const int offset = pageNumber == 1 ? kSaltSize : 0;
        const auto *data = reinterpret_cast<const unsigned char *>(page) + offset;
        const int signedSize = m_pageSize - offset - kReserve + kIvSize;
        const unsigned char number[4] = {static_cast<unsigned char>(pageNumber), static_cast<unsigned char>(pageNumber >> 8),
                                         static_cast<unsigned char>(pageNumber >> 16), static_cast<unsigned char>(pageNumber >> 24)};
        unsigned char code[EVP_MAX_MD_SIZE];
        size_t codeSize = 0;
        const bool computed = EVP_MAC_init(m_context, nullptr, 0, nullptr) == 1 && EVP_MAC_update(m_context, data, size_t(signedSize)) == 1
                              && EVP_MAC_update(m_context, number, sizeof number) == 1
                              && EVP_MAC_final(m_context, code, &codeSize, sizeof code) == 1 && codeSize == kHmacSize;
        if (computed && std::memcmp(code, data + signedSize, kHmacSize) == 0)
            return true;
        return std::all_of(page, page + m_pageSize, [](char c) { return c == 0; });
    }

private:
    static constexpr int kKeySize = 32;
    static constexpr int kSaltSize = 16;
    static constexpr int kIvSize = 16;
    static constexpr int kHmacSize = 20;
    static constexpr int kReserve = 48;  // IV and HMAC, rounded up to the cipher's 16-byte blocks
    static constexpr unsigned char kHmacSaltMask = 0x3a;
    static constexpr int kHmacKeyRounds = 2;

    EVP_MAC *m_mac = nullptr;
    EVP_MAC_CTX *m_context = nullptr;
    int m_pageSize = 0;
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
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("磁盘空间不足，无法写入副本：") + systemText(error);
    return QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(path), systemText(error));
}

QString damagedPage(qint64 pageNumber)
{
    return QStringLiteral("源数据库文件已损坏，无法完整读取：第 %1 页未通过校验。").arg(pageNumber);
}

// Copies the database `src` is open on (keyed with `key`), page by page as it is on disk, to the
// empty file `copyPath`, checking each page on the way, and flushes the copy to the disk. The
// pages are read under a read transaction of `src`, through its own file handle.
bool copyDatabaseBytes(RawConnection &src, const QString &key, const QString &copyPath, const AccountSetCopyOptions &options,
                       qint64 &fileSize, QString &errText)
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
        errText = (isBusy(src.lastCode()) ? QStringLiteral("源数据库正被其它连接使用：") : QStringLiteral("无法读取源数据库："))
                  + src.message();
        return false;
    }
    const int pageSize = src.firstValue("PRAGMA page_size").toInt();
    const qint64 pageCount = src.firstValue("PRAGMA page_count").toLongLong();
    sqlite3_file *file = src.mainFile();
    if (!file || pageSize <= 0 || pageCount <= 0) {
        errText = QStringLiteral("无法读取源数据库：") + src.message();
        return false;
    }
    fileSize = pageCount * pageSize;
    Progress progress(options, fileSize);
    const qint64 pagesPerStep = std::max<qint64>(1, progress.step() / pageSize);
    QByteArray buffer(int(std::min(pagesPerStep, pageCount) * pageSize), Qt::Uninitialized);
    PageAuthenticator pages;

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
        // A short read fills the rest with zeros: pages SQLite reads as empty, as the copy will.
        const int rc = file->pMethods->xRead(file, buffer.data(), bytes, first * pageSize);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) {
            errText = QStringLiteral("复制数据库时出错：") + QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        // SQLCipher has just read page 1 with the key: should it fail here, the pages are not
        // laid out as this check expects, and no page could be checked.
        if (first == 0
            && (!pages.init(QByteArray::fromHex(SqlCipherKey(key).chopped(1).mid(2)), buffer.constData(), pageSize)
                || !pages.isIntact(buffer.constData(), 1))) {
            errText = QStringLiteral("无法校验数据库的页面：加密格式与本程序所用的不同。");
            return false;
        }
        for (qint64 i = 0; i < count; ++i) {
            if (!pages.isIntact(buffer.constData() + i * pageSize, quint32(first + i + 1))) {
                errText = damagedPage(first + i + 1);
                return false;
            }
        }
        if (!writeAll(out.fd, buffer.constData(), bytes)) {
            errText = writeFailure(copyPath, errno);
            return false;
        }
        first += count;
        progress.copied(first * pageSize);
    }
    src.exec("COMMIT");  // other connections may commit again
    const int fd = std::exchange(out.fd, -1);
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

// While it lives, counts the bytes SQLite reads from the database a connection is open on:
// the file handle's read routine is replaced by one that counts and then reads.
class ReadCounter
{
public:
    ReadCounter(sqlite3_file *file, std::function<void(qint64)> onRead)
        : m_file(file), m_real(file ? file->pMethods : nullptr), m_onRead(std::move(onRead))
    {
        if (!m_file)
            return;
        m_counting = *m_real;
        m_counting.xRead = &ReadCounter::read;
        s_active = this;
        m_file->pMethods = &m_counting;
    }
    ~ReadCounter()
    {
        if (!m_file)
            return;
        m_file->pMethods = m_real;
        s_active = nullptr;
    }
    ReadCounter(const ReadCounter &) = delete;
    ReadCounter &operator=(const ReadCounter &) = delete;

private:
    static int read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
    {
        ReadCounter *self = s_active;
        const int rc = self->m_real->xRead(file, buffer, amount, offset);
        self->m_read += amount;
        if (self->m_onRead)
            self->m_onRead(self->m_read);
        return rc;
    }

    // Copies run one at a time, on one thread.
    static thread_local ReadCounter *s_active;
    sqlite3_file *m_file;
    const sqlite3_io_methods *m_real;
    sqlite3_io_methods m_counting{};
    std::function<void(qint64)> m_onRead;
    qint64 m_read = 0;
};

thread_local ReadCounter *ReadCounter::s_active = nullptr;

// Opens the copy with the key and checks that it holds the required tables and, when asked,
// passes SQLite's quick check.
bool checkCopy(const QString &copyPath, const QString &key, const AccountSetCopyOptions &options, Progress &progress,
               QString &errText)
{
    RawConnection check;
    if (!check.open(copyPath, SQLITE_OPEN_READONLY, key, options.lockTimeoutMs, errText))
        return false;
    const QStringList tables = check.tables();
    for (const QString &required : options.requiredTables) {
        if (!tables.contains(required, Qt::CaseInsensitive)) {
            errText = QStringLiteral("复制的文件中没有表 %1。").arg(required);
            return false;
        }
    }
    if (options.checkIntegrity) {
        QString answer;
        {
            ReadCounter counter(check.mainFile(), [&progress](qint64 read) { progress.checked(read); });
            answer = check.firstValue("PRAGMA quick_check(1)");
        }
        if (answer != QLatin1String("ok")) {
            errText = QStringLiteral("数据库文件已损坏：") + (answer.isEmpty() ? check.message() : answer);
            return false;
        }
    }
    progress.finished();
    return true;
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
    qint64 fileSize = 0;
    {
        RawConnection src;
        if (!src.open(source, SQLITE_OPEN_READWRITE, key, options.lockTimeoutMs, errText)) {
            if (isBusy(src.lastCode()))
                errText = QStringLiteral("源数据库正被其它连接使用：") + src.message();
            return false;
        }
        if (!copyDatabaseBytes(src, key, copy.path(), options, fileSize, errText))
            return false;
    }

    // The copy must be encrypted, open with the key and hold what the caller needs.
    if (IsPlainSqliteFile(copy.path())) {
        errText = QStringLiteral("复制的文件没有加密，已放弃。");
        return false;
    }
    Progress progress(options, fileSize);
    if (!checkCopy(copy.path(), key, options, progress, errText))
        return false;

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
