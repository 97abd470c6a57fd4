// Repeating reminders in reminder maintenance, through its widgets with a fixed clock: a new
// repeating reminder is stored with its rule and a one-off one exactly as before; a change or a
// deletion of a repeating reminder asks "this one or all" and does what was answered; refused
// rules (the last day before the first, a rule on a reminder without a date) say why and save
// nothing.
#include "ReminderFixture.h"
#include "app/reminder/Clock.h"
#include "app/reminder/DueStore.h"
#include "app/reminder/ReminderLists.h"
#include "app/controls/EditMode.h"
#include "app/data/Dbms.h"
#include "app/reminder/txnrset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>

#include <memory>

namespace {

void clickRow(txnrset &form, int row)
{
    // Clicks the date-column cell. scrollTo comes first so that the row's visualRect lies inside
    // the viewport; otherwise the click point could fall outside it and select nothing.
    const QModelIndex index = form.reminders()->index(row, kv::ReminderListModel::DateColumn);
    form.LVw1->scrollTo(index);
    QTest::mouseClick(form.LVw1->viewport(), Qt::LeftButton, {}, form.LVw1->visualRect(index).center());
}

// Finds the row in the form's list model that holds the reminder with this id, so the tests do not
// depend on the list's sort order.
int rowOf(const txnrset &form, qint64 id) { return form.reminders()->rowOf(id); }

// "day text" of every reminder due in the span.
QStringList dueReminders(const QDate &from, const QDate &to)
{
    // Reads through a connection of its own rather than the form's, so only what the form has
    // committed shows up. Each entry reads as "yyyy-MM-dd text", e.g. "2024-03-01 一次性".
    auto cn = kv::OpenClientConnection();
    kv::DueStore store(cn);
    QList<kv::DueItem> items;
    store.between(from, to, items);
    QStringList out;
    for (const kv::DueItem &item : items)
        out << item.day.toString(Qt::ISODate) + QLatin1Char(' ') + item.text;
    return out;
}

}  // namespace

