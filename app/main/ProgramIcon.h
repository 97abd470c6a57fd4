#pragma once
#include <QIcon>

namespace kv {
// The program's icon (window icons of every form, the task bar), drawn at start in a few sizes.
QIcon ProgramIcon();
}  // namespace kv
