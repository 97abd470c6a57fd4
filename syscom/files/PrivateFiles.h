#pragma once
// Files and folders that hold customer data are their owner's alone: every account set carries
// the same key, so the file's permissions are all that stands between the users of one machine.
// New files get 0600 and new folders 0700 whatever the process's umask.
#include "syscom/VlSysComExport.h"

#include <QString>

namespace vl {

// From now on, files and folders this process creates (with any library) are its user's alone:
// the process's umask becomes 077. The program calls it first thing; a client program decides
// for itself.
VLSYSCOM_EXPORT void KeepNewFilesPrivate();

// Makes the file `path` readable and writable by its owner only (0600). False when it cannot.
VLSYSCOM_EXPORT bool MakeFilePrivate(const QString &path);

// Creates `folder` and its missing parents as folders of their owner alone (0700) whatever the
// umask; folders that exist keep their permissions. False when it cannot.
VLSYSCOM_EXPORT bool MakePrivateFolder(const QString &folder);

}  // namespace vl
