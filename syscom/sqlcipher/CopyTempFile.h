#pragma once
// The temporary files that account-set copies are written to before they replace their target.
//
// Each has a short hidden name in the target's folder (".kvcopy-XXXXXX.tmp"), so it fits
// wherever the target's own name fits, and is locked (flock) by the copy for as long as the
// copy runs. A copy that was killed or lost its power leaves an unlocked one behind; those are
// found by name and lock and removed, never a file of another name or one still in use.
#include "syscom/VlSysComExport.h"

#include <QString>

namespace vl {

class VLSYSCOM_EXPORT CopyTempFile
{
public:
    CopyTempFile() = default;
    // Removes the file and a journal beside it unless keep() was called.
    ~CopyTempFile();
    CopyTempFile(const CopyTempFile &) = delete;
    CopyTempFile &operator=(const CopyTempFile &) = delete;

    // Creates a new empty file in `folder` and locks it. On failure `errText` says why.
    bool create(const QString &folder, QString &errText);
    const QString &path() const { return m_path; }
    // Drops the lock just before the file is renamed over its target. No database connection
    // may be open on the file any more (closing a descriptor would release its locks).
    void unlock();
    // The file was renamed over its target: nothing is removed.
    void keep() { m_kept = true; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_kept = false;
};

// True when `fileName` is the name of a copy's temporary file or of its journal.
VLSYSCOM_EXPORT bool IsCopyTempName(const QString &fileName);

// Removes from `folder` the temporary copies (and their journals) that no copy holds any more
// and that have not changed for a while. Returns how many files were removed. Must not run while
// a copy of this process is under way (copies run one at a time on the interface thread).
VLSYSCOM_EXPORT int RemoveStaleCopies(const QString &folder);

}  // namespace vl
