#include "syscom/sqlcipher/PlainImage.h"

#include "syscom/sqlcipher/PageCheck.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <sqlite3.h>

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vl {

namespace {

// A page run taken at a time: large enough to keep the lock rare, small enough to share the work.
constexpr qint64 kPagesPerTake = 256;

// The page SQLite never writes: the one holding the lock byte at 1 GiB (files that large only).
qint64 lockBytePage(int pageSize) { return 0x40000000 / pageSize + 1; }

// SQLite's own file system, except that a name is taken as it is: the image is opened through
// /proc/self/fd/N, a link SQLite would otherwise follow to a name that cannot be opened.
int nameAsGiven(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (int(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

const char *imageVfs()
{
    static const char *name = [] {
        static sqlite3_vfs vfs = *sqlite3_vfs_find("unix");
        vfs.zName = "kv-plain-image";
        vfs.xFullPathname = &nameAsGiven;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

}  // namespace

PlainImage::~PlainImage()
{
    if (m_data)
        ::munmap(m_data, size_t(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PlainImage::fits(qint64 bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageBytes > 0 && bytes <= qint64(pages) / 4 * pageBytes;
}

bool PlainImage::create(qint64 bytes, QString &errText)
{
    const auto noMemory = [&errText](int error) {
        errText = QStringLiteral("内存不足，无法检查数据库：") + QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    m_fd = ::memfd_create("kv-check", MFD_CLOEXEC);
    if (m_fd < 0 || ::ftruncate(m_fd, bytes) != 0)
        return noMemory(errno);
    // The memory is taken now, so that a lack of it shows here and not as a fault on first use.
    if (const int error = ::posix_fallocate(m_fd, 0, bytes); error != 0)
        return noMemory(error);
    void *data = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (data == MAP_FAILED)
        return noMemory(errno);
    m_data = static_cast<char *>(data);
    m_size = bytes;
    return true;
}

sqlite3 *PlainImage::open(QString &errText) const
{
    // Immutable: no locks, no journal; the file is read through memory mapping.
    const QByteArray uri = "file:/proc/self/fd/" + QByteArray::number(m_fd) + "?immutable=1";
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, imageVfs());
    if (rc != SQLITE_OK) {
        errText = QStringLiteral("无法打开解密后的数据库：") + QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_exec(db, QByteArray("PRAGMA mmap_size=" + QByteArray::number(m_size)).constData(), nullptr, nullptr, nullptr);
    RegisterAccountSetFunctions(db);  // indexes and conditions of older account sets use them
    return db;
}

ImageDecryption::ImageDecryption(PlainImage &image, const QString &key, int pageSize)
    : m_image(image), m_key(key), m_pageSize(pageSize), m_thread([this] { work(); })
{
}

ImageDecryption::~ImageDecryption()
{
    {
        std::lock_guard lock(m_mutex);
        m_allArrived = true;
        m_next = m_arrived + 1;  // an abandoned copy: nothing more to do
    }
    m_more.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ImageDecryption::arrived(qint64 pages)
{
    {
        std::lock_guard lock(m_mutex);
        // The salt is kept before page 1 can be decrypted (which puts SQLite's header there).
        if (m_arrived == 0 && pages > 0)
            std::memcpy(m_salt, m_image.data(), sizeof m_salt);
        m_arrived = pages;
    }
    m_more.notify_all();
}

qint64 ImageDecryption::finish(qint64 pages)
{
    arrived(pages);
    {
        std::lock_guard lock(m_mutex);
        m_allArrived = true;
    }
    m_more.notify_all();
    work();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_firstForged;
}

bool ImageDecryption::take(qint64 &first, qint64 &count, std::unique_lock<std::mutex> &lock)
{
    // After a page that fails, the rest is not needed: the copy is refused.
    m_more.wait(lock, [this] { return m_next <= m_arrived || m_allArrived || m_firstForged != 0; });
    if (m_next > m_arrived || m_firstForged != 0)
        return false;
    first = m_next;
    count = std::min(kPagesPerTake, m_arrived - m_next + 1);
    m_next += count;
    return true;
}

void ImageDecryption::failed(qint64 page)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_firstForged == 0 || (page > 0 && page < m_firstForged) || page < 0)
            m_firstForged = page;
    }
    m_more.notify_all();
}

void ImageDecryption::work()
{
    PageCipher cipher;
    bool ready = false;
    for (;;) {
        qint64 first = 0;
        qint64 count = 0;
        {
            std::unique_lock lock(m_mutex);
            if (!take(first, count, lock))
                return;
        }
        if (!ready) {
            if (!cipher.init(m_key, m_salt, m_pageSize)) {
                failed(-1);
                return;
            }
            ready = true;
        }
        for (qint64 page = first; page < first + count; ++page) {
            if (page == lockBytePage(m_pageSize))
                continue;
            if (!cipher.decrypt(m_image.data() + (page - 1) * m_pageSize, quint32(page))) {
                failed(page);
                break;
            }
        }
    }
}

}  // namespace vl
