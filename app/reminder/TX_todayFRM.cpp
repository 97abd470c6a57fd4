/*
 * A dialog that shows one day's birthdays and due reminders on two tabs and, below them, what
 * falls due in the next few days. The constructor builds the controls, then fills the birthday,
 * reminder and upcoming lists from their stores, opening and closing a connection for each read.
 * It also reads the settings kept in the start-up INI file under one section. While the window
 * loads, reportError tells only the first fault. On closing, the reminder list's hover tip is
 * reset, and the column widths and window place are saved.
 */
#include "app/reminder/TX_todayFRM.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/Twips.h"
#include "app/controls/MouseState.h"
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/data/Settings.h"
#include "app/reminder/Clock.h"
#include "app/reminder/DueStore.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/ReminderTip.h"
#include "syscom/files/AppPaths.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/MsgBox.h"
#include "syscom/files/PrivateFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The INI section and key of the show-at-start setting; the upcoming-days keys sit in the same
// section.
const QString kIniSection = QStringLiteral("VUSOFT");
const QString kIniKey = QStringLiteral("IfDisplayWhenRun");
// Beside it: whether the upcoming days are shown, and how many.
const QString kShowUpcomingKey = QStringLiteral("ShowUpcoming");
const QString kUpcomingDaysKey = QStringLiteral("UpcomingDays");
// Setting names under which the two lists' column widths are kept.
const QString kBirthdayWidths = QStringLiteral("vorland1");
const QString kReminderWidths = QStringLiteral("vorland2");
constexpr int kBirthdayTab = 0;
constexpr int kReminderTab = 1;

}  // namespace

void TX_todayFRM::reportError(const QString &error)
{
    // One message while the window loads: its lists read the same tables, so one fault would
    // otherwise be told three times.
    if (m_errorShown)
        return;
    m_errorShown = true;
    kv::NormalPointer();
    vl::MsgBox(error, vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
}

QString TX_todayFRM::CaptionFor(const QDate &day)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Reads like 今日提醒, 14 spaces, 2024年-03月-07日, 3 spaces and the weekday's long Chinese name.
    // QDate's dayOfWeek (1 for Monday) is the number QLocale::dayName takes.
    return QStringLiteral("今日提醒") + QString(14, QLatin1Char(' ')) + day.toString(QStringLiteral("yyyy年-MM月-dd日"))
        + QString(3, QLatin1Char(' ')) + chinese.dayName(day.dayOfWeek(), QLocale::LongFormat);
}

TX_todayFRM::TX_todayFRM(QWidget *parent, const QDate &today)
    : QDialog(parent), m_today(today.isValid() ? today : kv::Clock::current().today())
{
    setObjectName(QStringLiteral("TX_todayFRM"));
    buildControls();

    // Keeps the busy pointer up while the lists load.
    kv::BusyGuard busy;
    setWindowTitle(CaptionFor(m_today));
    kv::RestoreColumnWidths(ListView1, kBirthdayWidths, objectName(), 1500, {}, {0});
    // A null filter lists every birthday of the day.
    LoadBirthdays(nullptr);
    Init_listview();
    // The show-at-start box is read after its toggled signal is connected, so a change made here
    // is written back through SaveShowAtStartup; with nothing stored, that writes 1.
    ReadShowAtStartup();
    ReadUpcomingSettings();
    LoadUpcoming();
    m_errorShown = false;  // later actions report their own
}

