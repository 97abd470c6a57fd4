#pragma once
// Copying an encrypted account-set file as a whole: backups, restores and the automatic backup
// before clearing.
//
// The copy is read through SQLite's online backup from a connection on the source and written
// to a new file keyed with the same key, so it is consistent even while another connection
// (of this or another program instance) writes to the source, and it is encrypted like the
// source. The file is written beside the target under a temporary name and renamed over the
// target only when it is complete and opens with the key; on any failure the target is left as
// it was and the temporary file is removed. No plain file copy is made: closing a descriptor of
// a database file that a connection of this process holds open would release that
// connection's locks.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

struct AccountSetCopyOptions {
    // Tables the copy must hold (names compared without regard to case); the target is not
    // replaced otherwise.
    QStringList requiredTables;
    // Run SQLite's quick check over the copy before it replaces the target (a damaged file is
    // refused).
    bool checkIntegrity = false;
    // Pages copied between two progress reports.
    int pagesPerStep = 2048;
    // How long to wait for another connection's lock on the source or the target.
    int lockTimeoutMs = 10000;
    // Called after every step with the pages copied so far and the pages in all.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Copies the database `source`, keyed with `key`, to `target` (replacing an existing file; a
// symbolic link at `target` keeps pointing at the replaced file). The connections this thread
// keeps for reuse are closed first. Returns false and sets `errText` to a description for the
// user while a connection of this process is open on either file, when the source cannot be read, the copy cannot be
// written (missing folder, full disk, read-only target), the copy lacks a required table, or
// another connection holds the target locked for longer than the timeout.
VLSYSCOM_EXPORT bool CopyAccountSet(const QString &source, const QString &target, const QString &key, QString &errText,
                                    const AccountSetCopyOptions &options = {});

// True when both paths name one existing file, whatever the spelling: symbolic links, relative
// paths, "." and "..", letter case on a case-insensitive file system (same device and inode).
VLSYSCOM_EXPORT bool IsSameFile(const QString &a, const QString &b);

// True when the file starts with the header of an unencrypted SQLite database.
VLSYSCOM_EXPORT bool IsPlainSqliteFile(const QString &path);

}  // namespace vl
