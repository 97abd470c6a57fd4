#pragma once
// The main window: a frame for the program's child windows.
#include <QMainWindow>

class QMdiArea;

class MDIForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIForm1(QWidget *parent = nullptr);
    ~MDIForm1() override;

    // Creates and shows the main window (after a successful login).
    static MDIForm1 *showMain();
    // The open main window, or nullptr.
    static MDIForm1 *instance();

    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
};
