/*
 * Reads a bounded regular file through a raw descriptor, so the type and size checks apply to the
 * file actually opened. A missing path gives the default Missing result. Every other failure gives
 * Unreadable, with a message naming the path. FileDescriptor closes the descriptor on every return
 * path.
 */
#include "syscom/files/SmallFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl {

namespace {

SmallFile unreadable(const QString &path, const QString &why)
{
    SmallFile result;
    result.outcome = SmallFile::Unreadable;
    result.errorText = QStringLiteral("设置文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), why);
    return result;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Owns the descriptor and closes it when it goes out of scope. Copying is deleted so the
// descriptor is closed once.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

SmallFile ReadSmallFile(const QString &path, qint64 maxBytes)
{
    // An empty path returns the default result, Missing.
    if (path.isEmpty())
        return {};
    // Without O_NONBLOCK, opening a FIFO would wait for a writer forever.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        // ENOTDIR means a component of the path is not a folder; that counts as missing, not as
        // unreadable.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return unreadable(path, systemError(error));
    }
    struct stat st {};
    // fstat on the open descriptor, not on the path, so the path cannot be swapped for another
    // file between the checks and the read.
    if (::fstat(fd.get(), &st) != 0)
        return unreadable(path, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return unreadable(path, QStringLiteral("不是普通文件"));
    if (st.st_size > maxBytes)
        return unreadable(path, QStringLiteral("文件太大"));

    SmallFile result;
    result.outcome = SmallFile::Ok;
    // One byte more than allowed tells a file that grew since the size was taken.
    result.bytes.resize(qsizetype(maxBytes) + 1);
    qsizetype filled = 0;
    // read may return fewer bytes than asked for, so it loops. EINTR retries the call, and 0 marks
    // end of file.
    while (filled < result.bytes.size()) {
        const ssize_t n = ::read(fd.get(), result.bytes.data() + filled, size_t(result.bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return unreadable(path, systemError(errno));
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        return unreadable(path, QStringLiteral("文件太大"));
    result.bytes.truncate(filled);
    // Frees the capacity left unused after truncating to the bytes actually read.
    result.bytes.squeeze();
    return result;
}

}  // namespace vl
