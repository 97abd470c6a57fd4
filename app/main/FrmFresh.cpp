#include "app/main/FrmFresh.h"

#include <QLabel>
#include <QPainter>

FrmFresh::FrmFresh(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmFresh"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 240);

    QFont big = font();
    big.setPointSize(24);
    big.setBold(true);
    lblsysCaption = new QLabel(QStringLiteral("Kelvanto "), this);
    lblsysCaption->setObjectName(QStringLiteral("lblsysCaption"));
    lblsysCaption->setFont(big);
    LblCopyRight = new QLabel(QStringLiteral("客户管理系统"), this);
    LblCopyRight->setObjectName(QStringLiteral("LblCopyRight"));
    lblLoading = new QLabel(QStringLiteral("正在加载..."), this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    // White text through the palette: a style sheet would set up Qt's style-sheet machinery
    // before the login window.
    QPalette white = palette();
    white.setColor(QPalette::WindowText, Qt::white);
    for (QLabel *label : {lblsysCaption, LblCopyRight, lblLoading}) {
        label->setPalette(white);
        label->adjustSize();
    }
    lblsysCaption->move(0, 60);
    LblCopyRight->move(0, 120);
    lblLoading->move(16, 200);
}

void FrmFresh::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    lblsysCaption->move((width() - lblsysCaption->width()) / 2, lblsysCaption->y());
    LblCopyRight->move((width() - LblCopyRight->width()) / 2, LblCopyRight->y());
}

void FrmFresh::paintEvent(QPaintEvent *)
{
    // 80 horizontal bands; the blue component starts far above 255 and is capped there, so every
    // band comes out the same colour.
    QPainter painter(this);
    const int bandHeight = height() / 80 + 1;
    int blue = 2556;
    for (int i = 1; i <= 80; ++i) {
        painter.fillRect(0, (i - 1) * bandHeight, width(), bandHeight, QColor(100, 35, qBound(0, blue, 255)));
        blue = qMax(0, blue - 4);
    }
}
