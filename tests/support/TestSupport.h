#pragma once
// Test helpers: a scripted message box and file dialog, temporary program and configuration
// folders, and modal-dialog driving.
#include "syscom/AppPaths.h"
#include "syscom/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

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

// Runs `action` on the next modal widget that appears (within `timeoutMs`), from the event loop
// of its exec(). Use before the call that opens the modal dialog.
inline void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, action, timeoutMs]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal || elapsed->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            if (modal)
                action(modal);
        }
    });
    timer->start();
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
