#pragma once
// The folders the program copies account sets into, so that temporary copies a killed copy left
// behind can be found again: the account set's own folder (restore), the program folder
// (automatic backups before clearing) and every folder a backup was written to, remembered in
// the settings (<configuration folder>/copyFolders.conf) from the moment the copy starts.
#include <QString>
#include <QStringList>

namespace kv {

// Remembers the folder of `target`, a file an account set is about to be copied to.
void RememberCopyFolder(const QString &target);

// The folders to sweep: the folder of the account set in use (DataPath, unless it is on a
// server), the program folder and
// the remembered backup folders, each once, those that exist.
QStringList CopyFolders();

// Removes from every folder of CopyFolders() the program's own temporary copies that no copy
// holds any more (vl::RemoveStaleCopies): files of other names stay. Returns how many went.
int RemoveStaleCopiesEverywhere();

}  // namespace kv
