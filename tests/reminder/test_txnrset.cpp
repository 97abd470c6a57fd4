// Reminder maintenance through its widgets: the list and its summary row, the modes, the kind
// chosen by the customer controls, saving, reverting and deleting, refusals and database
// errors, the column widths, the hover tip, and opening from the main window.
#include "ReminderFixture.h"
#include "app/controls/EditMode.h"
#include "app/data/Settings.h"
#include "app/main/MDIForm1.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/txnrset.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// Row keys of the list, in order (the summary row last).
QStringList keys(const txnrset &form)
{
    // Reads the key stored under kRowKeyRole in column 0 of each model row, in model order, so the
    // expected lists describe the order the form shows.
    QStringList out;
    const auto *model = form.reminders();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data(kv::kRowKeyRole).toString();
    return out;
}

// Display text of one cell, read from the model rather than the view, so hidden columns 0 and 1
// can be checked too.
QString cell(const txnrset &form, int row, int column) { return form.reminders()->index(row, column).data().toString(); }

// Clicks through the viewport so the form reacts as it would to a user, not to a direct selection
// change.
void clickRow(txnrset &form, int row)
{
    // Aims at the date column because columns 0 and 1 are hidden and have no rectangle to click.
    const QModelIndex index = form.reminders()->index(row, kv::ReminderListModel::DateColumn);
    // Scrolling first keeps the target row inside the viewport, so the centre of its visual
    // rectangle lies on the row.
    form.LVw1->scrollTo(index);
    QTest::mouseClick(form.LVw1->viewport(), Qt::LeftButton, {}, form.LVw1->visualRect(index).center());
}

// Gives -1 when the key is not listed; the int cast narrows the qsizetype that indexOf returns.
int rowOfKey(const txnrset &form, const QString &key) { return int(keys(form).indexOf(key)); }

QString selectedKey(const txnrset &form)
{
    // selectedRows() yields one column-0 index per fully selected row, which is where the row key
    // lives; with no selection the key is an empty string.
    const QModelIndexList rows = form.LVw1->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rows.first().data(kv::kRowKeyRole).toString();
}

// Chooses the customer named `name` in the quick finder that the next modal shows.
void chooseInFinder(const QString &name)
{
    // The callback is armed before the click that opens the finder, because the finder is modal
    // and the click does not return until it closes.
    kvtest::onNextModal([name](QWidget *modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("frmFind"));
        auto *list = modal->findChild<QTreeView *>(QStringLiteral("Lvw1"));
        // Searches column 2 for an exact name match with no hit limit; a customer is chosen only
        // when exactly one row matches, otherwise the finder is confirmed with nothing chosen.
        const auto found = list->model()->match(list->model()->index(0, 2), Qt::DisplayRole, name, -1, Qt::MatchExactly);
        if (found.size() == 1)
            list->setCurrentIndex(found.first());
        modal->findChild<QPushButton *>(QStringLiteral("cmdSure"))->click();
        // Closes the finder if the confirm button left it open, so a failed choice cannot leave
        // the modal blocking the test.
        if (modal->isVisible())
            modal->close();
    });
}

}  // namespace

// Each private slot is one test; init and cleanup run around every slot and every data row, so no
// test sees the changes of another.
class TestTxnrset : public QObject
{
    Q_OBJECT

    std::unique_ptr<kvtest::ReminderFixture> data;

