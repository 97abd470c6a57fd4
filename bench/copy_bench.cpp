// copy_bench [size-in-MB] [account-set path]
// Times the whole-file copy behind backup, restore and clearing on a large account set: the
// online backup onto a keyed copy at several step sizes, with the longest pause between two
// progress reports (how long the window goes without being painted), against a plain file copy
// of the same file as a baseline. The account set is made once and kept for later runs
// (default 200 MB at /tmp/kv-copy-bench-<size>mb.dll).
#include "bench/BenchAccountSet.h"
#include "syscom/AccountSetCopy.h"
#include "syscom/DbConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

bool createAccountSet(const QString &path, qint64 bytes)
{
    return kvbench::makeAccountSet(path, [bytes](vl::DbConnection &cn) {
        const QString remark = QString(400, QChar(u'备'));  // about 1.2 kB of text per customer
        const qint64 customers = bytes / 1300;
        QSqlQuery q = cn.query();
        q.prepare(QStringLiteral("insert into Acustom(ID,number1,name1,address,bz) values(?,?,?,?,?)"));
        for (qint64 i = 1; i <= customers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("K%1").arg(i));
            q.addBindValue(QStringLiteral("客户%1").arg(i));
            q.addBindValue(QStringLiteral("人民路%1号").arg(i % 999));
            q.addBindValue(remark);
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed\n");
                return false;
            }
        }
        return true;
    });
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                    : QStringLiteral("/tmp/kv-copy-bench-%1mb.dll").arg(megabytes);
    if (!QFileInfo::exists(source)) {
        std::printf("making an account set of about %d MB at %s ...\n", megabytes, qPrintable(source));
        QElapsedTimer made;
        made.start();
        if (!createAccountSet(source, qint64(megabytes) * 1024 * 1024))
            return 1;
        std::printf("  made in %.1f s\n", made.elapsed() / 1000.0);
    }
    const double sizeMb = QFileInfo(source).size() / (1024.0 * 1024.0);
    std::printf("account set %s: %.1f MB\n", qPrintable(source), sizeMb);
    const QString target = source + QStringLiteral(".copy");

    {
        QFile::remove(target);
        QElapsedTimer t;
        t.start();
        QFile::copy(source, target);
        const qint64 ms = t.elapsed();
        std::printf("plain file copy (baseline):          %7.2f s  %6.1f MB/s\n", ms / 1000.0, sizeMb * 1000.0 / std::max<qint64>(ms, 1));
    }

    for (const int pages : {256, 2048, 8192}) {
        QFile::remove(target);
        vl::AccountSetCopyOptions options;
        options.pagesPerStep = pages;
        QElapsedTimer sinceReport;
        qint64 longestPause = 0;
        int reports = 0;
        options.progress = [&](qint64, qint64) {
            longestPause = std::max(longestPause, sinceReport.restart());
            ++reports;
            QCoreApplication::processEvents();
        };
        QElapsedTimer t;
        t.start();
        sinceReport.start();
        QString err;
        const bool ok = vl::CopyAccountSet(source, target, kv::DbPassword, err, options);
        const qint64 ms = t.elapsed();
        if (!ok) {
            std::fprintf(stderr, "copy failed: %s\n", qPrintable(err));
            return 1;
        }
        std::printf("online backup, %5d pages a step:   %7.2f s  %6.1f MB/s  %5d reports, longest pause %lld ms\n", pages,
                    ms / 1000.0, sizeMb * 1000.0 / std::max<qint64>(ms, 1), reports, static_cast<long long>(longestPause));
    }
    {
        QFile::remove(target);
        vl::AccountSetCopyOptions options;
        options.checkIntegrity = true;
        QElapsedTimer t;
        t.start();
        QString err;
        vl::CopyAccountSet(source, target, kv::DbPassword, err, options);
        std::printf("online backup with quick check (restore): %7.2f s\n", t.elapsed() / 1000.0);
    }
    QFile::remove(target);
    return 0;
}
