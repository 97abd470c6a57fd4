#pragma once
// The progress window of a long copy (a large account set takes a while). It appears only when
// the copy lasts, blocks input to the other windows while it is shown, and keeps the program's
// windows painted between two steps of the copy.
#include "app/maintenance/AccountSetFiles.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace kv {

class CopyProgressWindow
{
public:
    // Milliseconds since the copy started; tests hand in a clock of their own.
    using Clock = std::function<qint64()>;
    // Shown once this many milliseconds have passed (a window shown sooner would only flash).
    static constexpr qint64 kShowAfterMs = 400;

    CopyProgressWindow(QWidget *parent, const QString &label, Clock clock = {});
    ~CopyProgressWindow();
    CopyProgressWindow(const CopyProgressWindow &) = delete;
    CopyProgressWindow &operator=(const CopyProgressWindow &) = delete;

    // The function to hand to the copy.
    CopyProgress callback();

private:
    void report(qint64 done, qint64 total);

    QWidget *m_parent = nullptr;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_window;
    QElapsedTimer m_started;
    Clock m_clock;
};

}  // namespace kv
