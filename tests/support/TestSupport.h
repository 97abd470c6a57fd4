#pragma once
// Test helpers: a scripted message box and file dialog, temporary program and configuration
// folders, modal-dialog driving that fails fast, and the end-of-test check.
//
// Usage in a test class:
//   void cleanup() { kvtest::closeAllWindows(); kvtest::checkTestEnd(); }
//   kvtest::MessageRecorder messages;            // every vl::MsgBox recorded, answered from a queue
//   kvtest::FileDialogScript files;              // files.answers.push_back(path) / std::nullopt
//   kvtest::TempFolders folders;                 // program and configuration folders in a temp dir
//   kvtest::onNextModal([&](QWidget *d) {...});  // before the call that opens a modal dialog
// An account set in use for a test: tests/support/AccountSetFixture.h.
#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>

namespace kvtest {

// Records every message and answers from a queue (Yes for a question when the queue is empty).
class MessageRecorder
{
public:
    MessageRecorder()
    {
        vl::setMsgBoxHandler([this](const vl::MsgRequest &r) {
            messages.append(r);
            if (!answers.empty()) {
                const vl::MsgAnswer a = answers.front();
                answers.pop_front();
                return a;
            }
            return r.buttons == vl::MsgButtons::YesNo || r.buttons == vl::MsgButtons::YesNoCancel ? vl::MsgAnswer::Yes
                                                                                                  : vl::MsgAnswer::Ok;
        });
    }
    ~MessageRecorder() { vl::setMsgBoxHandler({}); }

    void answer(vl::MsgAnswer a) { answers.push_back(a); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : messages)
            t << m.text;
        return t;
    }
    const vl::MsgRequest &last() const { return messages.last(); }
    void clear() { messages.clear(); }

    QList<vl::MsgRequest> messages;
    std::deque<vl::MsgAnswer> answers;
};

// Answers file dialogs from a queue; an empty optional means "cancelled".
class FileDialogScript
{
public:
    FileDialogScript()
    {
        vl::setFileDialogHandler([this](const vl::FileDialogRequest &r) -> std::optional<QString> {
            requests.append(r);
            if (answers.empty() || !answers.front()) {
                if (!answers.empty())
                    answers.pop_front();
                return std::nullopt;
            }
            const QString path = *answers.front();
            answers.pop_front();
            return path;
        });
    }
    ~FileDialogScript() { vl::setFileDialogHandler({}); }

    QList<vl::FileDialogRequest> requests;
    std::deque<std::optional<QString>> answers;
};

// A program folder (with data/) and a configuration folder under one temporary folder, in force
// for the life of the object.
class TempFolders
{
public:
    TempFolders()
    {
        QDir(dir.path()).mkpath(QStringLiteral("prog/data"));
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        vl::setProgramFolder(program());
        vl::setConfigFolder(config());
    }
    ~TempFolders()
    {
        vl::setProgramFolder(QString());
        vl::setConfigFolder(QString());
    }
    QString root() const { return dir.path(); }
    QString program() const { return dir.path() + QStringLiteral("/prog"); }
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString path(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
};

namespace detail {

// One scripted modal dialog that has not appeared yet.
struct PendingModal {
    QPointer<QTimer> timer;
    QString testFunction;
};

inline QList<PendingModal> &pendingModals()
{
    static QList<PendingModal> list;
    return list;
}

inline void forgetModal(QTimer *timer)
{
    pendingModals().removeIf([timer](const PendingModal &p) { return p.timer == timer || !p.timer; });
}

inline QString currentTest() { return QString::fromLatin1(QTest::currentTestFunction()); }

}  // namespace detail

// How long a modal dialog that no test scripted may stay open before its test fails and the
// dialog is closed (a forgotten or unexpected dialog would otherwise wait for a click until the
// ctest time-out).
inline int &unscriptedModalLimitMs()
{
    static int limit = 60000;
    return limit;
}

namespace detail {

inline void watchForUnscriptedModals()
{
    static bool watching = false;  // once per program, however many files include this
    if (watching)
        return;
    watching = true;
    auto *timer = new QTimer(QCoreApplication::instance());
    auto *seen = new QPointer<QWidget>;
    auto *since = new QElapsedTimer;
    QObject::connect(timer, &QObject::destroyed, [seen, since] {
        delete seen;
        delete since;
    });
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [seen, since] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool scripted = std::any_of(pendingModals().cbegin(), pendingModals().cend(),
                                          [](const PendingModal &p) { return !p.timer.isNull(); });
        if (!modal || scripted) {
            *seen = nullptr;
            return;
        }
        if (*seen != modal) {
            *seen = modal;
            since->start();
            return;
        }
        if (since->elapsed() < unscriptedModalLimitMs())
            return;
        *seen = nullptr;
        QTest::qFail(qPrintable(QStringLiteral("an unscripted modal dialog stayed open: %1 \"%2\"")
                                    .arg(modal->objectName(), modal->windowTitle())),
                     __FILE__, __LINE__);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    });
    timer->start();
}

}  // namespace detail

