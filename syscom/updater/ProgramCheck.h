#pragma once
// What makes a file a program the self-update may install: a complete executable of this
// machine (an ELF program for this processor with every part its headers name present, or a
// "#!" script), whose size and time no longer change (it is not still being copied).
#include <QString>

#include <functional>

namespace updater {

// "" when `path` is a complete program of this machine; otherwise why not.
QString WhyNotAProgram(const QString &path);

// "" when `path` is a complete program whose size and modification time stay the same across
// `settleMs` (`wait` passes the time); otherwise why it cannot be installed yet.
QString WhyNotComplete(const QString &path, int settleMs, const std::function<void(int ms)> &wait);

}  // namespace updater
