#pragma once
// kelvanto_bench on a server account set (kelvanto_bench [--runs N] <file> postgresql://...):
// the operations the forms run through the stores, each timed on the server and on the file the
// server's account set was copied from, side by side. The server database is filled from the file
// (kv::TransferAccountSet) when it holds no account set yet.
#include <QString>

namespace kvbench {

int RunServerComparison(const QString &file, const QString &uri, int runs);

}  // namespace kvbench
