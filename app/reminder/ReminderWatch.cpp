/*
 * Runs the tray icon and the desktop notifications for today's due items. check() runs at start
 * and then every 30 seconds: it reads today's items from DueStore, redraws the count on the icon,
 * and announces the items not yet announced today together with any put-off items whose time has
 * come. Each announcement gets a numbered tag, and its items stay in m_announcements until the
 * user puts them off. snooze() then moves those items into m_snoozed with the time they return.
 * The day's announced keys are forgotten when the date changes.
 */
#include "app/reminder/ReminderWatch.h"

#include "app/data/Dbms.h"
#include "app/reminder/Clock.h"
#include "app/reminder/DesktopNotifier.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kv {

namespace {

constexpr int kLookEveryMs = 30 * 1000;
constexpr int kMostLines = 8;

// The program's icon with the number of due items on it.
QIcon iconWithCount(int count)
{
    // Falls back to a plain blue square when the application has no window icon, so the badge
    // still has something to sit on.
    QPixmap pixmap = QApplication::windowIcon().pixmap(64, 64);
    if (pixmap.isNull()) {
        pixmap = QPixmap(64, 64);
        pixmap.fill(QColor(70, 110, 180));
    }
    if (count > 0) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The red badge fills the lower right 42×42 of the 64×64 icon and reads 99+ in a smaller
        // font above 99. With no items the icon is left bare.
        const QRect badge(22, 22, 42, 42);
        p.setBrush(QColor(220, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(badge);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(count > 99 ? 16 : 26);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    }
    return QIcon(pixmap);
}

QString lineOf(const DueItem &item)
{
    if (item.kind == DueItem::Birthday)
        return QStringLiteral("生日：") + item.customer + QLatin1Char(' ') + item.text;
    return QStringLiteral("提醒：") + item.customer + QLatin1Char(' ') + item.text;
}

}  // namespace

QString AnnouncementSummary(const QList<DueItem> &items) { return QStringLiteral("今日提醒（%1项）").arg(items.size()); }

QString AnnouncementBody(const QList<DueItem> &items)
{
    QStringList lines;
    for (const DueItem &item : items) {
        // After eight lines, one more line gives the total, not the remainder: ten items give
        // eight lines and ……等10项. Exactly eight items give eight lines and nothing more.
        if (lines.size() == kMostLines) {
            lines << QStringLiteral("……等%1项").arg(items.size());
            break;
        }
        lines << lineOf(item);
    }
    return lines.join(QLatin1Char('\n'));
}

ReminderWatch::ReminderWatch(QObject *parent) : QObject(parent)
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("ReminderTray"));
    // The menu has no parent, so the destructor deletes it; the QPointer makes that a no-op if the
    // menu went first.
    m_menu = new QMenu;
    QAction *open = m_menu->addAction(QStringLiteral("打开今日提醒"));
    open->setObjectName(QStringLiteral("actOpenToday"));
    m_menu->addSeparator();
    const QList<QPair<QString, QString>> later{{kLater10, QStringLiteral("10分钟后再提醒")},
                                               {kLater60, QStringLiteral("1小时后再提醒")},
                                               {kTomorrow, QStringLiteral("明天再提醒")}};
    for (const auto &[key, caption] : later) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QStringLiteral("act_") + key);
        // Tray menu actions pass an empty tag, which snooze() reads as the last announcement.
        connect(action, &QAction::triggered, this, [this, key = key] { actionChosen(QString(), key); });
    }
    m_tray->setContextMenu(m_menu);
    connect(open, &QAction::triggered, this, &ReminderWatch::openTodayRequested);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openTodayRequested();
    });

    m_notifier = new DesktopNotifier(m_tray, this);
    connect(m_notifier, &DesktopNotifier::actionInvoked, this, &ReminderWatch::actionChosen);

    m_timer = new QTimer(this);
    m_timer->setInterval(kLookEveryMs);
    connect(m_timer, &QTimer::timeout, this, &ReminderWatch::check);
    // m_dueCount starts at -1, so this first call always sets the icon and tooltip.
    showCount(0);
}

ReminderWatch::~ReminderWatch() { delete m_menu.data(); }

