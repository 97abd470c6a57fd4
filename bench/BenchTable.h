#pragma once
// Timing for the benchmark programs: each operation runs several times through the program's own
// code path. Where the operation has a floor (the bare SQL it needs, read raw), program and floor
// run alternately round by round, and the ratio reported is the median of the per-round ratios,
// so a busy moment of the shared machine slows both sides of the same round.
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kvbench {

struct Timing {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Timing timingOf(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

inline double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs `work` `runs` times; `prepare` (untimed) runs before each, `cleanup` (untimed) after each.
inline Timing timeRuns(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {},
                       const std::function<void()> &cleanup = {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        ms.push_back(elapsedMs(work));
        if (cleanup)
            cleanup();
    }
    return timingOf(std::move(ms));
}

struct Comparison {
    Timing program;
    Timing floor;
    double ratio = 0;  // median of the per-round ratios program / floor
};

// `rounds` rounds of one floor run and one program run, the order swapping every round;
// `prepare` and `cleanup` (untimed) go around each program run.
inline Comparison compareRuns(int rounds, const std::function<void()> &program, const std::function<void()> &floor,
                              const std::function<void()> &prepare = {}, const std::function<void()> &cleanup = {})
{
    std::vector<double> programMs, floorMs, ratios;
    for (int i = 0; i < rounds; ++i) {
        double p = 0;
        double f = 0;
        const auto runProgram = [&] {
            if (prepare)
                prepare();
            p = elapsedMs(program);
            if (cleanup)
                cleanup();
        };
        if (i % 2 == 0) {
            f = elapsedMs(floor);
            runProgram();
        } else {
            runProgram();
            f = elapsedMs(floor);
        }
        programMs.push_back(p);
        floorMs.push_back(f);
        ratios.push_back(f > 0 ? p / f : 0);
    }
    Comparison c{timingOf(programMs), timingOf(floorMs), timingOf(ratios).median};
    return c;
}

// The benchmark's own table: program median and range, floor median, ratio, and a mark.
inline void printComparisonHeader()
{
    std::printf("%-56s %9s %17s %9s %7s  %s\n", "operation", "program", "range", "floor", "ratio", "mark");
    std::printf("%s\n", std::string(110, '-').c_str());
}

struct Goal {
    double ratio = 2.0;   // marked above this many times the floor ...
    double frameMs = 0;   // ... unless it stays within this (one frame for small interactions)
};

// Milliseconds with one decimal, or two below 1 ms.
inline QString ms(double value) { return QString::number(value, 'f', value < 1 ? 2 : 1); }

inline void printCompared(const QString &what, const Comparison &c, Goal goal = {}, const QString &note = QString())
{
    const QString range = ms(c.program.min) + QLatin1Char('-') + ms(c.program.max);
    QString mark;
    if (c.ratio > goal.ratio && !(goal.frameMs > 0 && c.program.median <= goal.frameMs))
        mark = QStringLiteral("> %1x").arg(goal.ratio);
    std::printf("%-56s %9s %17s %9s %7.2f  %-6s %s\n", qPrintable(what), qPrintable(ms(c.program.median)),
                qPrintable(range), qPrintable(ms(c.floor.median)), c.ratio, qPrintable(mark), qPrintable(note));
    std::fflush(stdout);
}

// An operation without a floor; marked when above `limitMs` (0: no limit).
inline void printAlone(const QString &what, const Timing &t, double limitMs = 0, const QString &note = QString())
{
    const QString range = ms(t.min) + QLatin1Char('-') + ms(t.max);
    const QString mark = limitMs > 0 && t.median > limitMs ? QStringLiteral("> %1 ms").arg(limitMs) : QString();
    std::printf("%-56s %9s %17s %9s %7s  %-6s %s\n", qPrintable(what), qPrintable(ms(t.median)), qPrintable(range), "-",
                "-", qPrintable(mark), qPrintable(note));
    std::fflush(stdout);
}

// The older table of the smaller benchmarks (copy_bench, export_bench): median, range, the
// floor's median, their ratio and a target in milliseconds.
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
