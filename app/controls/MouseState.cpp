#include "app/controls/MouseState.h"

#include <QApplication>
#include <QCursor>

namespace kv {

void BusyPointer()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void NormalPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Each guard pushes one pointer on Qt's stack of override pointers and pops it again.
BusyGuard::BusyGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyGuard::~BusyGuard() { QApplication::restoreOverrideCursor(); }

}  // namespace kv
