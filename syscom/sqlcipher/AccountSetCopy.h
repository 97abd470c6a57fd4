#pragma once
// Copying an encrypted account-set file as a whole: backups, restores and the automatic backup
// before clearing.
//
// The source's bytes are copied as they are on disk (still encrypted: nothing is decrypted or
// encrypted again) while a connection on the source holds a read transaction: SQLite's shared
// lock keeps every other connection (of this or another program instance) from committing until
// the copy is complete, so the copy is the source as it was at one moment. The bytes are read
// through that connection's own file handle; no second descriptor of the source is opened,
// since closing one would release the locks of the connection. The copy is written beside the
// target under a temporary name and proved whole before it is renamed over the target: the
// source's length is the page count SQLite records (a truncated or extended file is refused), the
// copy is encrypted, opens with the key and holds the required tables, every page is as SQLCipher
// wrote it (only a free page may be all zeros), and a structural check as strong as SQLite's
// integrity check passes (every table and index). The pages are checked as they are copied: the
// bytes written are decrypted in memory on the way and checked there (PlainImage, ImageCheck),
// while the disk flushes the copy. On any failure the target is left as it was and the temporary
// file removed.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

struct AccountSetCopyOptions {
    // Tables the copy must hold (names compared without regard to case); the target is not
    // replaced otherwise.
    QStringList requiredTables;
    // Bytes copied (and bytes read by the check) between two progress reports.
    qint64 bytesPerStep = 4 * 1024 * 1024;
    // How long to wait for another connection's lock on the source or the target.
    int lockTimeoutMs = 10000;
    // Check the copy decrypted in memory (when it fits there); false: SQLite's integrity check
    // through the cipher, as for a copy too large for memory.
    bool checkInMemory = true;
    // Called after every step with the work done so far and the work in all: the bytes of the
    // file, once more for the integrity check, which reads the copy back.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Why a copy failed, where the caller words it differently.
enum class CopyFailure {
    None,           // not damage (or no failure): errText says what
    SourceDamaged,  // the source opens with the key but is not whole (errText: DamagedText)
};

// "数据库文件已损坏（第 7 页）：<detail>", without the page when it is not known.
VLSYSCOM_EXPORT QString DamagedText(qint64 page, const QString &detail);

// Copies the database `source`, keyed with `key`, to `target` (replacing an existing file; a
// symbolic link at `target` keeps pointing at the replaced file). The connections this thread
// keeps for reuse are closed first. Returns false and sets `errText` to a description for the
// user while a connection of this process is open on either file, when the source cannot be
// read or is damaged, the copy cannot be written (missing folder, full disk, read-only target),
// the copy lacks a required table, the source is damaged (`failure`, when given, tells this case
// apart), or another connection holds the source or the target locked for longer than the
// timeout. Other connections may read the source meanwhile; one that
// commits waits (its busy timeout) until the bytes are copied.
VLSYSCOM_EXPORT bool CopyAccountSet(const QString &source, const QString &target, const QString &key, QString &errText,
                                    const AccountSetCopyOptions &options = {}, CopyFailure *failure = nullptr);

// True when both paths name one existing file, whatever the spelling: symbolic links, relative
// paths, "." and "..", letter case on a case-insensitive file system (same device and inode).
VLSYSCOM_EXPORT bool IsSameFile(const QString &a, const QString &b);

// The damage SQLite meets on opening the file with `key` (a blank first page, pages missing
// from its end), as DamagedText; empty when it opens, or fails to open for another reason (not
// a database, another key).
VLSYSCOM_EXPORT QString DamageFoundOnOpening(const QString &path, const QString &key);

// True when the file starts with a page of zeros (SQLite reads it as no database at all).
VLSYSCOM_EXPORT bool FirstPageIsBlank(const QString &path);

// True when the file starts with the header of an unencrypted SQLite database.
VLSYSCOM_EXPORT bool IsPlainSqliteFile(const QString &path);

}  // namespace vl
