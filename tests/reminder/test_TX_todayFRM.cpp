// Today's window through its widgets, against a fixed day: the caption, the birthday and
// reminder lists with their summary rows, the birthday filter, the show-at-start box and the INI
// behind it, the hover tip, the values kept on closing, and the opening at start-up.
#include "ReminderFixture.h"
#include "app/data/Settings.h"
#include "app/main/MDIForm1.h"
#include "app/reminder/Clock.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/TX_todayFRM.h"
#include "syscom/files/Comm_oper.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <QHelpEvent>
#include <QToolTip>
#include <QHeaderView>
#include <memory>

namespace {

// 29 February 2024, a Thursday in a leap year, so customers born on a 29 February have their
// birthday on it.
const QDate kToday(2024, 2, 29);

// Reads the key stored under kv::kRowKeyRole in column 0 of each row; here a data row's key is k
// plus its record number, and the summary row ending each list is krecordcount.
QStringList keys(const QAbstractItemModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data(kv::kRowKeyRole).toString();
    return out;
}

QStringList rowText(const QAbstractItemModel *model, int row)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->index(row, c).data().toString();
    return out;
}

// Foreground colour of one cell, taken from the brush the model gives for Qt::ForegroundRole.
QColor colourOf(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data(Qt::ForegroundRole).value<QBrush>().color();
}

QString upcomingIni(const char *key) { return Comm_oper().GetINI(kv::ShowAtStartIniPath(), "VUSOFT", key, "<none>"); }

QString iniValue() { return Comm_oper().GetINI(kv::ShowAtStartIniPath(), "VUSOFT", "IfDisplayWhenRun", "<none>"); }

}  // namespace

class TestTodayWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;

