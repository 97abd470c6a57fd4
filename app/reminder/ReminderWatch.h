#pragma once
// The reminders and birthdays announced while the program runs. A tray icon shows how many are
// due today (the number drawn on the icon, and in its tooltip) and opens today's window when
// clicked. Whatever falls due is announced by a desktop notification (DesktopNotifier): today's
// items once the watch starts, and each new day's items once the clock passes midnight with the
// program still open; an item added during the day is announced at the next look (every 30
// seconds). Nothing is announced twice on one day, unless the user asked for it again: each
// notification offers 10分钟后提醒, 1小时后提醒 and 明天提醒, and so does the tray icon's menu
// for the last announcement.
//
// The watch asks kv::Clock for the time, so a test moves it past midnight and calls check().
#include "app/reminder/DueStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace kv {

class DesktopNotifier;

class ReminderWatch : public QObject
{
    Q_OBJECT
public:
    explicit ReminderWatch(QObject *parent = nullptr);
    ~ReminderWatch() override;

    // Shows the tray icon and looks at once, then every 30 seconds. With `todaySeen` (today's
    // window opens at start-up anyway) what is due now is taken as announced.
    void start(bool todaySeen = false);
    // Looks now: a new day, what is due, what was put off and is due again.
    void check();

    // Puts off the items of the announcement `tag` (the last one when empty) by `seconds`, or
    // to the start of tomorrow when `seconds` is negative.
    void snooze(const QString &tag, qint64 seconds);

    QSystemTrayIcon *tray() const { return m_tray; }
    // How many items are due today.
    int dueCount() const { return m_dueCount; }

    // The action keys of the notifications.
    static inline const QString kLater10 = QStringLiteral("later10");
    static inline const QString kLater60 = QStringLiteral("later60");
    static inline const QString kTomorrow = QStringLiteral("tomorrow");

Q_SIGNALS:
    // The user clicked the tray icon or chose 打开今日提醒.
    void openTodayRequested();

private:
    struct Snoozed {
        DueItem item;
        QDateTime until;
    };
    void announce(const QList<DueItem> &items);
    void showCount(int count);
    void actionChosen(const QString &tag, const QString &action);

    QSystemTrayIcon *m_tray = nullptr;
    QPointer<QMenu> m_menu;  // a window of its own (no parent widget): it may go before the watch
    DesktopNotifier *m_notifier = nullptr;
    QTimer *m_timer = nullptr;
    QDate m_day;                                 // the day the announced keys belong to
    QSet<QString> m_announced;                   // DueItem::key() of the items announced on m_day
    QList<Snoozed> m_snoozed;
    QHash<QString, QList<DueItem>> m_announcements;  // tag -> its items
    QString m_lastTag;
    int m_sequence = 0;
    int m_dueCount = -1;
    bool m_quietLook = false;  // the next look announces nothing
};

// The summary and body of an announcement: "今日提醒（3项）" and a line per item ("生日：张三
// 生日，满30岁", "提醒：甲公司 回访"), at most eight lines and "……等N项".
QString AnnouncementSummary(const QList<DueItem> &items);
QString AnnouncementBody(const QList<DueItem> &items);

}  // namespace kv
