#pragma once
// The pages of an encrypted account set decrypted into memory, for SQLite to check without the
// cipher. The memory is an anonymous memory file (never on disk, private to the process), so
// SQLite opens it read-only like a file, maps it instead of copying pages into a page cache, and
// several connections on several threads read it at once. Every page is authenticated once on the
// way in, exactly as SQLCipher would on reading it (a page of zeros passes as zeros, as there).
#include "syscom/VlSysComExport.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace vl {

class VLSYSCOM_EXPORT PlainImage
{
public:
    PlainImage() = default;
    ~PlainImage();
    PlainImage(const PlainImage &) = delete;
    PlainImage &operator=(const PlainImage &) = delete;

    // True when an image of `bytes` leaves the machine's memory to the rest (at most a quarter
    // of it).
    static bool fits(qint64 bytes);
    // Room for `bytes` bytes; false (errText set) when there is none.
    bool create(qint64 bytes, QString &errText);
    // The image's bytes: the copy puts the encrypted pages here, ImageDecryption turns them
    // into plain ones.
    char *data() const { return m_data; }
    qint64 size() const { return m_size; }
    // Opens a read-only connection on the image (the program's SQL functions registered); null
    // with errText set when SQLite cannot.
    sqlite3 *open(QString &errText) const;

private:
    int m_fd = -1;
    char *m_data = nullptr;
    qint64 m_size = 0;
};

// Decrypts the pages of an image as they arrive: a thread of its own follows the copy, and the
// caller's thread joins in when every page is there.
class ImageDecryption
{
public:
    ImageDecryption(PlainImage &image, const QString &key, int pageSize);
    ~ImageDecryption();
    ImageDecryption(const ImageDecryption &) = delete;
    ImageDecryption &operator=(const ImageDecryption &) = delete;

    // Pages 1 to `pages` are in the image, still encrypted.
    void arrived(qint64 pages);
    // Decrypts the pages left, with this thread too, once all `pages` of the image are there.
    // Returns the first page that is not as SQLCipher wrote it (0: none, -1: the cipher could
    // not be set up).
    qint64 finish(qint64 pages);

private:
    void work();
    // Takes the next run of arrived pages to decrypt; false when there is none for now.
    bool take(qint64 &first, qint64 &count, std::unique_lock<std::mutex> &lock);
    void failed(qint64 page);

    PlainImage &m_image;
    QString m_key;
    int m_pageSize;
    char m_salt[16] = {};
    std::mutex m_mutex;
    std::condition_variable m_more;
    qint64 m_arrived = 0;
    qint64 m_next = 1;
    qint64 m_firstForged = 0;
    bool m_allArrived = false;
    std::thread m_thread;
};

}  // namespace vl