    // Two customers and one reminder of each kind.
    void fill()
    {
        // The apostrophe in the second customer's name must reach the list unchanged.
        QVERIFY(data->addCustomer(1, QStringLiteral("C001"), QStringLiteral("甲公司")));
        QVERIFY(data->addCustomer(2, QStringLiteral("C002"), QStringLiteral("O'Neil 商行")));
        // Arguments are id, message, date, customer id and kind; the stored rows checked later
        // read id|customer|kind|message|date, so kind 0 is one customer, 1 all customers and 2
        // nobody.
        QVERIFY(data->addReminder(1, QStringLiteral("回访乙"), QDate(2026, 3, 5), 2, 0));
        QVERIFY(data->addReminder(2, QStringLiteral("元旦问候"), QDate(2026, 1, 1), 0, 1));
        QVERIFY(data->addReminder(3, QStringLiteral("回访甲"), QDate(2026, 1, 10), 1, 0));
        QVERIFY(data->addReminder(4, QStringLiteral("交税"), QDate(2025, 1, 1), 0, 2));
        // Customer 99 is never added, so this reminder is left out of the list and the summary
        // counts 4, not 5.
        QVERIFY(data->addReminder(5, QStringLiteral("已删除的客户"), QDate(2026, 2, 1), 99, 0));
        // With maxid at 5 the next reminder the form adds gets id 6, which the save tests expect.
        QVERIFY(data->run(QStringLiteral("update idtable set maxid=5 where tablename='prompt'")));
    }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }

    void init()
    {
        // A fresh fixture per test gives every test the same two customers and five reminders.
        data = std::make_unique<kvtest::ReminderFixture>();
        QVERIFY(data->created);
        fill();
    }

    void cleanup()
    {
        // Closing every window first lets the checks below fail when a test leaves a window or a
        // busy cursor behind.
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
        QVERIFY(kvtest::visibleTopLevels().isEmpty());
        // A save that sets a wait cursor must restore it on every path, including the failing
        // ones.
        QVERIFY(!QApplication::overrideCursor());
        data.reset();
    }

    void listsThreeBlocksWithSummary()
    {
        txnrset form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("提醒内容设置"));
        // Blocks are one customer, then all customers, then nobody; k3 (2026-01-10) comes before
        // k1 (2026-03-05) because one-customer rows are in date order.
        QCOMPARE(keys(form), QStringList({"k3", "k1", "k2", "k4", "krecordcount"}));
        QStringList captions;
        for (int c = 0; c < form.reminders()->columnCount(); ++c)
            captions << form.reminders()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(captions, QStringList({"系统编号", "khid", "提醒日期", "客户编号", "客户", "提醒消息"}));
        QVERIFY(form.LVw1->isColumnHidden(0));
        QVERIFY(form.LVw1->isColumnHidden(1));
        // Widths are held in settings at 15 times the pixel width, so the default 1500 gives 100
        // pixels.
        QCOMPARE(form.LVw1->columnWidth(2), 1500 / 15);
        QCOMPARE(QStringList({cell(form, 0, 2), cell(form, 0, 3), cell(form, 0, 4), cell(form, 0, 5)}),
                 QStringList({"2026-01-10", "C001", "甲公司", "回访甲"}));
        QCOMPARE(QStringList({cell(form, 1, 3), cell(form, 1, 4)}), QStringList({"C002", "O'Neil 商行"}));
        QCOMPARE(cell(form, 2, 4), QStringLiteral("全部客户"));
        QCOMPARE(cell(form, 3, 4), QStringLiteral("无"));
        // The summary row puts a label in columns 0 and 2 and the count in column 3; 4 because
        // reminder 5 is not listed.
        QCOMPARE(QStringList({cell(form, 4, 0), cell(form, 4, 2), cell(form, 4, 3)}),
                 QStringList({"记录数：", "记录数:", "4"}));
        // The summary's label in column 0 is red and the one in column 2 blue, set through
        // ForegroundRole.
        QCOMPARE(form.reminders()->index(4, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QCOMPARE(form.reminders()->index(4, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));

        // Browse mode: inputs locked, nothing to edit or delete until a reminder is clicked.
        QCOMPARE(form.mode(), kv::EditState::Browse);
        QVERIFY(!form.Cmd_saveuser->isEnabled());
        QVERIFY(!form.Cmd_edit->isEnabled());
        QVERIFY(!form.Cmd_delete->isEnabled());
        // Either locking the message field or disabling it is accepted as browse mode.
        QVERIFY(form.Txt_content->isReadOnly() || !form.Txt_content->isEnabled());
        QVERIFY(!form.fram->isEnabled());
        QVERIFY(form.DTP_Txrq->isReadOnly());
        QCOMPARE(form.Label6->buddy(), form.Txt_content);
        QCOMPARE(form.Label5->buddy(), form.DTP_Txrq);
    }

    void enterMovesOn()
    {
        txnrset form;
        form.show();
        // Focus checks need a window that is exposed and can take focus, so the test waits for
        // that first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Cmd_add->click();
        QCOMPARE(QApplication::focusWidget(), form.Txt_content);
        // Return in the message field moves focus to the date instead of saving, and the mode
        // stays Adding.
        QTest::keyClick(form.Txt_content, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.DTP_Txrq);
        QCOMPARE(form.mode(), kv::EditState::Adding);
        // On a focused button Enter presses it: 取消 ends the adding.
        form.Cmd_add->setFocus();
        // While adding, the 新增 button shows 取消, so pressing it ends the addition.
        QTest::keyClick(form.Cmd_add, Qt::Key_Return);
        QCOMPARE(form.mode(), kv::EditState::Browse);
    }

    void clickingRows()
    {
        txnrset form;
        form.show();
        clickRow(form, 0);  // one customer
        QVERIFY(form.Cmd_edit->isEnabled());
        QVERIFY(form.Cmd_delete->isEnabled());
        QCOMPARE(form.Txt_content->text(), QStringLiteral("回访甲"));
        QCOMPARE(form.DTP_Txrq->date(), QDate(2026, 1, 10));
        QCOMPARE(form.Lbl_wldw->text(), QStringLiteral("甲公司"));
        // customerId() is 0 for both the all-customers and the nobody rows; only Chk_full and the
        // 无 label tell those two apart.
        QCOMPARE(form.customerId(), 1);
        QVERIFY(!form.Chk_full->isChecked());

        clickRow(form, 2);  // all customers: the tick, and no customer behind it
        QVERIFY(form.Chk_full->isChecked());
        QCOMPARE(form.Lbl_wldw->text(), QString());
        QCOMPARE(form.customerId(), 0);

        clickRow(form, 3);  // nobody
        QVERIFY(!form.Chk_full->isChecked());
        QCOMPARE(form.Lbl_wldw->text(), QStringLiteral("无"));
        QCOMPARE(form.customerId(), 0);

        // Clicking the summary row clears the inputs and disables both commands, since no reminder
        // stands behind it.
        clickRow(form, 4);  // the summary row can be neither edited nor deleted
        QVERIFY(!form.Cmd_edit->isEnabled());
        QVERIFY(!form.Cmd_delete->isEnabled());
        QCOMPARE(form.Txt_content->text(), QString());
        QCOMPARE(form.Lbl_wldw->text(), QString());
    }

    // The kind stored follows from the customer controls at the moment of saving.
    void kindFromControls_data()
    {
        // stored is the expected customer|kind pair; for example "ca" chooses 甲公司 and then ticks
        // the box, which clears the shown customer and stores 0|1.
        QTest::addColumn<QString>("steps");  // c: choose 甲公司, a: tick 全部客户, u: untick it
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("customerShown");
        QTest::newRow("nothing chosen: nobody") << "" << "0|2" << "";
        QTest::newRow("all customers") << "a" << "0|1" << "";
        QTest::newRow("one customer") << "c" << "1|0" << "甲公司";
        QTest::newRow("ticked after choosing") << "ca" << "0|1" << "";
        // Choosing after ticking shows the customer yet stores customer 0 with kind 1, since the
        // tick decides the kind.
        QTest::newRow("chosen after ticking keeps the tick") << "ac" << "0|1" << "甲公司";
        // Unticking does not bring back a customer cleared by the tick, so the reminder is stored
        // with nobody, 0|2.
        QTest::newRow("ticked and unticked after choosing") << "cau" << "0|2" << "";
    }

    void kindFromControls()
    {
        QFETCH(QString, steps);
        QFETCH(QString, stored);
        QFETCH(QString, customerShown);
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        form.Cmd_add->click();
        QCOMPARE(form.mode(), kv::EditState::Adding);
        QCOMPARE(form.Cmd_add->text(), QStringLiteral("取消"));
        QVERIFY(!form.LVw1->isEnabled());
        QVERIFY(form.fram->isEnabled());
        form.Txt_content->setText(QStringLiteral("新的提醒"));
        form.DTP_Txrq->setDate(QDate(2026, 6, 1));
        for (const QChar step : steps) {
            if (step == QLatin1Char('c')) {
                chooseInFinder(QStringLiteral("甲公司"));
                // Cmd_gys opens the finder whose answer chooseInFinder has just armed.
                form.Cmd_gys->click();
            } else {
                // Clicks near the left edge, on the box's indicator; a real click emits clicked,
                // which setChecked would not.
                QTest::mouseClick(form.Chk_full, Qt::LeftButton, {}, QPoint(5, form.Chk_full->height() / 2));
            }
        }
        QCOMPARE(form.Lbl_wldw->text(), customerShown);
        // A screen reader reads the customer shown, and what the label stands for.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(form.Lbl_wldw);
        // With no customer shown the accessible name falls back to 未指定, so a screen reader never
        // reads an empty label.
        QCOMPARE(read->text(QAccessible::Name), customerShown.isEmpty() ? QStringLiteral("未指定") : customerShown);
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("指定客户"));
        form.Cmd_saveuser->click();
        QVERIFY(messages.messages.isEmpty());
        // The stored date follows DTP_Txrq, set to 2026-06-01 above.
        QCOMPARE(data->storedReminder(6), QStringLiteral("6|%1|新的提醒|2026-06-01").arg(stored));
        // The new reminder is listed and selected; the form is back in browse mode.
        QCOMPARE(form.mode(), kv::EditState::Browse);
        QCOMPARE(selectedKey(form), QStringLiteral("k6"));
        QCOMPARE(form.Cmd_add->text(), QStringLiteral("新增"));
        QVERIFY(form.Cmd_edit->isEnabled());
        QVERIFY(form.Cmd_delete->isEnabled());
        QVERIFY(!form.Cmd_saveuser->isEnabled());
        QVERIFY(form.LVw1->isEnabled());
        // The summary count in column 3 rises from 4 to 5 with the new reminder.
        QCOMPARE(cell(form, form.reminders()->rowCount() - 1, 3), QStringLiteral("5"));
    }

    void newAfterCustomerRowStartsWithoutCustomer()
    {
        txnrset form;
        form.show();
        clickRow(form, 0);
        form.Cmd_add->click();
        // 新增 clears the customer of the row clicked before, so a new reminder starts with nobody.
        QCOMPARE(form.Lbl_wldw->text(), QString());
        QCOMPARE(form.Txt_content->text(), QString());
        QVERIFY(!form.Cmd_edit->isEnabled());
        QVERIFY(!form.Cmd_delete->isEnabled());
        // Apostrophe, percent and underscores carry meaning in SQL and in format strings; they
        // must be stored and listed verbatim.
        QTest::keyClicks(form.Txt_content, QStringLiteral("It's 100% _x_"));
        form.Cmd_saveuser->click();
        // The date was not reset by 新增, so the clicked row's 2026-01-10 is stored; with no
        // customer the kind is nobody, 0|2.
        QCOMPARE(data->storedReminder(6), QStringLiteral("6|0|2|It's 100% _x_|2026-01-10"));
        QCOMPARE(cell(form, rowOfKey(form, "k6"), 5), QStringLiteral("It's 100% _x_"));

        // Cancelling an addition leaves nothing behind.
        form.Cmd_add->click();
        form.Txt_content->setText(QStringLiteral("不要了"));
        // The second click on the same button is 取消 and discards the typed text; the count stays
        // at 6 from the save above.
        form.Cmd_add->click();
        QCOMPARE(form.mode(), kv::EditState::Browse);
        QCOMPARE(form.Txt_content->text(), QString());
        QVERIFY(!form.Cmd_edit->isEnabled());
        QCOMPARE(data->column("select count(*) from prompt"), QStringList{"6"});
    }

    void editNobodyKeepsNobodyAndReselects()
    {
        txnrset form;
        form.show();
        clickRow(form, rowOfKey(form, "k4"));
        form.Cmd_edit->click();
        QCOMPARE(form.mode(), kv::EditState::Editing);
        QCOMPARE(form.Cmd_edit->text(), QStringLiteral("恢复"));
        QVERIFY(!form.Cmd_add->isEnabled());
        QVERIFY(!form.Cmd_delete->isEnabled());
        QVERIFY(form.Cmd_saveuser->isEnabled());
        QVERIFY(!form.LVw1->isEnabled());
        // Leading and trailing spaces are trimmed on save while the inner apostrophe is kept, as
        // the stored row shows.
        form.Txt_content->setText(QStringLiteral("  交税'季度  "));
        form.Cmd_saveuser->click();
        QCOMPARE(data->storedReminder(4), QStringLiteral("4|0|2|交税'季度|2025-01-01"));
        // After saving, the edited reminder is selected again by its key and the button shows 修改
        // again.
        QCOMPARE(selectedKey(form), QStringLiteral("k4"));
        QCOMPARE(form.Cmd_edit->text(), QStringLiteral("修改"));
        QCOMPARE(form.Lbl_wldw->text(), QStringLiteral("无"));

        // An unchanged edit of a customer's reminder rewrites the same values; a new date moves
        // the row, and it is selected again where it now stands.
        clickRow(form, rowOfKey(form, "k3"));
        form.Cmd_edit->click();
        form.Cmd_saveuser->click();
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|1|0|回访甲|2026-01-10"));
        form.Cmd_edit->click();
        form.DTP_Txrq->setDate(QDate(2026, 12, 31));
        form.Cmd_saveuser->click();
        // At 2026-12-31 k3 now sorts after k1 within the one-customer block.
        QCOMPARE(keys(form), QStringList({"k1", "k3", "k2", "k4", "krecordcount"}));
        QCOMPARE(selectedKey(form), QStringLiteral("k3"));
        QCOMPARE(form.Lbl_wldw->text(), QStringLiteral("甲公司"));
    }

    void revertRestoresStoredValues()
    {
        txnrset form;
        form.show();
        clickRow(form, 0);
        form.Cmd_edit->click();
        form.Txt_content->setText(QStringLiteral("改过"));
        // Ticking 全部客户 while editing clears the shown customer at once.
        QTest::mouseClick(form.Chk_full, Qt::LeftButton, {}, QPoint(5, form.Chk_full->height() / 2));
        QCOMPARE(form.Lbl_wldw->text(), QString());
        // The second click is 恢复: it drops the edits, refills every input from the stored reminder
        // and returns to browse mode without writing.
        form.Cmd_edit->click();
        QCOMPARE(form.mode(), kv::EditState::Browse);
        QCOMPARE(form.Txt_content->text(), QStringLiteral("回访甲"));
        QCOMPARE(form.Lbl_wldw->text(), QStringLiteral("甲公司"));
        QVERIFY(!form.Chk_full->isChecked());
        QVERIFY(form.Cmd_add->isEnabled());
        QVERIFY(form.Cmd_delete->isEnabled());
        QVERIFY(!form.Cmd_saveuser->isEnabled());
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|1|0|回访甲|2026-01-10"));
    }

    void emptyMessageRefused_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("adding") << false;
        QTest::newRow("editing") << true;
    }

    void emptyMessageRefused()
    {
        QFETCH(bool, editing);
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        if (editing) {
            clickRow(form, 0);
            form.Cmd_edit->click();
        } else {
            form.Cmd_add->click();
        }
        // A message of only spaces and a tab counts as empty.
        form.Txt_content->setText(QStringLiteral("  \t "));
        form.Cmd_saveuser->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("提醒消息不能为空!")});
        QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages.last().title, QString());
        // A refused save keeps the form in the mode it was in, so the user can correct the text.
        QCOMPARE(form.mode(), editing ? kv::EditState::Editing : kv::EditState::Adding);
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|1|0|回访甲|2026-01-10"));
        // The count stays at the five rows that fill() wrote, so neither path inserts a row.
        QCOMPARE(data->column("select count(*) from prompt"), QStringList{"5"});
    }

    void deleteAsksFirst()
    {
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        clickRow(form, 0);
        // The queued No answers the confirmation, so the first delete writes nothing.
        messages.answer(vl::MsgAnswer::No);
        form.Cmd_delete->click();
        // The question names the reminder by its date.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("您确定删除提醒类型2026-01-10]吗?")});
        QCOMPARE(messages.last().buttons, vl::MsgButtons::YesNo);
        QCOMPARE(messages.last().icon, vl::MsgIcon::Question);
        QCOMPARE(messages.last().title, QString());
        QVERIFY(!data->storedReminder(3).isEmpty());

        // The second delete asks again; the queued No was used up by the first question, so this
        // one is answered Yes.
        form.Cmd_delete->click();  // answered Yes
        QCOMPARE(data->storedReminder(3), QString());
        QCOMPARE(keys(form), QStringList({"k1", "k2", "k4", "krecordcount"}));
        QCOMPARE(form.Txt_content->text(), QString());
        QCOMPARE(form.Lbl_wldw->text(), QString());
        // After a delete no reminder is selected, so deleting is disabled until another row is
        // clicked.
        QVERIFY(!form.Cmd_delete->isEnabled());
    }

    void databaseErrorKeepsMode()
    {
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        form.Cmd_add->click();
        form.Txt_content->setText(QStringLiteral("新的"));
        // Dropping the table makes the insert fail inside the database, after the form's own
        // checks have passed.
        QVERIFY(data->run(QStringLiteral("drop table prompt")));
        form.Cmd_saveuser->click();
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.last().text.startsWith(QStringLiteral("保存失败！错误信息:\r\n")), qPrintable(messages.last().text));
        // The database's error text is appended to the fixed prefix and names the missing table.
        QVERIFY2(messages.last().text.contains(QStringLiteral("prompt")), qPrintable(messages.last().text));
        QCOMPARE(form.mode(), kv::EditState::Adding);
        QCOMPARE(form.Txt_content->text(), QStringLiteral("新的"));
        // The wait cursor is restored even though the save failed.
        QVERIFY(!QApplication::overrideCursor());
    }

    void savingWhatWasDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<QString>("reason");
        // Each row is what another instance does while this form edits reminder 3, and the reason
        // the form reports for it.
        QTest::newRow("the reminder") << "delete from prompt where id=3" << "该提醒已不存在。";
        QTest::newRow("its customer") << "delete from Acustom where ID=1" << "该客户已不存在。";
    }

    void savingWhatWasDeletedMeanwhile()
    {
        // A second program instance deletes the reminder, or its customer, while it is edited.
        QFETCH(QString, deletion);
        QFETCH(QString, reason);
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        clickRow(form, rowOfKey(form, "k3"));
        form.Cmd_edit->click();
        form.Txt_content->setText(QStringLiteral("改过"));
        // The deletion runs between entering edit mode and saving, so the form still holds the
        // values it read.
        QVERIFY(data->run(deletion));
        form.Cmd_saveuser->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败！错误信息:\r\n") + reason});
        QCOMPARE(messages.last().title, QStringLiteral("警告！"));
        QCOMPARE(form.mode(), kv::EditState::Editing);
        // Neither refusal writes the typed text anywhere.
        QCOMPARE(data->column("select count(*) from prompt where content='改过'"), QStringList{"0"});
    }

    // Another user saved the reminder while it was edited here: refused, the typed text stays,
    // nothing is written; read again, it saves.
    void savingWhatWasChangedMeanwhile()
    {
        kvtest::MessageRecorder messages;
        txnrset form;
        form.show();
        clickRow(form, rowOfKey(form, "k3"));
        form.Cmd_edit->click();
        form.Txt_content->setText(QStringLiteral("我改的"));
        // Raising rowVersion is what another save of the same reminder does; the form's save is
        // then refused.
        QVERIFY(data->run(QStringLiteral("update prompt set content='他人改的',rowVersion=rowVersion+1 where id=3")));
        form.Cmd_saveuser->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("该提醒已被其他用户修改，请重新读取后再保存。")});
        QCOMPARE(messages.last().title, QStringLiteral("警告！"));
        QCOMPARE(form.mode(), kv::EditState::Editing);
        QCOMPARE(form.Txt_content->text(), QStringLiteral("我改的"));
        // The other user's text survives; the refused save wrote nothing.
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|1|0|他人改的|2026-01-10"));

        // 恢复 reloads from the database, not from the list already shown: the field now holds the
        // other user's text.
        form.Cmd_edit->click();  // 恢复 reads the reminders again
        QCOMPARE(selectedKey(form), QStringLiteral("k3"));
        QCOMPARE(form.Txt_content->text(), QStringLiteral("他人改的"));
        form.Cmd_edit->click();
        form.Txt_content->setText(QStringLiteral("我改的"));
        messages.clear();
        // The reminder was read again with its new version, so this save succeeds without a
        // message.
        form.Cmd_saveuser->click();
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('|')));
        QCOMPARE(data->storedReminder(3), QStringLiteral("3|1|0|我改的|2026-01-10"));
    }

    void columnWidthsKept()
    {
        {
            // The inner block destroys the form before the settings are read, so whatever it saves
            // on closing is written.
            txnrset form;
            form.show();
            form.LVw1->setColumnWidth(5, 321);
            form.close();
        }
        // Keys k1 to k6 number the columns from one, so column 5 is k6, and each width is stored
        // at 15 times its pixels: 321 gives 4815.
        QCOMPARE(kv::GetSetting("zir", "txnrset", "k6"), QString::number(321 * 15));
        // Hidden columns are stored as width 0.
        QCOMPARE(kv::GetSetting("zir", "txnrset", "k1"), QStringLiteral("0"));
        QCOMPARE(kv::GetSetting("zir", "txnrset", "k3"), QStringLiteral("1500"));
        // A nonzero width saved for column 0 does not unhide it when the form opens.
        kv::SaveSetting("zir", "txnrset", "k1", "3000");  // the number columns stay hidden
        txnrset form;
        form.show();
        QCOMPARE(form.LVw1->columnWidth(5), 321);
        QVERIFY(form.LVw1->isColumnHidden(0));
    }

    void hoverTip()
    {
        txnrset form;
        // The larger window leaves empty space below the five rows, which the end of the test
        // moves into.
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Row 1 is k1: 2026-03-05, O'Neil 商行, 回访乙.
        const QRect row = form.LVw1->visualRect(form.reminders()->index(1, 2));
        QTest::mouseMove(form.LVw1->viewport(), row.center());
        // Moving onto a row only starts the one-second timer; the tip is not shown yet.
        QVERIFY(form.Timer1->isActive());
        QCOMPARE(form.Timer1->interval(), 1000);
        QVERIFY(!form.tip->isVisible());
        // Waits up to four seconds for the timer to fire; the timer is stopped once the tip is
        // shown.
        QTRY_VERIFY_WITH_TIMEOUT(form.tip->isVisible(), 4000);
        QVERIFY(!form.Timer1->isActive());
        const QString text = form.tip->text();
        for (const QString &part : {QStringLiteral("提醒日期："), QStringLiteral("2026-03-05"), QStringLiteral("客户："),
                                    QStringLiteral("O'Neil 商行"), QStringLiteral("提醒消息："), QStringLiteral("回访乙")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
        // The tip is placed below the hovered row, compared in form coordinates.
        QVERIFY(form.tip->y() > form.LVw1->viewport()->mapTo(&form, row.bottomLeft()).y());

        // Off the rows: hidden and no longer waiting.
        QTest::mouseMove(form.LVw1->viewport(), QPoint(5, form.LVw1->viewport()->height() - 2));
        QVERIFY(!form.tip->isVisible());
        QVERIFY(!form.Timer1->isActive());
    }

    // Escape and 关闭 close the window at once while browsing; while a reminder is being added or
    // edited they ask whether to save it (是), throw it away (否) or go back to it (取消).
    void leavingWhileEditingAsks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("reminder3");
        QTest::addColumn<QString>("count");
        // The answers are stored as ints so they fit a test data column; -1 marks the browsing
        // rows, where no question is asked.
        const int yes = int(vl::MsgAnswer::Yes), no = int(vl::MsgAnswer::No), cancel = int(vl::MsgAnswer::Cancel);
        const QString stored = QStringLiteral("3|1|0|回访甲|2026-01-10");
        QTest::newRow("browsing, Escape") << QString() << true << -1 << true << stored << "5";
        QTest::newRow("browsing, 关闭") << QString() << false << -1 << true << stored << "5";
        QTest::newRow("adding, Escape, 取消") << "Cmd_add" << true << cancel << false << stored << "5";
        // 是 while adding saves the new reminder, so the count becomes 6.
        QTest::newRow("adding, 关闭, 是") << "Cmd_add" << false << yes << true << stored << "6";
        QTest::newRow("adding, Escape, 否") << "Cmd_add" << true << no << true << stored << "5";
        // 是 while editing saves the half-typed text into reminder 3.
        QTest::newRow("editing, Escape, 是") << "Cmd_edit" << true << yes << true << "3|1|0|打了一半|2026-01-10" << "5";
        QTest::newRow("editing, 关闭, 否") << "Cmd_edit" << false << no << true << stored << "5";
        QTest::newRow("editing, 关闭, 取消") << "Cmd_edit" << false << cancel << false << stored << "5";
    }

    void leavingWhileEditingAsks()
    {
        QFETCH(QString, command);
        QFETCH(bool, byEscape);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, reminder3);
        QFETCH(QString, count);
        kvtest::MessageRecorder messages;
        MDIForm1 window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Opens the form the way the menu does, as a child window of the main window's MDI area.
        window.findChild<QAction *>(QStringLiteral("mtxsz"))->trigger();
        QPointer<QMdiSubWindow> sub = window.mdiArea()->subWindowList().value(0);
        auto *form = qobject_cast<txnrset *>(sub->widget());
        // Selecting k3 enables 修改, which the editing rows need.
        clickRow(*form, 0);
        form->LVw1->setFocus();
        if (!command.isEmpty()) {
            form->findChild<QPushButton *>(command)->click();
            // Focus moves into the input so that Escape is sent from where the user would be
            // typing.
            form->Txt_content->setFocus();
            form->Txt_content->setText(QStringLiteral("打了一半"));
            // The answer is queued before the key or click that raises the question.
            messages.answer(vl::MsgAnswer(answer));
        }
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            form->Cmd_close->click();
        if (closes) {
            // The subwindow may be destroyed only after the event loop runs, so the null pointer
            // is awaited.
            QTRY_VERIFY(!sub);
        } else {
            QVERIFY(sub && sub->isVisible());
            QCOMPARE(form->Txt_content->text(), QStringLiteral("打了一半"));
        }
        if (command.isEmpty()) {
            QVERIFY(messages.messages.isEmpty());
        } else {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("正在新增或修改的内容尚未保存，是否保存？")});
            QCOMPARE(messages.last().buttons, vl::MsgButtons::YesNoCancel);
            QCOMPARE(messages.last().title, QStringLiteral("提示"));
        }
        QCOMPARE(data->storedReminder(3), reminder3);
        QCOMPARE(data->column("select count(*) from prompt"), QStringList{count});
    }

    // The main window's exit asks the same while a reminder is being typed in; 取消 keeps both open.
    void exitAsksWhileEditing()
    {
        kvtest::MessageRecorder messages;
        // Cancel is queued before the main window closes, so the form's question refuses the
        // close.
        messages.answer(vl::MsgAnswer::Cancel);
        MDIForm1 window;
        window.show();
        window.findChild<QAction *>(QStringLiteral("mtxsz"))->trigger();
        auto *form = qobject_cast<txnrset *>(window.mdiArea()->subWindowList().value(0)->widget());
        form->Cmd_add->click();
        form->Txt_content->setText(QStringLiteral("打了一半"));
        // QWidget::close() returns false when the close is ignored; the child form keeps its typed
        // text.
        QVERIFY(!window.close());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("正在新增或修改的内容尚未保存，是否保存？")});
        QVERIFY(window.isVisible());
        QCOMPARE(form->Txt_content->text(), QStringLiteral("打了一半"));
        // No throws the half-typed reminder away, so the second close succeeds.
        messages.answer(vl::MsgAnswer::No);
        QVERIFY(window.close());
    }

    // The child window opens with the form at its designed size (760×520); once the user has
    // sized it, at that size.
    void childWindowOpensAtItsSize()
    {
        MDIForm1 window;
        // The main window is sized to hold the child window at both sizes checked.
        window.resize(1280, 900);
        window.show();
        QAction *open = window.findChild<QAction *>(QStringLiteral("mtxsz"));
        open->trigger();
        QPointer<QMdiSubWindow> sub = window.mdiArea()->subWindowList().value(0);
        QVERIFY(sub);
        // The first opening checks the form widget, not the frame around it, at its designed size.
        QCOMPARE(sub->widget()->size(), QSize(760, 520));
        sub->resize(900, 640);
        sub->close();
        QTRY_VERIFY(!sub);
        open->trigger();
        sub = window.mdiArea()->subWindowList().value(0);
        QVERIFY(sub);
        // The second opening restores the frame size the user left, 900×640.
        QCOMPARE(sub->size(), QSize(900, 640));
    }

    void openedOnceFromMainWindow()
    {
        MDIForm1 window;
        window.show();
        window.findChild<QAction *>(QStringLiteral("mtxsz"))->trigger();
        // The toolbar action opens the same window again rather than a second one.
        window.findChild<QAction *>(QStringLiteral("toolTxsz"))->trigger();
        const auto subs = window.mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 1);
        QCOMPARE(subs.first()->widget()->objectName(), QStringLiteral("txnrset"));
        // Opening again makes the existing window active.
        QCOMPARE(window.mdiArea()->activeSubWindow(), subs.first());
        QCOMPARE(subs.first()->windowTitle(), QStringLiteral("提醒内容设置"));
        // While it is the active window, the data commands refuse to run.
        {
            kvtest::MessageRecorder messages;
            // The backup command checks the active child window and refuses with its title in the
            // message.
            window.findChild<QAction *>(QStringLiteral("backupData"))->trigger();
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("您正在进行【提醒内容设置】相关操作！不可以备份")});
        }
        // "关闭" closes the child window.
        QPointer<QMdiSubWindow> sub = subs.first();
        sub->widget()->findChild<QPushButton *>(QStringLiteral("Cmd_close"))->click();
        QTRY_VERIFY(!sub);
        // Closing through 关闭 also saves the column widths.
        QVERIFY(!kv::GetSetting("zir", "txnrset", "k3").isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestTxnrset)
#include "test_txnrset.moc"
