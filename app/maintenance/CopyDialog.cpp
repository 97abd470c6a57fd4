#include "app/maintenance/CopyDialog.h"

#include <QCloseEvent>

void CopyDialog::reject()
{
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
