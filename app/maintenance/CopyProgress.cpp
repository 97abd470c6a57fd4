#include "app/maintenance/CopyProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>

namespace kv {

namespace {

// A copy cannot be interrupted half-way: the window has no cancel button and ignores Esc and
// the close button.
class ProgressWindow : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

}  // namespace

CopyProgressWindow::CopyProgressWindow(QWidget *parent, const QString &label, Clock clock)
    : m_parent(parent), m_label(label), m_clock(std::move(clock))
{
    m_started.start();
    if (!m_clock)
        m_clock = [this] { return m_started.elapsed(); };
}

CopyProgressWindow::~CopyProgressWindow() = default;

CopyProgress CopyProgressWindow::callback()
{
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void CopyProgressWindow::report(qint64 done, qint64 total)
{
    // Until the window is up nothing is processed: a click in the meantime waits in the queue
    // and then meets the modal window instead of starting a second command.
    if (!m_window) {
        if (m_clock() < kShowAfterMs || done >= total)
            return;
        m_window = std::make_unique<ProgressWindow>(m_label, QString(), 0, 100, m_parent);
        m_window->setObjectName(QStringLiteral("copyProgress"));
        m_window->setWindowTitle(QStringLiteral("Vorland软件"));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->show();
    }
    const int percent = total > 0 ? int(done * 100 / total) : 0;
    m_window->setValue(percent);
    QCoreApplication::processEvents();
}

}  // namespace kv
