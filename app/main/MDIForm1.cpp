#include "app/main/MDIForm1.h"

#include <QMdiArea>
#include <QPointer>

namespace {
QPointer<MDIForm1> &current()
{
    static QPointer<MDIForm1> window;
    return window;
}
}  // namespace

MDIForm1::MDIForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Kelvanto"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    resize(1024, 700);
    current() = this;
}

MDIForm1::~MDIForm1() = default;

MDIForm1 *MDIForm1::showMain()
{
    auto *window = new MDIForm1;
    window->show();
    return window;
}

MDIForm1 *MDIForm1::instance() { return current(); }
