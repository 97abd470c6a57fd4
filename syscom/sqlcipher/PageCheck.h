#pragma once
// Checking the pages of an encrypted account set from their bytes on disk, without decrypting
// them, as SQLCipher checks each page it reads: a page ends with the encryption's IV and an
// HMAC-SHA1 over its encrypted bytes, the IV and its page number. Used where SQLite itself does
// not read a page (the free pages of a copy) and to tell a damaged page from other failures when
// SQLCipher reports one only as "SQL logic error".
#include <QString>

#include <functional>

namespace vl {

// The first page of the file at `path` (pages of `pageSize` bytes, keyed with `key`, the
// passphrase) whose bytes were not written so by SQLCipher, leaving out the pages `skip` names.
// A page of zeros passes (SQLite reads it as an empty page; whether one may stand there is for
// SQLite's own checks to say). 0 when every page passes, -1 when the file cannot be read.
qint64 FirstForgedPage(const QString &path, const QString &key, int pageSize,
                       const std::function<bool(qint64 page)> &skip = {});

// True when all `size` bytes at `data` are zero.
bool AllZero(const char *data, qint64 size);

}  // namespace vl