void ReminderWatch::start(bool todaySeen)
{
    m_tray->show();
    m_quietLook = todaySeen;
    check();
    m_timer->start();
}

void ReminderWatch::check()
{
    const QDateTime now = Clock::current().now();
    const QDate today = now.date();
    if (today != m_day) {  // the first look, or the clock passed midnight
        m_day = today;
        m_announced.clear();
    }
    QList<DueItem> due;
    {
        auto cn = OpenClientConnection();
        DueStore store(cn);
        // On a failed read the look ends here: the count stays as it was, and a set m_quietLook
        // stays set until a read succeeds.
        if (store.between(today, today, due) != Outcome::Done)
            return;  // the next look tries again; today's window reports the fault when opened
    }
    showCount(int(due.size()));

    QList<DueItem> fresh;
    for (const DueItem &item : std::as_const(due)) {
        const QString key = item.key();
        if (m_announced.contains(key))
            continue;
        // Marked as announced even when it is held back or the look is quiet, so it is not taken
        // up again later the same day.
        m_announced.insert(key);
        // An item put off until later today waits for its time.
        const bool waiting = std::any_of(m_snoozed.cbegin(), m_snoozed.cend(), [&](const Snoozed &s) {
            return s.item.key() == key && s.item.day == item.day;
        });
        if (!waiting)
            fresh << item;
    }
    // Items put off whose time has come (a reminder of yesterday put off to tomorrow included).
    for (auto it = m_snoozed.begin(); it != m_snoozed.end();) {
        // Put-off items come back whatever the day's announced keys say, and they leave the list
        // once returned.
        if (it->until <= now) {
            fresh << it->item;
            it = m_snoozed.erase(it);
        } else {
            ++it;
        }
    }
    // std::exchange reads and clears the quiet flag only when there is something to announce. The
    // next line clears it when there is not, so only the first look after start(true) is quiet.
    if (!fresh.isEmpty() && !std::exchange(m_quietLook, false))
        announce(fresh);
    m_quietLook = false;
}

void ReminderWatch::announce(const QList<DueItem> &items)
{
    // Tags are increasing numbers written as text. A notification's action comes back with its
    // tag, which finds its items.
    const QString tag = QString::number(++m_sequence);
    m_announcements.insert(tag, items);
    m_lastTag = tag;
    m_notifier->notify(tag, AnnouncementSummary(items), AnnouncementBody(items),
                       {{kLater10, QStringLiteral("10分钟后提醒")},
                        {kLater60, QStringLiteral("1小时后提醒")},
                        {kTomorrow, QStringLiteral("明天提醒")}});
}

void ReminderWatch::actionChosen(const QString &tag, const QString &action)
{
    if (action == kLater10)
        snooze(tag, 10 * 60);
    else if (action == kLater60)
        snooze(tag, 60 * 60);
    else if (action == kTomorrow)
        snooze(tag, -1);
    else if (action == QLatin1String("default"))  // the notification itself was clicked
        Q_EMIT openTodayRequested();
}

void ReminderWatch::snooze(const QString &tag, qint64 seconds)
{
    const QString which = tag.isEmpty() ? m_lastTag : tag;
    // take() removes the announcement, so putting the same one off a second time finds no items
    // and adds nothing; an unknown tag does the same.
    const QList<DueItem> items = m_announcements.take(which);
    const QDateTime now = Clock::current().now();
    // A negative count means midnight at the start of the next day; otherwise it is now plus the
    // seconds, e.g. 600 for ten minutes.
    const QDateTime until = seconds < 0 ? QDateTime(now.date().addDays(1), QTime(0, 0)) : now.addSecs(seconds);
    for (const DueItem &item : items)
        m_snoozed << Snoozed{item, until};
}

void ReminderWatch::showCount(int count)
{
    // Skips the icon redraw when the count is unchanged.
    if (count == m_dueCount)
        return;
    m_dueCount = count;
    m_tray->setIcon(iconWithCount(count));
    m_tray->setToolTip(count > 0 ? QStringLiteral("今日提醒：%1项").arg(count) : QStringLiteral("今日无提醒"));
}

}  // namespace kv
