// kvshown: a Qt generic plugin for the start-up figures of kelvanto_bench. Loaded into any Qt
// program through QT_QPA_GENERIC_PLUGINS=kvshown (QT_PLUGIN_PATH naming the folder that holds
// generic/), it waits until the top-level widget whose object name is in KVBENCH_SHOWN has been
// painted, prints the monotonic clock in nanoseconds on stdout and ends the process at once. The
// program and the bare dialog it is compared with are started and stopped the same way.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class ShownWatcher : public QObject
{
public:
    explicit ShownWatcher(QString target) : m_target(std::move(target)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow() && watched->objectName() == m_target) {
            m_seen = true;
            // Queued: runs once this paint is done and the window's contents are flushed.
            QMetaObject::invokeMethod(this, &ShownWatcher::report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        _exit(0);
    }

    QString m_target;
    bool m_seen = false;
};

}  // namespace

class ShownPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ShownPlugin.json")
public:
    QObject *create(const QString &, const QString &) override
    {
        auto *watcher = new ShownWatcher(qEnvironmentVariable("KVBENCH_SHOWN"));
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

#include "ShownPlugin.moc"
