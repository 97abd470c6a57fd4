#pragma once
// The base of the dialogs that copy an account set (backup and restore): while a copy runs the
// dialog stays open, so neither its cancel button nor the window's close box can end it. The
// dialogs have no default button: Enter presses the button that has the focus and does nothing
// in the path box.
#include <QDialog>

class QCloseEvent;

class CopyDialog : public QDialog
{
    Q_OBJECT
public:
    // Enter presses the focused button, and only that one.
    explicit CopyDialog(QWidget *parent = nullptr);

    // Does nothing while a copy runs.
    void reject() override;

protected:
    // Ignored while a copy runs.
    void closeEvent(QCloseEvent *event) override;

    bool copying() const { return m_copying; }

    // A copy runs for the life of the guard.
    class CopyingGuard
    {
    public:
        explicit CopyingGuard(CopyDialog &dialog) : m_dialog(dialog) { m_dialog.m_copying = true; }
        ~CopyingGuard() { m_dialog.m_copying = false; }
        CopyingGuard(const CopyingGuard &) = delete;
        CopyingGuard &operator=(const CopyingGuard &) = delete;

    private:
        CopyDialog &m_dialog;
    };

private:
    bool m_copying = false;
};