// Runs `action` on the next modal widget that appears (within `timeoutMs`), from the event loop
// of its exec(). Use before the call that opens the modal dialog:
//   kvtest::onNextModal([&](QWidget *dialog) { ...; button->click(); });
//   mainWindow->openSomething();
// When the action returns with the dialog still open (an assertion inside it failed, or it
// forgot to close it), the dialog is closed, so that exec() returns and the test ends at once
// instead of hanging. A dialog that never appears fails the test ("never appeared"), at the time
// out or at the latest in checkTestEnd().
inline void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    timer->setInterval(10);
    detail::pendingModals().append({timer, detail::currentTest()});
    const QString test = detail::currentTest();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, action, timeoutMs, test]() {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal && elapsed->elapsed() <= timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        detail::forgetModal(timer);
        if (!modal) {
            if (detail::currentTest() == test)
                QTest::qFail("a modal dialog was expected but never appeared", __FILE__, __LINE__);
            return;
        }
        action(modal);
        if (modal && modal->isVisible() && QApplication::activeModalWidget() == modal) {
            if (!QTest::currentTestFailed())
                qWarning("onNextModal: the action left %s open; closed", qPrintable(modal->objectName()));
            if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
    });
    timer->start();
}

// Names of the database connections open now. The connections kept warm between handlers are
// closed first: a restore or a clearing closes them too, so only those still in use count.
inline QStringList openConnections()
{
    vl::CloseIdleConnections();
    return QSqlDatabase::connectionNames();
}

// The end-of-test check every test class calls in cleanup(): no scripted modal dialog is still
// waiting (it never appeared), and no database connection was left open (an open connection is
// what breaks a restore or a clearing).
inline void checkTestEnd()
{
    bool missedModal = false;
    for (const detail::PendingModal &pending : std::as_const(detail::pendingModals())) {
        if (pending.timer) {
            missedModal = true;
            pending.timer->stop();
            pending.timer->deleteLater();
        }
    }
    detail::pendingModals().clear();
    const QStringList open = openConnections();
    if (missedModal)
        QTest::qFail("a modal dialog was expected but never appeared", __FILE__, __LINE__);
    else if (!open.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("database connections left open: ") + open.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
}

// Top-level widgets that are visible now.
inline QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> list;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            list << w;
    }
    return list;
}

// The visible top-level widget named `name`, or null.
inline QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : visibleTopLevels()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

// Closes and deletes every top-level widget (for cleanup()).
inline void closeAllWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        w->close();
        w->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kvtest

// Every test program watches for unscripted modal dialogs from the moment its application exists.
namespace {
void kvtestWatchForUnscriptedModals() { kvtest::detail::watchForUnscriptedModals(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(kvtestWatchForUnscriptedModals)
