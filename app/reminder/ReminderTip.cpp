/*
 * Watches the pointer over a reminder list's viewport and puts the hovered reminder into a
 * rich-text label, which tick() shows once the timer has ticked enough. reset() hides the tip and
 * stops the wait whenever the pointer leaves, the viewport hides or no reminder lies under the
 * pointer. m_ticks carries over between shown tips, so only the first wait after a reset takes two
 * ticks.
 */
#include "app/reminder/ReminderTip.h"

#include "app/controls/Twips.h"
#include "app/reminder/ReminderLists.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

namespace kv {

namespace {

// Builds the tip's HTML: three red headings in 15pt, then the message in 20pt. Every shown text is
// HTML-escaped, and the message's line breaks become <br> so they survive rich text.
QString tipHtml(const Reminder &r)
{
    const auto label = [](const QString &text) {
        return QStringLiteral("<span style=\"color:#ff0000\">") + text + QStringLiteral("</span><br>");
    };
    const auto value = [](const QString &text) { return text.toHtmlEscaped() + QStringLiteral("<br>"); };
    return QStringLiteral("<div style=\"font-size:15pt\">") + label(QStringLiteral("提醒日期：")) + value(ReminderDateText(r.rq))
        + label(QStringLiteral("客户：")) + value(r.customer) + label(QStringLiteral("提醒消息：")) + QStringLiteral("<br></div>")
        + QStringLiteral("<div style=\"font-size:20pt\">") + r.content.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</div>");
}

}  // namespace

ReminderTip::ReminderTip(QTreeView *list, ReminderListModel *model, QLabel *tip, QTimer *timer)
    : QObject(list), m_list(list), m_model(model), m_tip(tip), m_timer(timer)
{
    m_tip->hide();
    m_tip->setTextFormat(Qt::RichText);
    m_tip->setWordWrap(true);
    m_tip->setAutoFillBackground(true);
    m_tip->setFrameShape(QFrame::Box);
    m_tip->setMargin(6);
    // Transparent to the mouse, so a tip lying over the rows never takes the move events that
    // drive it.
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(1000);
    m_timer->stop();
    // Mouse tracking makes MouseMove arrive with no button held.
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    connect(m_timer, &QTimer::timeout, this, &ReminderTip::tick);
}

void ReminderTip::reset()
{
    m_tip->hide();
    m_tip->clear();
    m_timer->stop();
    m_ticks = 0;
}

bool ReminderTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseMove)
            pointerAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            reset();
    }
    return QObject::eventFilter(watched, event);
}

void ReminderTip::pointerAt(const QPoint &viewportPos)
{
    // Each move clears the old text first, so the label never shows a tip for a row the pointer
    // has left.
    m_tip->hide();
    m_tip->clear();
    const QModelIndex index = m_list->indexAt(viewportPos);
    const std::optional<Reminder> reminder = index.isValid() ? m_model->reminderAt(index.row()) : std::nullopt;
    if (!reminder) {  // no row, or the summary row
        reset();
        return;
    }
    if (!m_timer->isActive())  // a running wait goes on; moving along the rows does not restart it
        m_timer->start();
    m_tip->setText(tipHtml(*reminder));

    // 500 twips right of the list's left edge, 50 twips below the row.
    QWidget *holder = m_tip->parentWidget();
    const QRect row = m_list->visualRect(index);
    const QPoint listTopLeft = m_list->mapTo(holder, QPoint(0, 0));
    const QPoint below = m_list->viewport()->mapTo(holder, QPoint(0, row.bottom() + 1));
    const int left = listTopLeft.x() + twips(500);
    // The tip is the list's width less twice the side offset, held between 200 and 520 pixels;
    // adjustSize then sets its height for that width.
    const int width = std::max(200, std::min(m_list->width() - 2 * (twips(500)), 520));
    m_tip->setFixedWidth(width);
    m_tip->adjustSize();
    m_tip->move(left, below.y() + twips(50));
}

void ReminderTip::tick()
{
    // The first tick after a reset only counts, and the tip shows from the second on. After
    // showing, m_ticks ends at 1, so the next row's tip shows on the first tick of its wait.
    if (m_ticks >= 1) {
        m_tip->raise();
        m_tip->show();
        m_timer->stop();
        m_ticks = 0;
    }
    ++m_ticks;
}

}  // namespace kv
