#pragma once
// Desktop notifications: org.freedesktop.Notifications on the session bus when a notification
// service is there, else the tray icon's balloon message (what a desktop without the service
// offers). A notification may carry actions (buttons); the one the user picks comes back as
// actionInvoked with the tag the notification was given.
//
// The bus is never waited on: a notification is sent without blocking the program, so a slow or
// hanging notification service cannot freeze the windows.
#include <QHash>
#include <QObject>
#include <QPair>
#include <QStringList>

class QDBusPendingCallWatcher;
class QSystemTrayIcon;

namespace kv {

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    // `tray` shows the message when there is no notification service (may be null).
    explicit DesktopNotifier(QSystemTrayIcon *tray, QObject *parent = nullptr);

    // Shows a notification; `actions` are pairs of an action key and its caption. `tag` names
    // it in actionInvoked.
    void notify(const QString &tag, const QString &summary, const QString &body, const QList<QPair<QString, QString>> &actions);

Q_SIGNALS:
    void actionInvoked(const QString &tag, const QString &action);

private Q_SLOTS:
    // From the notification service (a D-Bus signal, connected by name as QtDBus requires).
    void onActionInvoked(uint id, const QString &action);

private:
    bool serviceAvailable() const;

    QSystemTrayIcon *m_tray = nullptr;
    QHash<uint, QString> m_tags;  // notification id -> tag
    bool m_listening = false;
};

}  // namespace kv
