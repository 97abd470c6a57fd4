/*
 * Keeps one button per visible sub-window of the MDI area, in creation order. Viewport events,
 * sub-window events and activation changes only schedule a refresh. The refresh runs once from the
 * event loop, fixes the number of buttons, then recaptions, bolds and positions each one. Buttons
 * find their window by caption at click time, so two windows with the same title both lead to the
 * first of them.
 */
#include "app/main/WindowButtonBar.h"

#include "app/controls/ImgOneLabel.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

WindowButtonBar::WindowButtonBar(QMdiArea *area, QWidget *parent) : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("picIn"));
    setFixedHeight(kButtonHeight + 4);
    // Sub-windows live on the area's viewport: its child events tell when one comes or goes.
    m_area->viewport()->installEventFilter(this);
    connect(m_area, &QMdiArea::subWindowActivated, this, &WindowButtonBar::scheduleRefresh);
}

void WindowButtonBar::activateByCaption(const QString &caption)
{
    const auto windows = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : windows) {
        // Hidden sub-windows are skipped, matching the buttons that refresh() shows.
        if (!sub->isHidden() && sub->windowTitle() == caption) {
            m_area->setActiveSubWindow(sub);
            if (sub->widget())
                sub->widget()->setFocus();
            return;
        }
    }
}

bool WindowButtonBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // Child events count only from the viewport; the same event types from a sub-window, about
        // its own children, are ignored.
        if (watched == m_area->viewport())
            scheduleRefresh();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowTitleChange:
        // Show, hide and title changes come from the sub-windows, on which refresh() installs this
        // filter.
        if (watched != m_area->viewport())
            scheduleRefresh();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowButtonBar::scheduleRefresh()
{
    // A burst of events in one pass of the event loop produces a single refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &WindowButtonBar::refresh);
}

void WindowButtonBar::refresh()
{
    m_refreshPending = false;
    QList<QMdiSubWindow *> open;
    const auto windows = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : windows) {
        sub->installEventFilter(this);  // installing again does not add a second filter
        if (!sub->isHidden())
            open.append(sub);
    }
    while (count() > open.size())
        m_buttons.takeLast()->deleteLater();
    while (count() < open.size()) {
        auto *button = new ImgOneLabel(this);
        button->setObjectName(QStringLiteral("FrmCmd_%1").arg(count()));
        applyStandardPictures(button);
        button->setMyLabeLAlignment(2);
        connect(button, &ImgOneLabel::Click, this, [this, button] { activateByCaption(button->MyLabeLcaption()); });
        m_buttons.append(button);
    }
    QMdiSubWindow *current = m_area->currentSubWindow();
    for (int k = 0; k < count(); ++k) {
        ImgOneLabel *button = m_buttons.at(k);
        button->setMyLabeLcaption(open.at(k)->windowTitle());
        button->setMyTipText(open.at(k)->windowTitle());
        QFont font = button->MyLabeLFont();
        font.setBold(open.at(k) == current);
        button->setMyLabeLFont(font);
        // Example: button 2 sits at x = 2 + 2 × 122 = 246, is 120 wide, and sits 2 pixels below
        // the top.
        button->setGeometry(2 + k * (kButtonWidth + 2), 2, kButtonWidth, kButtonHeight);
        button->show();
    }
}