private Q_SLOTS:
    // The closing test reads back values kept under vorlandCustom, so the application name is set
    // before any window is made.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void init()
    {
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
        // Every test starts with the window set to show at start-up; tests that need another value
        // write over this one.
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "IfDisplayWhenRun", "1"));
    }

    void cleanup()
    {
        // Windows are closed first, so the checks that follow can require that no top-level window
        // stays visible and no override cursor is left behind.
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        data.reset();
    }

    void caption_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("caption");
        // A caption is the title, fourteen spaces, the date as year, month and day each followed
        // by 年, 月 or 日, three spaces, and the weekday.
        const QString blanks14(14, QLatin1Char(' '));
        QTest::newRow("Saturday") << QDate(2009, 3, 7) << QStringLiteral("今日提醒") + blanks14 + "2009年-03月-07日   星期六";
        QTest::newRow("Sunday") << QDate(2026, 12, 13) << QStringLiteral("今日提醒") + blanks14 + "2026年-12月-13日   星期日";
        QTest::newRow("leap day") << kToday << QStringLiteral("今日提醒") + blanks14 + "2024年-02月-29日   星期四";
    }

    void caption()
    {
        QFETCH(QDate, day);
        QFETCH(QString, caption);
        TX_todayFRM window(nullptr, day);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.today(), day);
        // Opens on the reminders.
        QCOMPARE(window.SSTab1->currentIndex(), 1);
        QCOMPARE(window.SSTab1->tabText(0), QStringLiteral("生日提醒"));
        QCOMPARE(window.SSTab1->tabText(1), QStringLiteral("自定义提醒 "));
        QCOMPARE(window.Command1->text(), QStringLiteral("今日提醒"));
        QCOMPARE(window.Chk_show->text(), QStringLiteral("启动时显示"));
    }

    void withoutDayUsesComputersDate()
    {
        // With no day given, today() follows the computer's date when no ManualClock is in place.
        TX_todayFRM window;
        QCOMPARE(window.today(), QDate::currentDate());
    }

    void todaysLists()
    {
        const QString y = QStringLiteral("Y");
        // Customers 1 and 4 are born on 29 February with reminding on; customer 2 has it off, and
        // customer 3's birthday is the day before. Only k1 and k4 are listed, k4 even though its
        // date carries a time of day.
        QVERIFY(data->addCustomer(1, "C1", "闰日生", QDate(1988, 2, 29), y, "RRS"));
        QVERIFY(data->addCustomer(2, "C2", "不提醒", QDate(1988, 2, 29), "N"));
        QVERIFY(data->addCustomer(3, "C3", "二月末", QDate(1990, 2, 28), y));
        QVERIFY(data->addCustomer(4, "C4", "也是闰日", QStringLiteral("1996-02-29 10:00:00"), y));
        // Only reminders dated today are listed: 3 is last year's, 7 is tomorrow's, and 4 names
        // customer 99, who is added nowhere in this test.
        QVERIFY(data->addReminder(1, "深夜", "2024-02-29 23:59:00", 1, 0));
        QVERIFY(data->addReminder(2, "上午", "2024-02-29 08:00:00", 3, 0));
        QVERIFY(data->addReminder(3, "去年今日", QDate(2023, 2, 28), 1, 0));
        QVERIFY(data->addReminder(4, "已删客户", kToday, 99, 0));
        QVERIFY(data->addReminder(5, "全体", kToday, 0, 1));
        QVERIFY(data->addReminder(6, "自己", kToday, 0, 2));
        QVERIFY(data->addReminder(7, "明天", QDate(2024, 3, 1), 0, 2));

        TX_todayFRM window(nullptr, kToday);
        const auto *birthdays = window.birthdays();
        QCOMPARE(keys(birthdays), QStringList({"k1", "k4", "krecordcount"}));
        QCOMPARE(rowText(birthdays, 0), QStringList({"C1", "闰日生", "RRS", "1988-02-29", "地址1", "tel1", "", "", ""}));
        // The summary row counts the data rows above it: two birthdays.
        QCOMPARE(rowText(birthdays, 2).mid(0, 3), QStringList({"记录数：", "记录数:", "2"}));
        // Data rows show column 5 in red; the summary row has its first cell red and its second
        // blue.
        QCOMPARE(colourOf(birthdays, 0, 5), QColor(255, 0, 0));
        QCOMPARE(colourOf(birthdays, 2, 0), QColor(255, 0, 0));
        QCOMPARE(colourOf(birthdays, 2, 1), QColor(0, 0, 255));
        // The customer number stays hidden until a width is stored for it.
        QVERIFY(window.ListView1->isColumnHidden(0));
        QCOMPARE(window.ListView1->columnWidth(1), 100);

        const auto *reminders = window.reminders();
        // A server's date column keeps no time of day: the two reminders of 29 February come in
        // the order of their numbers there, by their times in a file.
        if (kvtest::OnServer()) {
            QCOMPARE(keys(reminders), QStringList({"k1", "k2", "k5", "k6", "krecordcount"}));
            QCOMPARE(rowText(reminders, 1), QStringList({"2", "3", "2024-02-29", "C3", "二月末", "上午"}));
        } else {
            QCOMPARE(keys(reminders), QStringList({"k2", "k1", "k5", "k6", "krecordcount"}));
            QCOMPARE(rowText(reminders, 0), QStringList({"2", "3", "2024-02-29", "C3", "二月末", "上午"}));
        }
        // Reminder 5 has customer 0 with a last argument of 1, which shows as 全部客户 with an empty
        // customer number.
        QCOMPARE(rowText(reminders, 2).mid(2), QStringList({"2024-02-29", "", "全部客户", "全体"}));
        // The reminders' summary row holds its count, 4, in column 3, where the birthdays' summary
        // holds it in column 2.
        QCOMPARE(rowText(reminders, 4), QStringList({"消息数：", "", "消息数：", "4", "", ""}));
        QCOMPARE(colourOf(reminders, 1, 5), QColor(255, 0, 0));
        QCOMPARE(colourOf(reminders, 4, 2), QColor(0, 0, 255));
        QCOMPARE(reminders->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("id"));
        QVERIFY(window.ListView2->isColumnHidden(0));
        QVERIFY(window.ListView2->isColumnHidden(1));
    }

    void emptyDay()
    {
        // On 28 February of a common year, the customer born on 29 February is not listed for
        // today, and neither is a reminder dated the next day; each list keeps only its summary
        // row, with a count of 0.
        QVERIFY(data->addCustomer(1, "C1", "闰日生", QDate(1988, 2, 29), "Y"));
        QVERIFY(data->addReminder(1, "去年", QDate(2023, 3, 1), 0, 2));
        TX_todayFRM window(nullptr, QDate(2023, 3, 1).addDays(-1));  // 28 February of a common year
        QCOMPARE(keys(window.birthdays()), QStringList{"krecordcount"});
        QCOMPARE(rowText(window.birthdays(), 0).at(2), QStringLiteral("0"));
        QCOMPARE(keys(window.reminders()), QStringList{"krecordcount"});
        QCOMPARE(rowText(window.reminders(), 0).at(3), QStringLiteral("0"));
    }

    void birthdayFilter()
    {
        // All three customers share a 29 February birth date with reminding on; their names and
        // addresses hold a quote and a percent sign.
        const QString sql = QStringLiteral("insert into Acustom(ID,number1,name1,address,tel1,birthDate,birthday_prompt)"
                                           " values(?,?,?,?,?,'1980-02-29','Y')");
        QVERIFY(data->run(sql, {1, "K1", "O'Brien", "人民路", "010-1"}));
        QVERIFY(data->run(sql, {2, "K2", "张三", "100%大街", "010-2"}));
        QVERIFY(data->run(sql, {3, "K3", "李四", "新街", "010-3"}));
        kvtest::MessageRecorder messages;
        TX_todayFRM window(nullptr, kToday);
        window.show();
        window.SSTab1->setCurrentIndex(0);
        QCOMPARE(keys(window.birthdays()).size(), 4);

        // Enter in the box searches; the text is found as typed.
        window.TextCX->setFocus();
        // Spaces around the text and lower case still find O'Brien.
        QTest::keyClicks(window.TextCX, QStringLiteral(" o'b "));
        QTest::keyClick(window.TextCX, Qt::Key_Return);
        QCOMPARE(keys(window.birthdays()), QStringList({"k1", "krecordcount"}));
        // Return in the search box must leave the window open.
        QVERIFY(window.isVisible());

        window.TextCX->setText(QStringLiteral("100%"));
        window.Cmd_sure->click();
        // K2 is found through its address, so the search reaches beyond the name column.
        QCOMPARE(keys(window.birthdays()), QStringList({"k2", "krecordcount"}));

        window.TextCX->setText(QStringLiteral("没有这个人"));
        window.Cmd_sure->click();
        QCOMPARE(keys(window.birthdays()), QStringList{"krecordcount"});
        QCOMPARE(rowText(window.birthdays(), 0).mid(0, 3), QStringList({"记录数：", "记录数:", "0"}));
        // A search that finds nobody lists the summary row with a count of 0 and raises no message
        // box.
        QVERIFY(messages.messages.isEmpty());
    }

    // Each row gives what the INI holds before opening, whether the box comes up ticked, what the
    // INI holds afterwards, and the messages expected; 1.0 reads as ticked and is written back as
    // 1, while 2 leaves the box clear and the file as it was.
    void showAtStartBox_data()
    {
        QTest::addColumn<QString>("stored");  // "<none>": no file
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("texts");
        // Nothing stored means the window is shown at start-up, and the box says so.
        QTest::newRow("no file") << "<none>" << true << "1" << QStringList();
        QTest::newRow("empty") << "" << true << "1" << QStringList();
        QTest::newRow("0") << "0" << false << "0" << QStringList();
        QTest::newRow("1") << "1" << true << "1" << QStringList();
        QTest::newRow("1.0") << "1.0" << true << "1" << QStringList();
        QTest::newRow("2") << "2" << false << "2" << QStringList();
        // A value that is not a number raises a type-mismatch message and stays in the file
        // unchanged.
        QTest::newRow("abc") << "abc" << false << "abc" << QStringList{QStringLiteral("类型不匹配")};
    }

    void showAtStartBox()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        QFETCH(QString, after);
        QFETCH(QStringList, texts);
        QFile::remove(kv::ShowAtStartIniPath());
        if (stored != QLatin1String("<none>"))
            QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "IfDisplayWhenRun", stored));
        kvtest::MessageRecorder messages;
        TX_todayFRM window(nullptr, kToday);
        QCOMPARE(window.Chk_show->isChecked(), ticked);
        QCOMPARE(messages.texts(), texts);
        if (!texts.isEmpty())
            QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
        QCOMPARE(iniValue(), after);
    }

    void tickingWritesAtOnce()
    {
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "IfDisplayWhenRun", "0"));
        TX_todayFRM window(nullptr, kToday);
        window.show();
        // A click five pixels in, at mid height, lands on the tick box; each click writes the INI
        // at once, before the window is closed.
        QTest::mouseClick(window.Chk_show, Qt::LeftButton, {}, QPoint(5, window.Chk_show->height() / 2));
        QCOMPARE(iniValue(), QStringLiteral("1"));
        QTest::mouseClick(window.Chk_show, Qt::LeftButton, {}, QPoint(5, window.Chk_show->height() / 2));
        QCOMPARE(iniValue(), QStringLiteral("0"));
    }

    void hoverTipLeavesWithTheTab()
    {
        // The reminder's text holds HTML tags, which the tip must show escaped, as plain text
        // rather than bold.
        QVERIFY(data->addReminder(1, "全体<b>注意</b>", kToday, 0, 1));
        TX_todayFRM window(nullptr, kToday);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect row = window.ListView2->visualRect(window.reminders()->index(0, 2));
        QTest::mouseMove(window.ListView2->viewport(), row.center());
        // Hovering over a message cell starts Timer1, and the program's own tip shows within four
        // seconds.
        QVERIFY(window.Timer1->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(window.tip->isVisible(), 4000);
        QVERIFY(window.tip->text().contains(QStringLiteral("全体&lt;b&gt;注意&lt;/b&gt;")));
        // One tip at a time: Qt's own tooltip of the row does not come over the program's.
        QHelpEvent help(QEvent::ToolTip, row.center(), window.ListView2->viewport()->mapToGlobal(row.center()));
        QCoreApplication::sendEvent(window.ListView2->viewport(), &help);
        QVERIFY(!QToolTip::isVisible());
        // Leaving for the birthday tab hides the tip and stops the timer.
        window.SSTab1->setCurrentIndex(0);
        QVERIFY(!window.tip->isVisible());
        QVERIFY(!window.Timer1->isActive());
    }

    void closingKeepsWidthsAndWindowValues()
    {
        {
            TX_todayFRM window(nullptr, kToday);
            window.setGeometry(40, 60, 700, 500);
            window.show();
            window.ListView1->setColumnWidth(2, 77);
            window.ListView2->setColumnWidth(4, 222);
            QCoreApplication::processEvents();
            // The message column takes the room the others leave.
            const int lastEdge = window.ListView2->header()->sectionViewportPosition(5) + window.ListView2->columnWidth(5);
            QCOMPARE(lastEdge, window.ListView2->viewport()->width());
            window.close();
        }
        // Widths are kept as pixels times 15 under k plus the column number plus one: column 2 at
        // 77 becomes k3 = 1155, column 4 at 222 becomes k5 = 3330, and a hidden column 0 keeps 0.
        QCOMPARE(kv::GetSetting("vorland1", "TX_todayFRM", "k1"), QStringLiteral("0"));
        QCOMPARE(kv::GetSetting("vorland1", "TX_todayFRM", "k3"), QString::number(77 * 15));
        QCOMPARE(kv::GetSetting("vorland2", "TX_todayFRM", "k5"), QString::number(222 * 15));
        QCOMPARE(kv::GetSetting("vorland2", "TX_todayFRM", "k1"), QStringLiteral("0"));
        // The window's size is kept the same way under vorlandCustom: 700 wide is stored as 10500,
        // together with a view mode of 3 and a left edge.
        QCOMPARE(kv::GetSetting("vorlandCustom", "Settings", "MainWidth"), QString::number(700 * 15));
        QCOMPARE(kv::GetSetting("vorlandCustom", "Settings", "ViewMode"), QStringLiteral("3"));
        QVERIFY(!kv::GetSetting("vorlandCustom", "Settings", "MainLeft").isEmpty());

        kv::SaveSetting("vorland1", "TX_todayFRM", "k1", "900");  // a stored width shows the number
        TX_todayFRM window(nullptr, kToday);
        QCOMPARE(window.ListView1->columnWidth(2), 77);
        QCOMPARE(window.ListView2->columnWidth(4), 222);
        QVERIFY(!window.ListView1->isColumnHidden(0));
        // The stored 900 divided by 15 gives the 60 pixels that column 0 opens at.
        QCOMPARE(window.ListView1->columnWidth(0), 60);
    }

    void databaseErrorReported()
    {
        // Dropping the prompt table makes the reminder query fail; the window reports this once,
        // naming the table with an information icon, still builds the summary row and restores the
        // cursor.
        QVERIFY(data->run(QStringLiteral("drop table prompt")));
        kvtest::MessageRecorder messages;
        TX_todayFRM window(nullptr, kToday);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.last().text.contains(QStringLiteral("prompt")), qPrintable(messages.last().text));
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(keys(window.reminders()), QStringList{"krecordcount"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void withoutDayUsesTheClock()
    {
        // A ManualClock alive in this scope sets the day that a window with no day given uses; at
        // 23:59 it is still 9 July.
        kv::ManualClock clock(QDateTime(QDate(2031, 7, 9), QTime(23, 59)));
        TX_todayFRM window;
        QCOMPARE(window.today(), QDate(2031, 7, 9));
    }

    void upcomingDays()
    {
        QVERIFY(data->addCustomer(1, "C1", "闰日生", QDate(1988, 2, 29), "Y"));
        QVERIFY(data->addCustomer(2, "C2", "三月生", QDate(1990, 3, 7), "Y"));
        QVERIFY(data->addReminder(1, "今天的事", QDate(2023, 2, 27), 0, 2));
        QVERIFY(data->addReminder(2, "明天的事", QDate(2023, 2, 28), 2, 0));
        QVERIFY(data->addReminder(3, "第八天", QDate(2023, 3, 7), 0, 1));
        // From 27 February 2023 the default seven days end on 6 March: 28 February is day 1 and 7
        // March is day 8. The customer born on 29 February comes up on 28 February of this common
        // year, aged 35, while today's own reminder is left out.
        TX_todayFRM window(nullptr, QDate(2023, 2, 27));
        QVERIFY(window.Frame2->isVisibleTo(&window));
        QCOMPARE(window.Frame2->title(), QStringLiteral("未来7天"));
        QCOMPARE(window.Chk_upcoming->text(), QStringLiteral("显示未来"));
        QVERIFY(window.Chk_upcoming->isChecked());
        QCOMPARE(window.Txt_days->text(), QStringLiteral("7"));
        const QAbstractItemModel *upcoming = window.ListView3->model();
        QCOMPARE(upcoming->rowCount(), 2);
        QCOMPARE(rowText(upcoming, 0), QStringList({"2023-02-28", "1天", "生日", "C1", "闰日生", "生日，满35岁"}));
        QCOMPARE(rowText(upcoming, 1), QStringList({"2023-02-28", "1天", "提醒", "C2", "三月生", "明天的事"}));
        QCOMPARE(upcoming->headerData(1, Qt::Horizontal).toString(), QStringLiteral("还剩"));

        // Eight days: 7 March comes in; the number is kept beside the show-at-start setting.
        window.Txt_days->setText(QStringLiteral("8"));
        // setText does not emit editingFinished, so the test emits it the way the box would on
        // Return or on losing focus.
        Q_EMIT window.Txt_days->editingFinished();
        QCOMPARE(upcomingIni("UpcomingDays"), QStringLiteral("8"));
        QCOMPARE(window.Frame2->title(), QStringLiteral("未来8天"));
        // The eighth day adds the birthday of the customer born on 7 March 1990, 33 that year, and
        // reminder 3 for all customers.
        QCOMPARE(upcoming->rowCount(), 4);
        QCOMPARE(rowText(upcoming, 2), QStringList({"2023-03-07", "8天", "生日", "C2", "三月生", "生日，满33岁"}));
        QCOMPARE(rowText(upcoming, 3), QStringList({"2023-03-07", "8天", "提醒", "", "全部客户", "第八天"}));
        TX_todayFRM again(nullptr, QDate(2023, 2, 27));
        QCOMPARE(again.Txt_days->text(), QStringLiteral("8"));

        // Switched off: hidden, and so at the next opening.
        window.Chk_upcoming->click();
        QVERIFY(!window.Frame2->isVisibleTo(&window));
        QCOMPARE(upcomingIni("ShowUpcoming"), QStringLiteral("0"));
        TX_todayFRM third(nullptr, QDate(2023, 2, 27));
        QVERIFY(!third.Chk_upcoming->isChecked());
        QVERIFY(!third.Frame2->isVisibleTo(&third));
        // A window that opens switched off loads no rows at all.
        QCOMPARE(third.ListView3->model()->rowCount(), 0);
    }

    // Zero, 366, a negative number, text and a fraction all fall outside the whole numbers 1 to
    // 365 that the box takes.
    void upcomingDaysRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("0") << "0";
        QTest::newRow("366") << "366";
        QTest::newRow("-3") << "-3";
        QTest::newRow("text") << "七";
        QTest::newRow("fraction") << "2.5";
    }

    void upcomingDaysRefused()
    {
        QFETCH(QString, typed);
        // 1 March 2023 is two days after the window's day, inside the seven in use, so the list
        // holds one row both before and after the refusal.
        QVERIFY(data->addReminder(1, "后天的事", QDate(2023, 3, 1), 0, 2));
        TX_todayFRM window(nullptr, QDate(2023, 2, 27));
        kvtest::MessageRecorder messages;
        window.Txt_days->setText(typed);
        Q_EMIT window.Txt_days->editingFinished();
        QCOMPARE(messages.texts(), QStringList{"未来天数须为1到365之间的整数！"});
        QCOMPARE(messages.last().title, QStringLiteral("提示"));
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        // Nothing stored, the number in use shown again, the list unchanged.
        QCOMPARE(upcomingIni("UpcomingDays"), QStringLiteral("<none>"));
        QCOMPARE(window.Txt_days->text(), QStringLiteral("7"));
        QCOMPARE(window.upcomingDays(), 7);
        QCOMPARE(window.ListView3->model()->rowCount(), 1);
        // The box losing the focus afterwards says nothing more.
        Q_EMIT window.Txt_days->editingFinished();
        QCOMPARE(messages.messages.size(), 1);
    }

    void upcomingBounds()
    {
        // 27 February 2024 is exactly 365 days after 27 February 2023, because 29 February 2024
        // comes later, so the largest allowed span still takes it in.
        QVERIFY(data->addReminder(1, "一年后", QDate(2024, 2, 27), 0, 2));
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "UpcomingDays", "365"));
        TX_todayFRM window(nullptr, QDate(2023, 2, 27));
        QCOMPARE(window.ListView3->model()->rowCount(), 1);
        QCOMPARE(rowText(window.ListView3->model(), 0).mid(0, 2), QStringList({"2024-02-27", "365天"}));
        // A stored number out of bounds (written by hand) reads as 7.
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "UpcomingDays", "400"));
        TX_todayFRM other(nullptr, QDate(2023, 2, 27));
        QCOMPARE(other.Txt_days->text(), QStringLiteral("7"));
        QCOMPARE(other.ListView3->model()->rowCount(), 0);
    }

    // The main window opens today's window at start-up unless the INI says 0.
    void shownAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
    }

    void shownAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        // showMain is given no day, so the reminder carries the computer's date for the window to
        // list it.
        QVERIFY(data->addReminder(1, "今天的事", QDate::currentDate(), 0, 2));
        QVERIFY(Comm_oper().WriteIni(kv::ShowAtStartIniPath(), "VUSOFT", "IfDisplayWhenRun", stored));
        QString title;
        QStringList listed;
        if (shown) {
            // The hook handles the next modal window: it keeps the window's caption and the keys
            // of its reminder list, then closes it.
            kvtest::onNextModal([&](QWidget *modal) {
                title = modal->windowTitle();
                if (auto *today = qobject_cast<TX_todayFRM *>(modal))
                    listed = keys(today->reminders());
                modal->close();
            });
        }
        MDIForm1 *window = MDIForm1::showMain();
        bool settled = false;
        // A zero-delay timer on the main window fires only once the event loop runs, so
        // QTRY_VERIFY lets events queued at start-up run before the checks.
        QTimer::singleShot(0, window, [&settled] { settled = true; });
        QTRY_VERIFY(settled);
        // With 0 stored, no modal window comes, and title and listed stay empty.
        QCOMPARE(title, shown ? TX_todayFRM::CaptionFor(QDate::currentDate()) : QString());
        QCOMPARE(listed, shown ? QStringList({"k1", "krecordcount"}) : QStringList());
    }
};

QTEST_MAIN(TestTodayWindow)
#include "test_TX_todayFRM.moc"
