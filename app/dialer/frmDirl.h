#pragma once
// The dialer (拨打电话): dials one of a customer's numbers through the modem as a voice call.
//
// How a form opens it:
//     frmDirl dialer(phoneList, this);   // or: frmDirl dialer(this); dialer.PhoneList = ...;
//     dialer.exec();
// PhoneList holds entries separated by ",", each a label, ":" and the number, for example
// "电话1:010-1234,电话2:,电话3:,手机:13900001111,家庭电话:". Every entry is listed, also one
// with an empty number; an entry without ":" is listed as a number without a label. Clicking a
// row puts its number into the number box; the user may also type any number. The dialog
// returns no result. Each showing lists PhoneList afresh and opens the modem port (see
// ModemPorts.h for which devices it tries); the port closes when the dialog closes.
//
// When no port opens, the status line says so and names the devices tried, and "拨号" stays
// disabled. A dial runs without blocking the window; the hourglass shows until the modem
// answers, the dial times out, is cancelled, the port is lost or the dialog closes.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kv {
class ModemDialer;
}

class frmDirl : public QDialog
{
    Q_OBJECT
public:
    explicit frmDirl(QWidget *parent = nullptr);
    explicit frmDirl(const QString &phoneList, QWidget *parent = nullptr);
    ~frmDirl() override;

    QString PhoneList;  // in: the numbers to offer

    // The modem behind the dialog (tests replace its clock before showing the dialog).
    kv::ModemDialer *dialer() const { return m_dialer; }

    QTreeWidget *lvwDial = nullptr;
    QLineEdit *Txttel = nullptr;
    QPushButton *DialButton = nullptr;
    QPushButton *CancellButton = nullptr;
    QPushButton *QuitButton = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Lblmessage = nullptr;

    // The close box and Escape act as "关闭": a running dial is confirmed first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void fillList();
    void openPort();
    void dial();
    void cancelDial();
    void takeNumberOf(const class QTreeWidgetItem *row);
    // The dial is over, whichever way: normal pointer, buttons back.
    void dialEnded();
    void showDialFailure();
    void onSettled(const QString &number);
    void onPortLost(const QString &device, const QString &reason);

    kv::ModemDialer *m_dialer = nullptr;
};
