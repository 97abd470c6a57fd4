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
//
// Only a complete program is installed: the copy must carry the program's name (`program`,
// the client's file name, when given), be an executable of this machine whose size and time
// stay the same for a moment (not still being copied), and be copied unchanged; the installed
// file keeps the copy's modification time.
Outcome ReplaceProgram(const QString &folder, const QString &program, int waitMs,
                       const std::function<void(int ms)> &wait);

}  // namespace updater
