#pragma once
#include "syscom/VlSysComExport.h"

class QWidget;

namespace vl {

// Moves the focus from the focused control to the next one in tab order, as the Tab key would.
// This is what "Enter moves to the next control" does in every form.
VLSYSCOM_EXPORT void FocusNextControl();

}  // namespace vl
