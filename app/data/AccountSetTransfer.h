#pragma once
// Copying an account set from one engine to another: a file to a server database and back, a
// file to a file, a server to a server. Unlike a backup (which copies a file's encrypted bytes)
// this reads every row of every table of the source and writes it into the target's own schema.
//
// What the copy keeps: every table of the account set (whatever the schema steps added, not a
// fixed list), every row with its numbers (ids, row versions), the record-number counters
// (idtable) and the automatic numbers of a table like cssz, so a customer added after the copy
// gets the next number the source would have given. The target is made at the program's latest
// schema version; a source made by an earlier version is brought up to date first (as opening it
// in the program would), a source made by a later version is refused.
//
// All or nothing: a file target is built under a temporary name beside it and renamed into place
// only when complete; a server target is written in one transaction. On any failure the target
// is as it was.
//
// Usage:
//   kv::TransferOptions options;
//   options.replace = userConfirmed;
//   options.progress = [](qint64 done, qint64 total) { ... };   // rows copied / rows in all
//   QString errText;
//   switch (kv::TransferAccountSet(source, target, options, errText)) { ... }   // errText words it
#include <QString>

#include <functional>

namespace kv {

struct TransferOptions {
    // A target that already holds an account set is replaced; without it such a target is
    // refused (TransferResult::TargetHoldsAccountSet).
    bool replace = false;
    // Rows copied so far and rows in all, after every `rowsPerStep` rows and once at the end.
    std::function<void(qint64 done, qint64 total)> progress;
    qint64 rowsPerStep = 1000;
};

enum class TransferResult {
    Done,
    SourceMissing,          // no file at the source's path
    SourceUnopened,         // the source does not open (not a database, another key, no server)
    SourceNotAccountSet,    // it opens but holds no account set (no table ACustomOperation)
    TargetHoldsAccountSet,  // and replace was not asked for
    TargetNotAccountSet,    // a file target exists but is no account set: never replaced
    TargetUnopened,         // the target's server does not answer or refuses the connection
    SameAccountSet,         // source and target are one account set
    Failed,                 // anything else (a value the target refuses, a full disk, ...)
};

// Copies the account set at `source` to `target`, each a file path or a server URI
// (postgresql://...). `errText` receives the sentence for the user on any result but Done.
TransferResult TransferAccountSet(const QString &source, const QString &target, const TransferOptions &options,
                                  QString &errText);

}  // namespace kv
