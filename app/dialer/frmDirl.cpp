/*
 * Dialog that lists a caller's numbers, opens the modem port on each non-spontaneous show, and
 * dials through a ModemDialer it owns. 拨号 runs dial(), which sets the busy pointer and disables 拨号
 * and 关闭; the settled signal enables both again. Success, failure, time-out and a lost port all
 * pass through dialEnded() to restore the pointer and buttons. A lost port disables dialling until
 * the next show reopens it, and closing the dialog hangs up and closes the port.
 */
#include "app/dialer/frmDirl.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/ItemKeys.h"
#include "app/controls/Twips.h"
#include "app/controls/MouseState.h"
#include "app/dialer/ModemDialer.h"
#include "app/dialer/ModemPorts.h"
#include "app/dialer/PhoneList.h"
#include "syscom/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {


// Shown for both a failed and a timed-out dial; the modem's own reply text is not shown to the
// user.
const QString kDialFailed = QStringLiteral("拨号失败！\r\n请您检查电话线是否与MODEM成功连接");

// "/dev/ttyACM0、/dev/ttyS0（无权访问…）": every device tried, with the reason where the device
// exists but did not open.
QString describeTried(const QList<kv::PortFailure> &failures)
{
    QStringList tried;
    // ModemDialer::open gives a missing device the reason 不存在, so such a device is listed by name
    // only.
    for (const kv::PortFailure &f : failures)
        tried << (f.missing ? f.device : f.device + QStringLiteral("（") + f.reason + QStringLiteral("）"));
    return tried.join(QStringLiteral("、"));
}

}  // namespace

frmDirl::frmDirl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDirl"));
    setWindowTitle(QStringLiteral("拨打电话"));

    lvwDial = new QTreeWidget(this);
    lvwDial->setObjectName(QStringLiteral("lvwDial"));
    lvwDial->setAccessibleName(QStringLiteral("电话"));
    lvwDial->setRootIsDecorated(false);
    lvwDial->setUniformRowHeights(true);
    lvwDial->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDial->setAllColumnsShowFocus(true);
    lvwDial->setHeaderLabels({QStringLiteral("电话名称"), QStringLiteral("电话号码")});
    lvwDial->headerItem()->setData(0, Qt::UserRole, QStringLiteral("k电话名称"));
    lvwDial->headerItem()->setData(1, Qt::UserRole, QStringLiteral("k电话号码"));
    lvwDial->headerItem()->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    lvwDial->headerItem()->setIcon(1, style()->standardIcon(QStyle::SP_DialogYesButton));
    lvwDial->setColumnWidth(0, kv::twips(1500));
    lvwDial->setColumnWidth(1, kv::twips(5600));

    Txttel = kv::makeLineEdit("Txttel", this);
    Txttel->setAccessibleName(QStringLiteral("电话号码"));
    DialButton = kv::makeButton("DialButton", QStringLiteral("拨号"), this);
    CancellButton = kv::makeButton("CancellButton", QStringLiteral("取消拨号"), this);
    QuitButton = kv::makeButton("QuitButton", QStringLiteral("关闭"), this);
    Label1 = kv::makeLabel("Label1", QStringLiteral("如果拨号失败，请检查电话线是否与电脑连接好"), this);
    Lblmessage = kv::makeLabel("Lblmessage", QString(), this);
    Lblmessage->setWordWrap(true);
    // The status text itself is the accessible name (read and announced as it changes).
    Lblmessage->setAccessibleDescription(QStringLiteral("状态"));

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Txttel, 1);
    numberRow->addWidget(DialButton);
    numberRow->addWidget(CancellButton);
    numberRow->addWidget(QuitButton);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(lvwDial, 1);
    outer->addLayout(numberRow);
    outer->addWidget(Label1);
    outer->addWidget(Lblmessage);
    resize(520, 320);

    setTabOrder(lvwDial, Txttel);
    setTabOrder(Txttel, DialButton);
    setTabOrder(DialButton, CancellButton);
    setTabOrder(CancellButton, QuitButton);
    // Enter in the number box moves on to 拨号; in the list it takes the row's number and moves
    // on; a focused button takes its Enter.
    kv::EnterKeys::of(this)
        ->movesOn({Txttel})
        ->movesOnAfter(lvwDial, [this]() { takeNumberOf(lvwDial->currentItem()); })
        ->pressesFocusedButton();

    // The port is not opened here but in load(), so building the dialog touches no device.
    m_dialer = new kv::ModemDialer(this);
    connect(m_dialer, &kv::ModemDialer::settled, this, &frmDirl::onSettled);
    connect(m_dialer, &kv::ModemDialer::succeeded, this, [this]() {
        Lblmessage->setText(QStringLiteral("拨号成功! 请您摘下话机准备通话"));
        dialEnded();
    });
    // dialEnded runs first, so the pointer and buttons are restored before the message box
    // appears; the reply text passed by the signal is dropped.
    connect(m_dialer, &kv::ModemDialer::failed, this, [this]() {
        dialEnded();
        showDialFailure();
    });
    // Unlike a failure, a time-out also clears the "拨号中" text that onSettled put up.
    connect(m_dialer, &kv::ModemDialer::timedOut, this, [this]() {
        dialEnded();
        Lblmessage->clear();
        showDialFailure();
    });
    connect(m_dialer, &kv::ModemDialer::portLost, this, &frmDirl::onPortLost);

    // A single click copies the row's number column into the number box.
    connect(lvwDial, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row) { takeNumberOf(row); });
    connect(DialButton, &QPushButton::clicked, this, &frmDirl::dial);
    connect(CancellButton, &QPushButton::clicked, this, &frmDirl::cancelDial);
    connect(QuitButton, &QPushButton::clicked, this, &frmDirl::reject);
}