void TX_todayFRM::buildControls()
{
    Command1 = kv::makeButton("Command1", QStringLiteral("今日提醒"), this);
    Command1->setFocusPolicy(Qt::NoFocus);  // a heading: it has no action

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto *birthdayPage = new QWidget;
    ListView1 = new QTreeView(birthdayPage);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("生日提醒"));
    kv::SetUpReportList(ListView1);
    m_birthdays = new kv::BirthdayListModel(this);
    ListView1->setModel(m_birthdays);
    Frame1 = new QGroupBox(QStringLiteral("筛选"), birthdayPage);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    TextCX = kv::makeLineEdit("TextCX", Frame1);
    TextCX->setAccessibleName(Frame1->title());
    Cmd_sure = kv::makeButton("Cmd_sure", QStringLiteral("查询"), Frame1);
    auto *filter = new QHBoxLayout(Frame1);
    filter->addWidget(TextCX, 1);
    filter->addWidget(Cmd_sure);
    auto *birthdayLayout = new QVBoxLayout(birthdayPage);
    birthdayLayout->addWidget(Frame1);
    birthdayLayout->addWidget(ListView1, 1);
    SSTab1->addTab(birthdayPage, QStringLiteral("生日提醒"));

    auto *reminderPage = new QWidget;
    ListView2 = new QTreeView(reminderPage);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setAccessibleName(QStringLiteral("自定义提醒"));
    kv::SetUpReportList(ListView2);
    m_reminders = new kv::ReminderListModel({QStringLiteral("id"), QStringLiteral("消息数："), QStringLiteral("消息数："), true},
                                            this);
    ListView2->setModel(m_reminders);
    auto *reminderLayout = new QVBoxLayout(reminderPage);
    reminderLayout->addWidget(ListView2);
    SSTab1->addTab(reminderPage, QStringLiteral("自定义提醒 "));

    Chk_show = new QCheckBox(QStringLiteral("启动时显示"), this);
    Chk_show->setObjectName(QStringLiteral("Chk_show"));

    // The last column (the message, the customer's details) takes the room the others leave.
    ListView1->header()->setStretchLastSection(true);
    ListView2->header()->setStretchLastSection(true);
    // The program's own reminder tip is the one tip over the list: Qt's tooltip stays away.
    ListView2->viewport()->installEventFilter(this);

    // The tip label is a child of the dialog, which also holds ListView2, as ReminderTip needs in
    // order to place it; Timer1 drives the tip's wait.
    tip = new QLabel(this);
    tip->setObjectName(QStringLiteral("tip"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    m_tip = new kv::ReminderTip(ListView2, m_reminders, tip, Timer1);

    Frame2 = new QGroupBox(QStringLiteral("未来几天"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ListView3 = new QTreeView(Frame2);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setAccessibleName(QStringLiteral("未来几天的提醒"));
    kv::SetUpReportList(ListView3);
    m_upcoming = new kv::UpcomingListModel(this);
    ListView3->setModel(m_upcoming);
    ListView3->header()->setStretchLastSection(true);
    auto *upcomingLayout = new QVBoxLayout(Frame2);
    upcomingLayout->addWidget(ListView3);

    Chk_upcoming = new QCheckBox(QStringLiteral("显示未来"), this);
    Chk_upcoming->setObjectName(QStringLiteral("Chk_upcoming"));
    Txt_days = kv::makeLineEdit("Txt_days", this);
    Txt_days->setMaximumWidth(60);
    Txt_days->setAccessibleName(QStringLiteral("未来天数"));
    Label_days = kv::makeLabel("Label_days", QStringLiteral("天"), this);
    auto *settings = new QHBoxLayout;
    settings->addWidget(Chk_show);
    settings->addSpacing(24);
    settings->addWidget(Chk_upcoming);
    settings->addWidget(Txt_days);
    settings->addWidget(Label_days);
    settings->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Command1);
    outer->addWidget(SSTab1, 2);
    outer->addWidget(Frame2, 1);
    outer->addLayout(settings);
    resize(820, 640);

    // The dialog opens on the reminder tab.
    SSTab1->setCurrentIndex(kReminderTab);
    // Enter in the filter box runs the same search as 查询.
    kv::EnterKeys::of(this)->confirms(TextCX, [this] { searchBirthdays(); });
    connect(Cmd_sure, &QPushButton::clicked, this, &TX_todayFRM::searchBirthdays);
    connect(SSTab1, &QTabWidget::currentChanged, this, &TX_todayFRM::tabChanged);
    connect(Chk_show, &QCheckBox::toggled, this, &TX_todayFRM::SaveShowAtStartup);
    connect(Txt_days, &QLineEdit::editingFinished, this, &TX_todayFRM::daysTyped);
}

void TX_todayFRM::LoadBirthdays(const QString *filter)
{
    kv::BusyGuard busy;
    QList<kv::BirthdayCustomer> rows;
    kv::Outcome read;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::BirthdayStore store(cn);
        // A filter narrows the day's birthdays; without one the whole day is listed.
        read = filter ? store.on(m_today, *filter, rows) : store.on(m_today, rows);
        error = store.errorText();
    }
    m_birthdays->setCustomers(std::move(rows));
    if (read != kv::Outcome::Done)
        reportError(error);
}

void TX_todayFRM::searchBirthdays()
{
    // The filter is trimmed, and an empty box still goes through the filtered read.
    const QString filter = TextCX->text().trimmed();
    LoadBirthdays(&filter);
}

void TX_todayFRM::Init_listview()
{
    // The number columns (id, khid) are always hidden.
    kv::RestoreColumnWidths(ListView2, kReminderWidths, objectName(), 1500,
                            {kv::ReminderListModel::IdColumn, kv::ReminderListModel::KhidColumn});
    kv::ReminderList rows;
    kv::Outcome read;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        // Reminders due on the window's day: one-off ones dated that day and the occurrences of
        // repeating ones that fall on it.
        read = store.dueOn(m_today, rows);
        error = store.errorText();
    }
    m_reminders->setReminders(std::move(rows));
    if (read != kv::Outcome::Done)
        reportError(error);
}

