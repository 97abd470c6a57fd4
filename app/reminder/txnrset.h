#pragma once
// Reminder maintenance (提醒内容设置): every reminder in a list, and the commands to add, edit,
// revert, save and delete reminders about one customer, all customers or nobody.
#include <QWidget>

#include "app/reminder/Repeat.h"

#include <QDate>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace kv {
class EditMode;
enum class EditState;
class ReminderListModel;
class ReminderTip;
struct Reminder;
}  // namespace kv

class txnrset : public QWidget
{
    Q_OBJECT
public:
    explicit txnrset(QWidget *parent = nullptr);

    QTreeView *LVw1 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Txt_content = nullptr;
    QLabel *Label5 = nullptr;
    QDateEdit *DTP_Txrq = nullptr;
    QGroupBox *fram = nullptr;
    QPushButton *Cmd_gys = nullptr;
    QCheckBox *Chk_full = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Lbl_wldw = nullptr;  // the chosen customer's name
    QPushButton *Cmd_add = nullptr;
    QPushButton *Cmd_edit = nullptr;
    QPushButton *Cmd_saveuser = nullptr;
    QPushButton *Cmd_delete = nullptr;
    QPushButton *Cmd_close = nullptr;
    QLabel *tip = nullptr;
    QTimer *Timer1 = nullptr;
    // How the reminder repeats: 不重复, 每年, 每月, 每周, 每隔N天 (kv::Repeat), every how many,
    // and up to which day (截止日期, when ticked).
    QGroupBox *fram_repeat = nullptr;
    QComboBox *Cmb_repeat = nullptr;
    QSpinBox *Spn_every = nullptr;
    QCheckBox *Chk_until = nullptr;
    QDateEdit *Date_until = nullptr;

    kv::ReminderListModel *reminders() const { return m_model; }

    kv::EditState mode() const;
    // The number of the customer shown in Lbl_wldw; 0 when none is.
    qint64 customerId() const { return m_customerId; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Init_listview();
    // Refills the list from the database; reports a database error.
    void LoadReminders();
    void ClearInputs();
    // The list, the customer frame and the commands that need a chosen reminder, for `state`.
    void modeChanged(kv::EditState state);
    void setCustomer(const QString &name, qint64 id);

    // The reminder of the selected row; none when nothing is selected, or the summary row.
    std::optional<kv::Reminder> selectedReminder() const;
    void selectReminder(qint64 id);

    void rowClicked();
    void chooseCustomer();
    void allCustomersClicked(bool checked);
    void addOrCancel();
    void editOrRevert();
    void save();
    void deleteReminder();
    void closeForm();

    // The reminder's date as typed; invalid when the box shows no date (a reminder stored
    // without one).
    QDate typedDate() const;
    kv::RepeatRule typedRule() const;
    void showRule(const kv::RepeatRule &rule);
    // Refuses a rule that cannot be saved, with its message; true when it may be saved.
    bool ruleAccepted(const QDate &date, const kv::RepeatRule &rule);

    kv::ReminderListModel *m_model = nullptr;
    kv::ReminderTip *m_tip = nullptr;
    kv::EditMode *m_edit = nullptr;
    qint64 m_customerId = 0;
    // The rule of the reminder shown, and the occurrence "this one" means (the next one from
    // today, or the last one of a rule that ended).
    kv::RepeatRule m_shownRule;
    QDate m_shownOccurrence;
};
