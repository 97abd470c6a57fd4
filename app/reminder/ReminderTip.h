#pragma once
// The hover tip of a reminder list: resting the pointer on a reminder shows its date, customer
// and message in a box below the row. The first tip appears on the second tick of the timer
// (about two seconds); once one has been shown, the next appears on the next tick, until the
// pointer leaves the rows.
#include <QObject>

class QLabel;
class QTimer;
class QTreeView;

namespace kv {

class ReminderListModel;

class ReminderTip : public QObject
{
    Q_OBJECT
public:
    // `tip` and `timer` belong to the form; `tip` must be a child of a widget that also holds
    // `list`. The timer ticks every second.
    ReminderTip(QTreeView *list, ReminderListModel *model, QLabel *tip, QTimer *timer);

    // Hides the tip and stops waiting (the pointer left the rows, or the list was put away).
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerAt(const QPoint &viewportPos);
    void tick();

    QTreeView *m_list;
    ReminderListModel *m_model;
    QLabel *m_tip;
    QTimer *m_timer;
    qint16 m_ticks = 0;
};

}  // namespace kv