void TX_todayFRM::ReadShowAtStartup()
{
    const QString value = Comm_oper().GetINI(kv::ShowAtStartIniPath(), kIniSection, kIniKey, QString()).trimmed();
    if (value.isEmpty()) {
        // Nothing stored: the main window shows this window at start-up, and the box says so.
        Chk_show->setChecked(true);
        return;
    }
    bool ok = false;
    // Any number is accepted: 1 (or 1.0) ticks the box and any other number clears it. Text that
    // is no number leaves the box unticked and shows 类型不匹配.
    const double number = value.toDouble(&ok);
    if (!ok) {
        kv::NormalPointer();
        vl::MsgBox(QStringLiteral("类型不匹配"), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation);
        return;
    }
    Chk_show->setChecked(number == 1.0);
}

void TX_todayFRM::SaveShowAtStartup(bool show)
{
    // The config folder is made first so the INI file can be written; a failed write is reported
    // with the file's path.
    vl::MakePrivateFolder(vl::ConfigFolder());
    if (!Comm_oper().WriteIni(kv::ShowAtStartIniPath(), kIniSection, kIniKey, show ? QStringLiteral("1") : QStringLiteral("0"))) {
        kv::NormalPointer();
        vl::MsgBox(QStringLiteral("无法保存“启动时显示”的设置：") + kv::ShowAtStartIniPath(), vl::MsgButtons::Ok,
                   vl::MsgIcon::Exclamation);
    }
}

void TX_todayFRM::ReadUpcomingSettings()
{
    const QString path = kv::ShowAtStartIniPath();
    const QString show = Comm_oper().GetINI(path, kIniSection, kShowUpcomingKey, QString()).trimmed();
    bool ok = false;
    const int days = Comm_oper().GetINI(path, kIniSection, kUpcomingDaysKey, QString()).trimmed().toInt(&ok);
    // A stored day count that is missing or outside 1 to kMostUpcomingDays falls back to
    // kDefaultUpcomingDays.
    m_days = ok && days >= 1 && days <= kMostUpcomingDays ? days : kDefaultUpcomingDays;
    Txt_days->setText(QString::number(m_days));
    // Shown unless the user switched it off.
    Chk_upcoming->setChecked(show != QLatin1String("0"));
    Frame2->setVisible(Chk_upcoming->isChecked());
    // Connected only after the box is set, so reading the setting neither writes it back nor
    // reloads the list.
    connect(Chk_upcoming, &QCheckBox::toggled, this, &TX_todayFRM::showUpcomingClicked);
}

