#pragma once
// Copying an encrypted account-set file as a whole: backups, restores and the automatic backup
// before clearing.
//
// The source's bytes are copied as they are on disk (still encrypted: nothing is decrypted or
// encrypted again) while a connection on the source holds a read transaction: SQLite's shared
// lock keeps every other connection (of this or another program instance) from committing until
// the copy is complete, so the copy is the source as it was at one moment. The bytes are read
// through that connection's own file handle; no second descriptor of the source is opened,
// since closing one would release the locks of the connection. Each page's authentication code
// is checked on the way, so a damaged page is found as it would be by reading it. The copy is
// written beside the target under a temporary name, checked (encrypted, opens with the key,
// holds the required tables) and renamed over the target only then; on any failure the target
// is left as it was and the temporary file is removed.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

struct AccountSetCopyOptions {
    // Tables the copy must hold (names compared without regard to case); the target is not
    // replaced otherwise.
    QStringList requiredTables;
    // Run SQLite's quick check over the copy before it replaces the target (a file whose pages
    // are intact but whose tables do not hold together is refused).
    bool checkIntegrity = false;
    // Bytes copied (and bytes read by the check) between two progress reports.
    qint64 bytesPerStep = 4 * 1024 * 1024;
    // How long to wait for another connection's lock on the source or the target.
    int lockTimeoutMs = 10000;
    // Called after every step with the work done so far and the work in all: the bytes of the
    // file, once more for the quick check, which reads the copy back.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Copies the database `source`, keyed with `key`, to `target` (replacing an existing file; a
// symbolic link at `target` keeps pointing at the replaced file). The connections this thread
// keeps for reuse are closed first. Returns false and sets `errText` to a description for the
// user while a connection of this process is open on either file, when the source cannot be
// read or is damaged, the copy cannot be written (missing folder, full disk, read-only target),
// the copy lacks a required table, or another connection holds the source or the target locked
// for longer than the timeout. Other connections may read the source meanwhile; one that
// commits waits (its busy timeout) until the bytes are copied.
VLSYSCOM_EXPORT bool CopyAccountSet(const QString &source, const QString &target, const QString &key, QString &errText,
                                    const AccountSetCopyOptions &options = {});

// True when both paths name one existing file, whatever the spelling: symbolic links, relative
// paths, "." and "..", letter case on a case-insensitive file system (same device and inode).
VLSYSCOM_EXPORT bool IsSameFile(const QString &a, const QString &b);

// True when the file starts with the header of an unencrypted SQLite database.
VLSYSCOM_EXPORT bool IsPlainSqliteFile(const QString &path);

}  // namespace vl
