#pragma once
// Benchmarks make their large account sets once and keep them for later runs: the rows are
// written by `fill` in one transaction into a ".partial" file, which is renamed into place only
// when complete, so an interrupted run never leaves a half-made account set behind.
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QFile>

#include <cstdio>
#include <functional>

namespace kvbench {

inline bool makeAccountSet(const QString &path, const std::function<bool(vl::DbConnection &)> &fill)
{
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    QString err;
    if (!kv::CreateAccountSetFile(partial, kv::AccountSetContent::Delivered, err)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(partial), qPrintable(err));
        return false;
    }
    {
        vl::DbConnection cn(partial, kv::DbPassword);
        vl::Transaction tx(cn);
        if (!fill(cn))
            return false;
        if (!tx.commit()) {
            std::fprintf(stderr, "commit failed: %s\n", qPrintable(cn.errorText()));
            return false;
        }
    }
    QFile::remove(path);
    return QFile::rename(partial, path);
}

}  // namespace kvbench