void TX_todayFRM::LoadUpcoming()
{
    // The title follows the day count even while the frame is hidden.
    Frame2->setTitle(QStringLiteral("未来%1天").arg(m_days));
    if (!Chk_upcoming->isChecked()) {
        // When the list is switched off, it is emptied without reading.
        m_upcoming->setItems(m_today, {});
        return;
    }
    kv::BusyGuard busy;
    QList<kv::DueItem> items;
    kv::Outcome read;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::DueStore store(cn);
        // Reads from tomorrow through m_days days ahead: a today of 10 March with 7 days reads 11
        // to 17 March.
        read = store.between(m_today.addDays(1), m_today.addDays(m_days), items);
        error = store.errorText();
    }
    m_upcoming->setItems(m_today, std::move(items));
    if (read != kv::Outcome::Done)
        reportError(error);
}

void TX_todayFRM::showUpcomingClicked(bool show)
{
    vl::MakePrivateFolder(vl::ConfigFolder());
    // The choice is saved, then the frame is shown or hidden and the list reloaded (emptied when
    // off).
    Comm_oper().WriteIni(kv::ShowAtStartIniPath(), kIniSection, kShowUpcomingKey, show ? QStringLiteral("1") : QStringLiteral("0"));
    Frame2->setVisible(show);
    LoadUpcoming();
}

void TX_todayFRM::daysTyped()
{
    // Set while the message box is up. The box takes the focus, which can fire the line edit's
    // editingFinished again, and the guard keeps that from bringing a second message.
    if (m_checkingDays)
        return;
    const QString typed = Txt_days->text().trimmed();
    // Nothing to do when the text still shows the current count, e.g. when the field merely lost
    // focus.
    if (typed == QString::number(m_days))
        return;
    bool ok = false;
    const int days = typed.toInt(&ok);
    if (!ok || days < 1 || days > kMostUpcomingDays) {
        m_checkingDays = true;
        // The old count is put back before the message, so the field never keeps a refused value.
        Txt_days->setText(QString::number(m_days));
        vl::MsgBox(QStringLiteral("未来天数须为1到365之间的整数！"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("提示"));
        m_checkingDays = false;
        return;
    }
    m_days = days;
    // Rewritten so that a typed 07 shows as 7.
    Txt_days->setText(QString::number(m_days));
    vl::MakePrivateFolder(vl::ConfigFolder());
    Comm_oper().WriteIni(kv::ShowAtStartIniPath(), kIniSection, kUpcomingDaysKey, QString::number(m_days));
    LoadUpcoming();
}

void TX_todayFRM::tabChanged(int index)
{
    // Leaving the reminder tab hides the tip and stops its timer.
    if (index != kReminderTab)
        m_tip->reset();
}

void TX_todayFRM::saveWindowValues()
{
    const QString application = QCoreApplication::applicationName();
    const QString section = QStringLiteral("Settings");
    // A minimized window's geometry is not its normal place, so the place is saved only when the
    // window is not minimized; the values are stored in twips.
    if (!isMinimized()) {
        const QRect frame = geometry();
        kv::SaveSetting(application, section, QStringLiteral("MainLeft"), QString::number(kv::toTwips(frame.x())));
        kv::SaveSetting(application, section, QStringLiteral("MainTop"), QString::number(kv::toTwips(frame.y())));
        kv::SaveSetting(application, section, QStringLiteral("MainWidth"), QString::number(kv::toTwips(frame.width())));
        kv::SaveSetting(application, section, QStringLiteral("MainHeight"), QString::number(kv::toTwips(frame.height())));
    }
    // The birthday list is always a report (view mode 3).
    kv::SaveSetting(application, section, QStringLiteral("ViewMode"), QStringLiteral("3"));
    kv::SaveColumnWidths(ListView2, kReminderWidths, objectName());
    kv::SaveColumnWidths(ListView1, kBirthdayWidths, objectName());
}

bool TX_todayFRM::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowing ToolTip events on the reminder viewport keeps Qt's own tooltip from opening over
    // the program's tip.
    if (watched == ListView2->viewport() && event->type() == QEvent::ToolTip)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TX_todayFRM::done(int result)
{
    // The tip is reset first so its timer cannot show it after the dialog has gone; the window
    // values are saved next.
    m_tip->reset();
    saveWindowValues();
    QDialog::done(result);
}
