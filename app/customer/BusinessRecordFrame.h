#pragma once
// The frame "业务往来信息" (Frame2) of the customer form: the current customer's business
// records in the list LVw1, one record's boxes in the tabs SSTab2 ("详细", "备注"), and the
// buttons of Frame1. The input boxes are the text boxes named "BTXT…" and the combo boxes
// named "BCMB…".
#include "app/controls/EditMode.h"
#include "app/customer/CustomerRecords.h"

#include <QGroupBox>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTreeView;

namespace kv {
class BusinessRecordModel;
}

class BusinessRecordFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit BusinessRecordFrame(QWidget *parent = nullptr);

    // The customer whose records the frame lists (0: none). A record being added or edited for
    // the previous customer is dropped: the frame goes back to browsing.
    void setCustomer(qint64 customerId);
    qint64 customer() const { return m_customerId; }
    // The record shown in the boxes (0: none).
    qint64 currentRecord() const { return m_currentRecord; }

    // Reads the customer's records again and lists them. Reports a failure and returns false,
    // leaving the list as it was.
    bool Init_operList();
    // Lists `records` (read by the caller).
    void showRecords(QList<kv::BusinessRecord> records);
    // Empties every "BTXT" and "BCMB" box.
    void ClearBusinessInputs();

    // The list's column widths, kept per user in twips under Talvory/FrmCustom/k1…k11: the
    // record-number column stays hidden until widened; a column the user has not sized fits its
    // caption and content (stored as 0), one the user sized keeps that width.
    void restoreColumnWidths();
    void saveColumnWidths() const;

    kv::EditState mode() const { return m_edit->state(); }

    QTabWidget *SSTab2 = nullptr;
    QLabel *LbLkey = nullptr;
    QDateEdit *DTPicker1 = nullptr;
    QTimeEdit *DTPicker2 = nullptr;
    QComboBox *BcmbJDR = nullptr, *BCmb_lx = nullptr, *BcmBTelZyd = nullptr, *BcmBTelMyd = nullptr,
              *BcmbTelYhd = nullptr, *BcmbYwlx = nullptr, *BcmbQtjg = nullptr;
    QLineEdit *BtxtJe = nullptr;
    QPlainTextEdit *BTxt_nr = nullptr;
    QTreeView *LVw1 = nullptr;
    QPushButton *Cmd_add2 = nullptr, *Cmd_edit2 = nullptr, *Cmd_save2 = nullptr, *Cmd_delete2 = nullptr,
                *Cmd_close2 = nullptr;
    // N天后跟进: a reminder about the customer N days from today, naming the chosen record.
    QSpinBox *Spn_followup = nullptr;
    QPushButton *Cmd_followup = nullptr;

Q_SIGNALS:
    void closeRequested();

private:
    QWidget *detailPage();
    QWidget *remarkPage();
    // Shows the record of list row `row` in the boxes.
    void itemClick(int row);
    // The selected list row, or -1.
    int selectedRow() const;
    void selectRecord(qint64 id);
    // True (after telling the user) when there is no current customer.
    bool refuseWithoutCustomer();
    // Widens or narrows each column the user has not sized to its caption and the listed
    // values (a date with its time at least; long contents up to a limit).
    void fitColumns();

    void addOrCancel();
    void editOrRevert();
    void saveRecord();
    void deleteRecord();
    void followUp();

    kv::BusinessRecordModel *m_model = nullptr;
    qint64 m_customerId = 0;
    qint64 m_currentRecord = 0;
    kv::EditMode *m_edit = nullptr;
    QList<bool> m_sizedByUser;  // by column
    bool m_fitting = false;     // the program, not the user, is sizing the columns
};
