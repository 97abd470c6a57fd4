/*
 * Creates hidden temporary files in a target folder, locks each one through its open descriptor,
 * and removes old ones that were left behind. CopyTempFile::create makes a new random name with
 * O_EXCL and takes an flock on it. unlock() closes the descriptor, which drops that lock. keep()
 * marks the file as renamed, so the destructor removes neither it nor its journal.
 * RemoveStaleCopies only considers names that match IsCopyTempName and have not changed for
 * kStaleAfterSeconds. It removes a main file only when a non-blocking exclusive flock on it
 * succeeds, and a journal only when its main file is gone.
 */
#include "syscom/sqlcipher/CopyTempFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl {

namespace {

const QString kPrefix = QStringLiteral(".kvcopy-");
const QString kSuffix = QStringLiteral(".tmp");
const QString kJournal = QStringLiteral("-journal");

// A copy writes to its file all the time; one unchanged for this long and unlocked is left over.
constexpr qint64 kStaleAfterSeconds = 120;

QString randomPart()
{
    // "sizeof letters - 1" leaves out the terminating NUL, so bounded() picks among the 62 letters
    // and digits only.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString part;
    for (int i = 0; i < 6; ++i)
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return part;
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool oldEnough(const QFileInfo &info)
{
    return info.lastModified().secsTo(QDateTime::currentDateTime()) >= kStaleAfterSeconds;
}

// True when no open file holds the copy lock on `path` (a regular file, not followed if a link).
bool unlocked(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // A path that cannot be opened counts as locked, so it is not removed. This covers a symlink
    // refused by O_NOFOLLOW, a vanished file and an unreadable one.
    if (fd < 0)
        return false;
    // The lock succeeds only if no other open file description holds one. Closing fd on the next
    // line releases the lock taken here.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

}  // namespace

bool IsCopyTempName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.kvcopy-[A-Za-z0-9]{6}\\.tmp(-journal)?$"));
    return pattern.match(fileName).hasMatch();
}

CopyTempFile::~CopyTempFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_path.isEmpty() && !m_kept) {
        QFile::remove(m_path);
        QFile::remove(m_path + kJournal);
    }
}

bool CopyTempFile::create(const QString &folder, QString &errText)
{
    const QString dir = QDir(folder).absolutePath();
    // Only EEXIST leads to another random name, for up to 100 tries. Any other open failure ends
    // the call at once with the system's reason.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = dir + QLatin1Char('/') + kPrefix + randomPart() + kSuffix;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            errText = QStringLiteral("无法在“%1”中写入文件：%2").arg(QDir::toNativeSeparators(dir), systemText(errno));
            return false;
        }
        ::flock(fd, LOCK_EX | LOCK_NB);  // a new file: no one else can hold it
        m_fd = fd;
        m_path = path;
        return true;
    }
    errText = QStringLiteral("无法在“%1”中创建临时文件。").arg(QDir::toNativeSeparators(dir));
    return false;
}

void CopyTempFile::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int RemoveStaleCopies(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        {kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!IsCopyTempName(name) || !oldEnough(entry))
            continue;
        // Journals are never tested for a lock. A stale journal goes only when its main file no
        // longer exists.
        if (name.endsWith(kJournal)) {
            // A journal goes with its copy; alone, it is left over.
            const QString main = entry.absoluteFilePath().chopped(kJournal.size());
            if (!QFileInfo::exists(main) && QFile::remove(entry.absoluteFilePath()))
                ++removed;
            continue;
        }
        if (!unlocked(entry.absoluteFilePath()))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
        const QString journal = entry.absoluteFilePath() + kJournal;
        // This journal is removed even if it changed recently, because its copy is gone. It is
        // skipped if it is a symlink, and one copy can add two to the count.
        if (QFileInfo(journal).isFile() && !QFileInfo(journal).isSymLink() && QFile::remove(journal))
            ++removed;
    }
    return removed;
}

}  // namespace vl
