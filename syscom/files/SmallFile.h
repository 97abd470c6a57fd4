#pragma once
// Reading a small settings file safely: only a regular file is read, never more than a bound,
// and opening never waits (a FIFO or a device in the file's place is refused at once).
#include "syscom/VlSysComExport.h"

#include <QByteArray>
#include <QString>

namespace vl {

struct SmallFile {
    enum Outcome { Ok, Missing, Unreadable };
    Outcome outcome = Missing;
    QByteArray bytes;   // the whole file when Ok
    QString errorText;  // why it could not be read, when Unreadable
};

// Settings files are a few lines; anything bigger is not one.
inline constexpr qint64 kSmallFileMax = 1024 * 1024;

// The whole content of the regular file `path` (symbolic links followed) when it holds at most
// `maxBytes` bytes. A folder, FIFO, socket or device, a bigger file, or a failed read gives
// Unreadable with a description.
VLSYSCOM_EXPORT SmallFile ReadSmallFile(const QString &path, qint64 maxBytes = kSmallFileMax);

}  // namespace vl
