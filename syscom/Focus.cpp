/*
 * Moves keyboard focus to the next widget in the focus chain that Tab could reach in the same
 * window, as a Tab press would.
 */
#include "syscom/Focus.h"

#include <QApplication>
#include <QWidget>

namespace vl {

void FocusNextControl()
{
    QWidget *current = QApplication::focusWidget();
    if (!current)
        return;
    QWidget *window = current->window();
    // The walk stops once the chain returns to the current widget, so a window without another
    // candidate keeps focus unchanged.
    for (QWidget *next = current->nextInFocusChain(); next && next != current; next = next->nextInFocusChain()) {
        if (next->window() == window && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
            && next->isVisibleTo(window) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace vl
