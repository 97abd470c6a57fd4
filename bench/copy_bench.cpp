// copy_bench [size-in-MB] [account-set path] [runs]
// Times the whole-file copy behind backup, restore and clearing on a large account set against a
// plain file copy of the same file (the floor; the goal is at most three times it): the median
// and range of several runs, how long the byte copy and the check of the copy take, and the
// longest pause between two progress reports (how long the window goes without being painted).
// The account set is made once and kept for later runs (default 200 MB at
// /tmp/kv-copy-bench-<size>mb.dll).
#include "app/maintenance/AccountSetFiles.h"
#include "bench/BenchAccountSet.h"
#include "bench/BenchTable.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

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
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    const auto removeTarget = [&] { QFile::remove(target); };
    const qint64 fileBytes = QFileInfo(source).size();

    kvbench::printHeader();
    const kvbench::Timing plain = kvbench::timeRuns(runs, [&] { QFile::copy(source, target); }, removeTarget, removeTarget);
    kvbench::printRow(QStringLiteral("plain file copy (QFile::copy)"), plain, nullptr, 0,
                      QStringLiteral("%1 MB/s").arg(sizeMb * 1000.0 / std::max(plain.median, 1.0), 0, 'f', 1));
    const kvbench::Timing synced = kvbench::timeRuns(
        runs,
        [&] {
            QFile::copy(source, target);
            const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
            ::fsync(fd);
            ::close(fd);
        },
        removeTarget, removeTarget);
    kvbench::printRow(QStringLiteral("plain file copy, then fsync"), synced, &plain);

    // One copy through the program's path, watching its progress reports: the byte copy ends with
    // the report of the file's size; opening and checking the copy and the rename follow.
    struct Watch {
        QElapsedTimer sinceStart, sinceReport;
        qint64 copiedAt = 0, longestPause = 0;
        int reports = 0;
    };
    std::vector<Watch> watches;
    const auto watched = [&](const std::function<bool(const kv::CopyProgress &, QString &)> &copy) {
        return [&, copy] {
            Watch w;
            w.sinceStart.start();
            w.sinceReport.start();
            QString err;
            const bool ok = copy(
                [&w, fileBytes](qint64 done, qint64) {
                    w.longestPause = std::max(w.longestPause, w.sinceReport.restart());
                    ++w.reports;
                    if (!w.copiedAt && done >= fileBytes)
                        w.copiedAt = w.sinceStart.elapsed();
                    QCoreApplication::processEvents();
                },
                err);
            if (!ok)
                std::fprintf(stderr, "copy failed: %s\n", qPrintable(err));
            watches.push_back(w);
        };
    };
    const auto printCopy = [&](const QString &what, const kvbench::Timing &t) {
        std::vector<qint64> copied, pauses;
        for (const Watch &w : watches) {
            copied.push_back(w.copiedAt);
            pauses.push_back(w.longestPause);
        }
        std::sort(copied.begin(), copied.end());
        const qint64 copyMs = copied[copied.size() / 2];
        kvbench::printRow(what, t, &plain, 3 * plain.median,
                          QStringLiteral("bytes %1 ms + check and rename %2 ms; %3 reports, longest pause %4 ms")
                              .arg(copyMs)
                              .arg(qint64(t.median) - copyMs)
                              .arg(watches.front().reports)
                              .arg(*std::max_element(pauses.begin(), pauses.end())));
        watches.clear();
    };

    printCopy(QStringLiteral("backup (AccountSetFiles::backup)"),
              kvbench::timeRuns(runs, watched([&](const kv::CopyProgress &progress, QString &err) {
                                    return kv::AccountSetFiles::backup(source, target, err, progress);
                                }),
                                removeTarget, removeTarget));
    QFile::copy(source, target);
    printCopy(QStringLiteral("restore over an existing file"),
              kvbench::timeRuns(runs, watched([&](const kv::CopyProgress &progress, QString &err) {
                  return kv::AccountSetFiles::restore(source, target, err, progress);
              })));
    for (const qint64 step : {qint64(1) << 20, qint64(16) << 20}) {
        printCopy(QStringLiteral("backup, %1 MB steps").arg(step >> 20),
                  kvbench::timeRuns(runs, watched([&](const kv::CopyProgress &progress, QString &err) {
                                        vl::AccountSetCopyOptions options;
                                        options.bytesPerStep = step;
                                        options.progress = progress;
                                        return vl::CopyAccountSet(source, target, kv::DbPassword, err, options);
                                    }),
                                    removeTarget, removeTarget));
    }
    removeTarget();
    return 0;
}
