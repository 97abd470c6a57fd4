#pragma once
// Checking the pages of an encrypted account set from their bytes on disk, without decrypting
// them, as SQLCipher checks each page it reads: a page ends with the encryption's IV and an
// HMAC-SHA1 over its encrypted bytes, the IV and its page number. Used where SQLite itself does
// not read a page (the free pages of a copy) and to tell a damaged page from other failures when
// SQLCipher reports one only as "SQL logic error".
#include "syscom/VlSysComExport.h"

#include <QString>

#include <functional>
#include <memory>

namespace vl {

// Reads the pages of one encrypted account set from their bytes, as SQLCipher reads them: each
// page is authenticated, then decrypted (AES-256-CBC with the IV the page carries). One per
// thread: it keeps the cipher's state between pages.
class VLSYSCOM_EXPORT PageCipher
{
public:
    PageCipher();
    ~PageCipher();
    PageCipher(const PageCipher &) = delete;
    PageCipher &operator=(const PageCipher &) = delete;

    // `key` is the passphrase, `salt` the first 16 bytes of the file. False when the cipher
    // cannot be set up.
    bool init(const QString &key, const char *salt, int pageSize);
    // True when page `pageNumber` (counted from 1) is as SQLCipher wrote it.
    bool isAuthentic(const char *page, quint32 pageNumber);
    // Turns page `pageNumber` into the bytes SQLite reads from it, in place, when it is
    // authentic; a page of zeros stays as it is (SQLCipher hands it to SQLite so). False, the
    // page left as it was, otherwise.
    bool decrypt(char *page, quint32 pageNumber);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The first page of the file at `path` (pages of `pageSize` bytes, keyed with `key`, the
// passphrase) whose bytes were not written so by SQLCipher, leaving out the pages `skip` names.
// A page of zeros passes (SQLite reads it as an empty page; whether one may stand there is for
// SQLite's own checks to say). 0 when every page passes, -1 when the file cannot be read.
qint64 FirstForgedPage(const QString &path, const QString &key, int pageSize,
                       const std::function<bool(qint64 page)> &skip = {});

// True when all `size` bytes at `data` are zero.
bool AllZero(const char *data, qint64 size);

}  // namespace vl
