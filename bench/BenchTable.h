#pragma once
// Timing for the benchmark program: each operation runs several times through the program's own
// code path, and beside it the bare SQL the operation needs (the floor), on a warm connection in
// the same run. One line per operation: median and range, the floor's median, and their ratio.
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace kvbench {

struct Timing {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Runs `work` `runs` times; `prepare` (untimed) runs before each, `cleanup` (untimed) after each.
inline Timing timeRuns(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {},
                       const std::function<void()> &cleanup = {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (cleanup)
            cleanup();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline void printHeader()
{
    std::printf("%-52s %9s %19s %9s %7s %9s\n", "operation", "median", "range", "floor", "ratio", "target");
    std::printf("%s\n", std::string(110, '-').c_str());
}

// `floor` is null when the operation has no bare-SQL counterpart; `targetMs` 0 when it has none.
inline void printRow(const QString &what, const Timing &t, const Timing *floor, double targetMs = 0,
                     const QString &note = QString())
{
    char range[40];
    std::snprintf(range, sizeof range, "%.1f-%.1f", t.min, t.max);
    char floorText[20] = "-";
    char ratio[20] = "-";
    if (floor) {
        std::snprintf(floorText, sizeof floorText, "%.1f", floor->median);
        if (floor->median > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", t.median / floor->median);
    }
    char target[20] = "-";
    if (targetMs > 0)
        std::snprintf(target, sizeof target, "<%.0f%s", targetMs, t.median <= targetMs ? "" : " MISS");
    std::printf("%-52s %9.1f %19s %9s %7s %9s %s\n", qPrintable(what), t.median, range, floorText, ratio, target,
                qPrintable(note));
    std::fflush(stdout);
}

}  // namespace kvbench
