/*
 * A base dialog in which Enter presses the focused button, and which cannot be closed while
 * m_copying is set. Both reject() (Esc, 取消) and the window's close event are ignored then.
 */
#include "app/maintenance/CopyDialog.h"

#include "app/controls/EnterKeys.h"

#include <QCloseEvent>

CopyDialog::CopyDialog(QWidget *parent) : QDialog(parent) { kv::EnterKeys::of(this)->pressesFocusedButton(); }

void CopyDialog::reject()
{
    // While copying, the close is dropped without any message.
    if (!m_copying)
        QDialog::reject();
}

void CopyDialog::closeEvent(QCloseEvent *event)
{
    if (m_copying)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
