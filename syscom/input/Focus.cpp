#include "syscom/input/Focus.h"

#include <QApplication>
#include <QWidget>

namespace vl {

void FocusNextControl()
{
    QWidget *current = QApplication::focusWidget();
    if (!current)
        return;
    QWidget *window = current->window();
    // Within a child window of a multiple-document frame the focus goes round that child
    // window only, as Tab does.
    QWidget *scope = current;
    while (scope != window && scope->windowType() != Qt::SubWindow)
        scope = scope->parentWidget();
    for (QWidget *next = current->nextInFocusChain(); next && next != current; next = next->nextInFocusChain()) {
        if (next->window() == window && (scope == window || scope->isAncestorOf(next))
            && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(window)
            && !next->focusProxy()) {
            // As after Tab, the control shows that it has the focus (a button or check box
            // draws its focus frame only after a focus change made by the keyboard).
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace vl
