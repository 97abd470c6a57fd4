#include "app/maintenance/CopyDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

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

void CopyDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
