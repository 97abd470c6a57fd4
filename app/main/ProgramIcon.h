#pragma once
#include <QIcon>

namespace kv {
// The program's icon (window icons of every form, the task bar) in six sizes, each drawn when
// first shown.
QIcon ProgramIcon();
}  // namespace kv