class TestTxnrsetRepeat : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;
    // Fixed clock: "today" for the form is 2024-03-10 09:00 unless a test advances it.
    std::unique_ptr<kv::ManualClock> clock;

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void init()
    {
        clock = std::make_unique<kv::ManualClock>(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
        // Reminder 1 is a one-off due 2024-03-01. It is present in every test so that each one can
        // check it stays as it was.
        QVERIFY(data->addReminder(1, QStringLiteral("一次性"), QDate(2024, 3, 1), 0, 2));
        // Sets the prompt counter to 1, so the first reminder the form adds takes id 2 and the
        // next takes id 3, the ids the tests look up.
        QVERIFY(data->run(QStringLiteral("update idtable set maxid=1 where tablename='prompt'")));
    }

    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
        // A wait cursor left set by the form after a save or a refusal fails the test here.
        QVERIFY(!QApplication::overrideCursor());
        data.reset();
        clock.reset();
    }

    void addRepeatingAndOneOff()
    {
        txnrset form;
        form.show();
        // There are five repeat choices, and the combo index follows kv::Repeat; the last one is
        // the every-N-days choice. The rule frame stays disabled until adding or editing starts.
        QCOMPARE(form.Cmb_repeat->count(), 5);
        QCOMPARE(form.Cmb_repeat->itemText(4), QStringLiteral("每隔N天"));
        QVERIFY(!form.fram_repeat->isEnabled());
        form.Cmd_add->click();
        QVERIFY(form.fram_repeat->isEnabled());
        form.Txt_content->setText(QStringLiteral("月底结账"));
        form.DTP_Txrq->setDate(QDate(2024, 1, 31));
        form.Cmb_repeat->setCurrentIndex(int(kv::Repeat::Monthly));
        form.Chk_until->setChecked(true);
        form.Date_until->setDate(QDate(2024, 5, 31));
        form.Cmd_saveuser->click();
        // The prompt row keeps the first date, 31 January. The rule goes to promptRepeat, with
        // Monthly stored as kind 2, interval 1 and the last day.
        QCOMPARE(data->storedReminder(2), QStringLiteral("2|0|2|月底结账|2024-01-31"));
        QCOMPARE(data->column(QStringLiteral("select repeatKind||' '||everyN||' '||substr(untilDate,1,10) from promptRepeat")),
                 QStringList{"2 1 2024-05-31"});
        // Monthly from 31 January falls on each month's last day when the month is shorter: 29
        // February in 2024, then 31 March, 30 April and 31 May, the last day itself included. The
        // one-off on 1 March sits among them in date order.
        QCOMPARE(dueReminders(QDate(2024, 2, 1), QDate(2024, 12, 31)),
                 QStringList({"2024-02-29 月底结账", "2024-03-01 一次性", "2024-03-31 月底结账", "2024-04-30 月底结账", "2024-05-31 月底结账"}));

        // A one-off reminder: one prompt row, no rule.
        form.Cmd_add->click();
        // Adding resets the repeat choice to no repeat, so the previous reminder's rule does not
        // carry over.
        QCOMPARE(form.Cmb_repeat->currentText(), QStringLiteral("不重复"));
        form.Txt_content->setText(QStringLiteral("只一次"));
        form.DTP_Txrq->setDate(QDate(2024, 4, 2));
        form.Cmd_saveuser->click();
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|0|2|只一次|2024-04-02"));
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat where prompt_id=3")), QStringList{"0"});

        // Clicking the repeating reminder shows its rule and its next occurrence from today.
        clickRow(form, rowOf(form, 2));
        QCOMPARE(form.Cmb_repeat->currentText(), QStringLiteral("每月"));
        QVERIFY(form.Chk_until->isChecked());
        QCOMPARE(form.Date_until->date(), QDate(2024, 5, 31));
        // With today at 10 March, 29 February is past, so the date field shows 31 March rather
        // than the stored 31 January.
        QCOMPARE(form.DTP_Txrq->date(), QDate(2024, 3, 31));
    }

    void refusedRules_data()
    {
        QTest::addColumn<bool>("withoutDate");
        QTest::addColumn<QString>("message");
        QTest::newRow("last day before the first") << false << QStringLiteral("截止日期不能早于提醒日期!");
        QTest::newRow("rule on a reminder without a date") << true << QStringLiteral("重复提醒须有提醒日期!");
    }

    void refusedRules()
    {
        QFETCH(bool, withoutDate);
        QFETCH(QString, message);
        // Reminder 9 has no date and exists in both rows. Two prompt rows after the refused save
        // therefore mean nothing new was stored.
        QVERIFY(data->run(QStringLiteral("insert into prompt(id,content,rq,khid,tag) values(9,'无日期',NULL,0,2)")));
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        if (withoutDate) {
            clickRow(form, rowOf(form, 9));
            QCOMPARE(form.DTP_Txrq->text(), QStringLiteral("无日期"));
            form.Cmd_edit->click();
            form.Cmb_repeat->setCurrentIndex(int(kv::Repeat::Weekly));
        } else {
            form.Cmd_add->click();
            form.Txt_content->setText(QStringLiteral("周会"));
            form.DTP_Txrq->setDate(QDate(2024, 3, 11));
            form.Cmb_repeat->setCurrentIndex(int(kv::Repeat::Weekly));
            form.Chk_until->setChecked(true);
            // The last day, 10 March, is one day before the first date, 11 March.
            form.Date_until->setDate(QDate(2024, 3, 10));
        }
        form.Cmd_saveuser->click();
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, QString());
        // A refused save leaves the form in the mode it was in, so the entry can be corrected.
        QCOMPARE(form.mode(), withoutDate ? kv::EditState::Editing : kv::EditState::Adding);
        QCOMPARE(data->column(QStringLiteral("select count(*) from prompt")), QStringList{"2"});
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat")), QStringList{"0"});
        QCOMPARE(data->column(QStringLiteral("select count(*) from prompt where id=9 and rq is null")), QStringList{"1"});
    }

    void changeAsksThisOneOrAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("due");
        // Yes moves only the 10 March occurrence to 18 March with the new text and leaves 17 and
        // 24 March as they were. No renames every occurrence on its own date. Cancel leaves the
        // weekly series untouched.
        QTest::newRow("this one") << int(vl::MsgAnswer::Yes)
                                  << QStringList{"2024-03-17 周会", "2024-03-18 周会改期", "2024-03-24 周会"};
        QTest::newRow("all") << int(vl::MsgAnswer::No)
                             << QStringList{"2024-03-10 周会改期", "2024-03-17 周会改期", "2024-03-24 周会改期"};
        QTest::newRow("cancel") << int(vl::MsgAnswer::Cancel) << QStringList{"2024-03-10 周会", "2024-03-17 周会", "2024-03-24 周会"};
    }

    void changeAsksThisOneOrAll()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, due);
        QVERIFY(data->addReminder(2, QStringLiteral("周会"), QDate(2024, 3, 3), 0, 2));
        // Kind 3 with interval 1 is weekly, so reminder 2, starting 3 March, falls due on 10, 17
        // and 24 March within the checked span.
        QVERIFY(data->run(QStringLiteral("insert into promptRepeat(prompt_id,repeatKind,everyN) values(2,3,1)")));
        // The counter is raised to 2 because reminder 2 was inserted directly rather than through
        // the form.
        QVERIFY(data->run(QStringLiteral("update idtable set maxid=2 where tablename='prompt'")));
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        clickRow(form, rowOf(form, 2));
        QCOMPARE(form.DTP_Txrq->date(), QDate(2024, 3, 10));  // today's occurrence
        form.Cmd_edit->click();
        form.Txt_content->setText(QStringLiteral("周会改期"));
        if (answer == int(vl::MsgAnswer::Yes))
            form.DTP_Txrq->setDate(QDate(2024, 3, 18));
        // The recorder answers the next message box with this answer instead of showing it.
        messages.answer(vl::MsgAnswer(answer));
        // "This one" is the occurrence shown: 17 March once the clock has moved on a week.
        clock->advance(7 * 24 * 3600);
        clickRow(form, rowOf(form, 2));  // ignored while editing
        // The question still names 10 March, the occurrence loaded when editing began, not the
        // date after the clock moved on.
        form.Cmd_saveuser->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("这是重复提醒（每周）。\r\n是：只修改2024-03-10这一次\r\n否：修改全部\r\n取消：不保存")});
        QCOMPARE(messages.last().buttons, vl::MsgButtons::YesNoCancel);
        QCOMPARE(messages.last().icon, vl::MsgIcon::Question);
        QCOMPARE(dueReminders(QDate(2024, 3, 10), QDate(2024, 3, 24)), due);
        // Cancel keeps the form editing so nothing entered is lost; yes and no save and return to
        // browsing.
        QCOMPARE(form.mode(), answer == int(vl::MsgAnswer::Cancel) ? kv::EditState::Editing : kv::EditState::Browse);
    }

    void deleteAsksThisOneOrAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<int>("rules");
        // Yes removes only the 10 March occurrence and keeps the rule. No removes the reminder
        // with its rule, so nothing is due and no rule row is left.
        QTest::newRow("this one") << int(vl::MsgAnswer::Yes) << QStringList{"2024-03-03 周会", "2024-03-17 周会"} << 1;
        QTest::newRow("all") << int(vl::MsgAnswer::No) << QStringList{} << 0;
        QTest::newRow("cancel") << int(vl::MsgAnswer::Cancel) << QStringList{"2024-03-03 周会", "2024-03-10 周会", "2024-03-17 周会"} << 1;
    }

    void deleteAsksThisOneOrAll()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, due);
        QFETCH(int, rules);
        QVERIFY(data->addReminder(2, QStringLiteral("周会"), QDate(2024, 3, 3), 0, 2));
        QVERIFY(data->run(QStringLiteral("insert into promptRepeat(prompt_id,repeatKind,everyN) values(2,3,1)")));
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        clickRow(form, rowOf(form, 2));
        messages.answer(vl::MsgAnswer(answer));
        form.Cmd_delete->click();
        // With the clock at 10 March, the question names today's occurrence.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("这是重复提醒（每周）。\r\n是：只删除2024-03-10这一次\r\n否：删除全部\r\n取消：不删除")});
        // The span starts on the first date, 3 March, so it shows that deleting one occurrence
        // keeps the ones before and after it.
        QCOMPARE(dueReminders(QDate(2024, 3, 3), QDate(2024, 3, 17)), due);
        QCOMPARE(data->column(QStringLiteral("select count(*) from promptRepeat")), QStringList{QString::number(rules)});
        // The one-off reminder beside it is untouched.
        QCOMPARE(data->storedReminder(1), QStringLiteral("1|0|2|一次性|2024-03-01"));
    }
};

QTEST_MAIN(TestTxnrsetRepeat)
#include "test_txnrset_repeat.moc"
