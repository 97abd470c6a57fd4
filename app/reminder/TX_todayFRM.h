#pragma once
// Today's reminders (今日提醒): the customers whose birthday is today, with a filter, and the
// reminders due today; under them, when the user asks for it (显示未来), the birthdays and
// reminders of the next N days (1 to 365, 7 unless the user chose another number); and whether
// the window opens by itself at start-up. The window is built once per opening for the day it
// opens on.
#include <QDate>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace kv {
class BirthdayListModel;
class ReminderListModel;
class ReminderTip;
class UpcomingListModel;
}  // namespace kv

class TX_todayFRM : public QDialog
{
    Q_OBJECT
public:
    // `today` is the day shown; without one, the clock's date (kv::Clock) when the window opens.
    explicit TX_todayFRM(QWidget *parent = nullptr, const QDate &today = QDate());

    QTabWidget *SSTab1 = nullptr;
    QTreeView *ListView1 = nullptr;  // today's birthdays
    QGroupBox *Frame1 = nullptr;
    QLineEdit *TextCX = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QTreeView *ListView2 = nullptr;  // today's reminders
    QCheckBox *Chk_show = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *tip = nullptr;
    QTimer *Timer1 = nullptr;
    QGroupBox *Frame2 = nullptr;  // the upcoming days
    QTreeView *ListView3 = nullptr;
    QCheckBox *Chk_upcoming = nullptr;  // 显示未来
    QLineEdit *Txt_days = nullptr;  // how many days
    QLabel *Label_days = nullptr;

    // The days the upcoming list covers when nothing is stored, and the most it takes.
    static constexpr int kDefaultUpcomingDays = 7;
    static constexpr int kMostUpcomingDays = 365;

    QDate today() const { return m_today; }
    int upcomingDays() const { return m_days; }
    kv::UpcomingListModel *upcoming() const { return m_upcoming; }
    kv::BirthdayListModel *birthdays() const { return m_birthdays; }
    kv::ReminderListModel *reminders() const { return m_reminders; }

    // "今日提醒" + 14 blanks + "yyyy年-MM月-dd日" + 3 blanks + the weekday's full name.
    static QString CaptionFor(const QDate &day);

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void LoadBirthdays(const QString *filter);
    void searchBirthdays();
    void Init_listview();
    void ReadShowAtStartup();
    void SaveShowAtStartup(bool show);
    void ReadUpcomingSettings();
    void LoadUpcoming();
    void showUpcomingClicked(bool show);
    // Takes the number typed in Txt_days: 1 to 365 is stored and shown, anything else is refused
    // with a message and the box shows the number in use again.
    void daysTyped();
    void reportError(const QString &error);
    void tabChanged(int index);
    void saveWindowValues();

    QDate m_today;
    kv::BirthdayListModel *m_birthdays = nullptr;
    kv::ReminderListModel *m_reminders = nullptr;
    kv::ReminderTip *m_tip = nullptr;
    kv::UpcomingListModel *m_upcoming = nullptr;
    int m_days = kDefaultUpcomingDays;
    bool m_checkingDays = false;
    bool m_errorShown = false;
};
