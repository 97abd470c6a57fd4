#pragma once
// Backup and restore of an account set kept on a server. The backup is the same encrypted file
// a file account set's backup is (a complete account set that opens on its own); the restore
// reads such a file into the server's account set. Widget-free: the backup and restore dialogs
// reach these through AccountSetFiles.
#include "app/maintenance/AccountSetFiles.h"

#include <QString>

namespace kv {

// Writes the server account set `uri` into the account-set file `target` (replacing an earlier
// backup there; a file that is no account set is not replaced). On failure `errText` says why
// and `target` is as it was.
bool BackupServerAccountSet(const QString &uri, const QString &target, QString &errText, const CopyProgress &progress = {});

// Replaces every row of the server account set `uri` by those of the backup `source`. The backup
// is first proved whole exactly as for a file restore (a checked copy of it is made aside, which
// also leaves the backup itself untouched); then the rows are written in one transaction. On any
// failure the server's data is as it was; `failure` tells a damaged backup apart.
bool RestoreServerAccountSet(const QString &source, const QString &uri, QString &errText, const CopyProgress &progress = {},
                             vl::CopyFailure *failure = nullptr);

}  // namespace kv
