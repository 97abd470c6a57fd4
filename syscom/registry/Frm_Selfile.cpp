/*
 * Implements a frameless dialog in which the user types in, or browses for, a program file.
 * Browsing through Img_find fills the path box and remembers that file as the start of the next
 * browse. 确定 accepts only a trimmed path naming an existing regular file and stores it in
 * m_chosen, while 取消 or Escape clear m_chosen before rejecting. A left press on the caption label
 * is caught by the event filter and passed to Comm_oper's MoveNOTILE, and showEvent places the
 * dialog on its screen each time it appears.
 */
#include "syscom/registry/Frm_Selfile.h"

#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/MsgBox.h"
#include "syscom/registry/subAutoUpMe.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

// Position offsets are given in twips and divided by this to get pixels: 500 twips is 33 pixels
// and 2000 twips is 133.
constexpr int kTwipsPerPixel = 15;

}  // namespace

Frm_Selfile::Frm_Selfile(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Frm_Selfile"));
    setWindowTitle(QStringLiteral("选择最新程序位置"));

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);

    Label1 = new QLabel(QStringLiteral("选择最新程序位置"), frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont captionFont = Label1->font();
    captionFont.setBold(true);
    Label1->setFont(captionFont);
    Label1->setCursor(Qt::SizeAllCursor);
    // Presses on the caption are routed through eventFilter, which hands the window to MoveNOTILE.
    Label1->installEventFilter(this);

    Label2 = new QLabel(QStringLiteral("位置："), frame);
    Label2->setObjectName(QStringLiteral("Label2"));
    txt_sourcePro = new QLineEdit(frame);
    txt_sourcePro->setObjectName(QStringLiteral("txt_sourcePro"));
    txt_sourcePro->setMinimumWidth(360);
    Label2->setBuddy(txt_sourcePro);
    txt_sourcePro->setAccessibleName(QStringLiteral("位置："));

    const QString findTip = QStringLiteral("选择最新程序的路径（如果您不知道最新的程序路径，请与管理员联系）");
    Img_find = new QToolButton(frame);
    Img_find->setObjectName(QStringLiteral("Img_find"));
    Img_find->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Img_find->setAutoRaise(true);
    Img_find->setToolTip(findTip);
    Img_find->setAccessibleName(findTip);

    Cmd_sure = new QPushButton(QStringLiteral("  确 定 "), frame);
    Cmd_sure->setObjectName(QStringLiteral("Cmd_sure"));
    // Being the default button, 确定 also answers the Enter key.
    Cmd_sure->setDefault(true);
    Cmd_cancel = new QPushButton(QStringLiteral("  取 消"), frame);
    Cmd_cancel->setObjectName(QStringLiteral("Cmd_cancel"));

    auto *grid = new QGridLayout(frame);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txt_sourcePro, 1, 1);
    grid->addWidget(Img_find, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd_sure);
    buttons->addWidget(Cmd_cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    connect(Img_find, &QToolButton::clicked, this, &Frm_Selfile::Img_find_Click);
    connect(Cmd_sure, &QPushButton::clicked, this, &Frm_Selfile::Cmd_sure_Click);
    connect(Cmd_cancel, &QPushButton::clicked, this, &Frm_Selfile::Cmd_cancel_Click);
    // Escape cancels like 取消.
    connect(this, &QDialog::rejected, this, [this]() { m_chosen.clear(); });
}

QString Frm_Selfile::ProgramFilter()
{
    // Example: with an empty suffix the pattern is "*" and the filter reads "可执行文件 (*)|*".
    const QString pattern = QLatin1Char('*') + subAutoUpMe::ExecutableSuffix();
    return QStringLiteral("可执行文件 (%1)|%1").arg(pattern);
}

void Frm_Selfile::setSourcePath(const QString &path)
{
    txt_sourcePro->setText(path);
    // The box and the browse start both change, so the file dialog opens at this path even before
    // the user has browsed.
    m_dialogStart = path;
}

void Frm_Selfile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Left of the centre by 500 twips, 2000 twips from the top, kept on the screen.
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Example: on a 1920-pixel-wide area at x 0 with a 400-pixel dialog, left is 760 - 33 = 727
    // and top is 133.
    int left = area.left() + (area.width() - width()) / 2 - 500 / kTwipsPerPixel;
    int top = area.top() + 2000 / kTwipsPerPixel;
    // std::max keeps the upper bound no smaller than the lower one, as std::clamp requires. When
    // the dialog is wider or taller than the area, this pins it to the area's left or top edge.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() - width()));
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() - height()));
    move(left, top);
}

bool Frm_Selfile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Comm_oper().MoveNOTILE(this);
        // Returning true consumes the press, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Frm_Selfile::Img_find_Click()
{
    vl::FileDialogRequest request;
    request.mode = vl::FileDialogRequest::Open;
    request.title = QStringLiteral("请选择最新程序的位置");
    request.filter = ProgramFilter();
    request.fileName = m_dialogStart;
    const std::optional<QString> chosen = vl::FileDialog(request);
    if (!chosen)
        return;  // cancelled
    txt_sourcePro->setText(*chosen);
    // Remembering the choice makes the next browse start from this file rather than from the path
    // given to setSourcePath.
    m_dialogStart = *chosen;
}

void Frm_Selfile::Cmd_sure_Click()
{
    const QString path = vl::TrimSpaces(txt_sourcePro->text()).toString();
    // An empty or all-blank path is ignored without a message, and the dialog stays open.
    if (path.isEmpty())
        return;
    // isFile rejects folders and missing paths. The message is shown and the dialog stays open for
    // another try.
    if (!QFileInfo(path).isFile()) {
        vl::MsgBox(QStringLiteral("您输入的路径错误或文件不存在!"), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation,
                   QStringLiteral("维森软件"));
        return;
    }
    // m_chosen is set before accept, so ChosenPath already holds the path when exec returns.
    m_chosen = path;
    accept();
}

void Frm_Selfile::Cmd_cancel_Click()
{
    m_chosen.clear();
    reject();
}
