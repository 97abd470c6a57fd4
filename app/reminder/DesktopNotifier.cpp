/*
 * Sends a notification as an asynchronous D-Bus Notify call when the service is registered on the
 * session bus; otherwise it shows the tray balloon. The reply's notification id is stored against
 * the caller's tag. ActionInvoked is subscribed on the first notification sent over the bus.
 * onActionInvoked looks up the id and re-emits it with the tag.
 */
#include "app/reminder/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>

namespace kv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

DesktopNotifier::DesktopNotifier(QSystemTrayIcon *tray, QObject *parent) : QObject(parent), m_tray(tray) {}

bool DesktopNotifier::serviceAvailable() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // All three must hold; without a bus interface the tray fallback is taken.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

void DesktopNotifier::notify(const QString &tag, const QString &summary, const QString &body,
                             const QList<QPair<QString, QString>> &actions)
{
    if (!serviceAvailable()) {
        if (m_tray)
            m_tray->showMessage(summary, body, QSystemTrayIcon::Information);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // m_listening stays false if connect fails, so the next notification tries again.
    if (!m_listening) {
        m_listening = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString)));
    }
    QStringList actionList;
    for (const auto &action : actions)
        actionList << action.first << action.second;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments in Notify's order: application name, replaces-id 0 for a new notification,
    // icon, summary, body, actions flattened to key and caption pairs, no hints, and timeout -1
    // for the server's default.
    call << QStringLiteral("Kelvanto") << uint(0) << QStringLiteral("kelvanto") << summary << body << actionList
         << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // Summary and body are captured by value so the fallback can still show them after the call
    // returns.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, tag, summary, body](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid())
            m_tags.insert(reply.value(), tag);
        else if (m_tray)  // the service went away: the tray says it instead
            m_tray->showMessage(summary, body, QSystemTrayIcon::Information);
        w->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // Ids this notifier did not record are ignored.
    const auto found = m_tags.constFind(id);
    if (found != m_tags.cend())
        Q_EMIT actionInvoked(*found, action);
}

}  // namespace kv
