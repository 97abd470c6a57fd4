#pragma once
// The work of the updater: replace the program named in the update source file of its folder
// with the newer copy, once the old program has ended.
#include <QString>

#include <functional>

namespace updater {

struct Outcome {
    bool ok = false;
    QString program;  // the replaced program (to start again)
    QString error;    // why it failed
};

// True while a process of this user runs the program file `path`.
bool ProgramRunning(const QString &path);

// Reads "myUpgradSource.ini" of `folder`, waits (at most `waitMs`, calling `wait` between
// looks) for the installed program to end, then replaces it with the newer copy in one step: a
// failure leaves the old program file as it was. Removes a stale "myRErun.bat".
Outcome ReplaceProgram(const QString &folder, int waitMs, const std::function<void(int ms)> &wait);

}  // namespace updater