// PhoneList is only read by fillList when the dialog is shown, so setting it after the widgets are
// built is enough.
frmDirl::frmDirl(const QString &phoneList, QWidget *parent) : frmDirl(parent)
{
    PhoneList = phoneList;
}

// Closing the dialog mid-dial still sends ATH and restores the pointer that dial() set; the port
// closes with the dialer, which is a child of this dialog.
frmDirl::~frmDirl()
{
    if (m_dialer->isDialling()) {
        m_dialer->hangUp();
        kv::NormalPointer();
    }
}

// Only shows from the program load, so a window-system re-show does not refill the list or
// overwrite a typed number.
void frmDirl::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        load();
    QDialog::showEvent(event);
}

void frmDirl::load()
{
    // The list is filled first so the number box holds the first entry before the focus lands on
    // it.
    fillList();
    openPort();
    Txttel->setFocus();
}

void frmDirl::fillList()
{
    // Cleared so that a second show does not duplicate the rows.
    lvwDial->clear();
    const QList<kv::PhoneEntry> entries = kv::ParsePhoneList(PhoneList);
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < entries.size(); ++i) {
        auto *row = new QTreeWidgetItem(QStringList{entries[i].label, entries[i].number});
        // Each row's key is its position in the parsed list.
        kv::SetItemKey(row, kv::ItemKey(i));
        rows << row;
    }
    lvwDial->addTopLevelItems(rows);
    Txttel->setText(entries.isEmpty() ? QString() : entries.first().number);
    if (!rows.isEmpty())
        lvwDial->setCurrentItem(rows.first());
}

void frmDirl::openPort()
{
    // An open port is kept rather than reopened, since open() would close it first; 取消拨号 follows
    // the same result as 拨号.
    const bool open = m_dialer->isOpen() || m_dialer->open(kv::ModemDevicesToTry());
    DialButton->setEnabled(open);
    CancellButton->setEnabled(open);
    if (open)
        Lblmessage->clear();
    else
        Lblmessage->setText(QStringLiteral("未能打开调制解调器端口，无法拨号。已尝试：") + describeTried(m_dialer->failures()));
}

void frmDirl::takeNumberOf(const QTreeWidgetItem *row)
{
    // A null row, for instance Enter in an empty list, leaves the number box unchanged.
    if (row)
        Txttel->setText(row->text(1));
}

void frmDirl::dial()
{
    // The emptiness test uses the untrimmed text, while the number that is dialled is trimmed.
    if (Txttel->text().isEmpty()) {
        Txttel->setFocus();
        vl::MsgBox(QStringLiteral("请您选择或输入电话号码"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
        return;
    }
    // The busy pointer stays until dialEnded, cancelDial, reject or the destructor resets it.
    kv::BusyPointer();
    const QString number = Txttel->text().trimmed();
    // The window keeps painting while the modem dials; 拨号 and 关闭 wait until the command has
    // had its time.
    DialButton->setEnabled(false);
    QuitButton->setEnabled(false);
    // When the dial write loses the port, dial returns false and the queued portLost signal
    // restores the buttons through onPortLost.
    m_dialer->dial(number);
}

void frmDirl::onSettled(const QString &number)
{
    // Shown only after the settle wait, the point from which replies are judged.
    Lblmessage->setText(QStringLiteral("拨号中 ...") + number);
    DialButton->setEnabled(true);
    QuitButton->setEnabled(true);
}

void frmDirl::cancelDial()
{
    kv::NormalPointer();
    m_dialer->cancel();
    // When cancel's hang-up write lost the port, the buttons are left to onPortLost, which arrives
    // later from the event loop.
    if (m_dialer->isOpen()) {
        Lblmessage->clear();
        DialButton->setEnabled(true);
        QuitButton->setEnabled(true);
    }
}

void frmDirl::dialEnded()
{
    kv::NormalPointer();
    // After a lost port isOpen is false, so 拨号 stays disabled until openPort runs again on the
    // next show.
    DialButton->setEnabled(m_dialer->isOpen());
    QuitButton->setEnabled(true);
}

void frmDirl::showDialFailure()
{
    vl::MsgBox(kDialFailed, vl::MsgButtons::Ok, vl::MsgIcon::Information);
}

void frmDirl::onPortLost(const QString &device, const QString &reason)
{
    dialEnded();
    CancellButton->setEnabled(false);
    // The status line names only the device; the reason appears in the message box alone.
    const QString text = QStringLiteral("调制解调器端口 %1 已断开，无法继续拨号。").arg(device);
    Lblmessage->setText(text);
    vl::MsgBox(text + QStringLiteral("\r\n") + reason, vl::MsgButtons::Ok, vl::MsgIcon::Exclamation);
}

void frmDirl::reject()
{
    // Reached by 关闭 and by Escape; answering No keeps both the dialog and the dial running.
    if (m_dialer->isDialling()
        && vl::MsgBox(QStringLiteral("正在拨号...\r\n是否终止拨号？"), vl::MsgButtons::YesNo, vl::MsgIcon::Question)
               == vl::MsgAnswer::No)
        return;
    // Sent even with no dial running; with the port already closed, hangUp and close do nothing.
    m_dialer->hangUp();
    kv::NormalPointer();
    m_dialer->close();
    QDialog::reject();
}
