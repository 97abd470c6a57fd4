/*
 * Keeps the reminder records: a list of reminders above boxes for the message, the date, a repeat
 * rule and the customer, with add, edit, save, delete and close buttons. kv::EditMode moves the
 * form between browsing, adding and editing, locking the inputs or the list and enabling the
 * buttons to suit. Picking a row fills the boxes and reads that reminder's repeat rule; saving or
 * deleting a repeating reminder first asks whether to act on the shown occurrence or on all of
 * them. Each database step opens its own connection and kv::ReminderStore in a short scope, then
 * reloads the list and selects the reminder again. Closing asks about unsaved typing and keeps the
 * list's column widths.
 */
#include "app/controls/DateTyping.h"
#include "app/reminder/txnrset.h"

#include "app/controls/EditMode.h"
#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/MouseState.h"
#include "app/controls/TextLimit.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "app/lookup/frmFind.h"
#include "app/reminder/Clock.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/ReminderStore.h"
#include "app/reminder/ReminderTip.h"
#include "syscom/MsgBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QSpinBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Joins the lines of the message boxes.
const QString kCrLf = QStringLiteral("\r\n");
// The key under which the list's column widths are restored and saved, together with the form's
// object name.
const QString kWidthsApplication = QStringLiteral("zir");
const QString kWarning = QStringLiteral("警告！");

// Every command that changes data asks for the right first.
bool mayChange()
{
    // Rights level 2 or higher may change data; anything lower gets the read-only message and a
    // false result, so the caller stops.
    if (kv::GetRight(QStringLiteral("Userandpower")) >= 2)
        return true;
    vl::MsgBox(QStringLiteral("只读权限！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
    return false;
}

void reportFailure(const QString &what, const QString &error)
{
    // The message is the caller's text, then "错误信息:", a line break and the store's error text.
    vl::MsgBox(what + QStringLiteral("错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information, kWarning);
}

}  // namespace

// Order matters: the controls must exist before Init_listview fills the list, and the form is put
// into browsing last, after the rows are loaded.
txnrset::txnrset(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("txnrset"));
    setWindowTitle(QStringLiteral("提醒内容设置"));
    buildControls();
    Init_listview();
    m_edit->set(kv::EditState::Browse);
}

kv::EditState txnrset::mode() const { return m_edit->state(); }

void txnrset::buildControls()
{
    LVw1 = new QTreeView(this);
    LVw1->setObjectName(QStringLiteral("LVw1"));
    LVw1->setAccessibleName(QStringLiteral("提醒"));
    kv::SetUpReportList(LVw1);
    m_model = new kv::ReminderListModel({QStringLiteral("系统编号"), QStringLiteral("记录数："), QStringLiteral("记录数:"), false},
                                        this);
    LVw1->setModel(m_model);

    Label6 = kv::makeLabel("Label6", QStringLiteral("提醒消息"), this);
    Txt_content = kv::makeLineEdit("Txt_content", this, Label6);
    // The message box takes no more characters than the reminder table's content column holds.
    kv::LimitText(Txt_content, kv::kReminderTable.textLimit(kv::ReminderColumn::content));
    Label5 = kv::makeLabel("Label5", QStringLiteral("提醒日期"), this);
    DTP_Txrq = new QDateEdit(QDate::currentDate(), this);
    DTP_Txrq->setObjectName(QStringLiteral("DTP_Txrq"));
    DTP_Txrq->setCalendarPopup(true);
    DTP_Txrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    kv::AcceptTypedDates(DTP_Txrq);
    // A reminder stored without a date shows the box's lowest date, read as "no date".
    DTP_Txrq->setSpecialValueText(QStringLiteral("无日期"));
    Label5->setBuddy(DTP_Txrq);

    fram_repeat = new QGroupBox(QStringLiteral("重复"), this);
    fram_repeat->setObjectName(QStringLiteral("fram_repeat"));
    Cmb_repeat = new QComboBox(fram_repeat);
    Cmb_repeat->setObjectName(QStringLiteral("Cmb_repeat"));
    Cmb_repeat->setAccessibleName(QStringLiteral("重复"));
    // In the order of kv::Repeat.
    Cmb_repeat->addItems({QStringLiteral("不重复"), QStringLiteral("每年"), QStringLiteral("每月"), QStringLiteral("每周"),
                          QStringLiteral("每隔N天")});
    auto *everyLabel = kv::makeLabel("Label_every", QStringLiteral("间隔"), fram_repeat);
    Spn_every = new QSpinBox(fram_repeat);
    Spn_every->setObjectName(QStringLiteral("Spn_every"));
    // An interval of 1 to 999; showRule raises a stored interval below 1 to 1.
    Spn_every->setRange(1, 999);
    everyLabel->setBuddy(Spn_every);
    Chk_until = new QCheckBox(QStringLiteral("截止日期"), fram_repeat);
    Chk_until->setObjectName(QStringLiteral("Chk_until"));
    Date_until = new QDateEdit(kv::Clock::current().today(), fram_repeat);
    Date_until->setObjectName(QStringLiteral("Date_until"));
    Date_until->setCalendarPopup(true);
    Date_until->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Date_until->setAccessibleName(Chk_until->text());
    kv::AcceptTypedDates(Date_until);
    auto *repeat = new QHBoxLayout(fram_repeat);
    repeat->addWidget(Cmb_repeat);
    repeat->addWidget(everyLabel);
    repeat->addWidget(Spn_every);
    repeat->addWidget(Chk_until);
    repeat->addWidget(Date_until);
    repeat->addStretch(1);
    // Starts with the empty rule: the combo box at that rule's kind, the interval at 1, and no end
    // date, so the end date box is disabled.
    showRule({});

    fram = new QGroupBox(QStringLiteral("客户"), this);
    fram->setObjectName(QStringLiteral("fram"));
    Cmd_gys = kv::makeButton("Cmd_gys", QStringLiteral(">>"), fram);
    Cmd_gys->setAccessibleDescription(QStringLiteral("选择指定客户"));
    Chk_full = new QCheckBox(QStringLiteral("全部客户"), fram);
    Chk_full->setObjectName(QStringLiteral("Chk_full"));
    Label2 = kv::makeLabel("Label2", QStringLiteral("指定客户"), fram);
    Lbl_wldw = kv::makeLabel("Lbl_wldw", QString(), fram);
    // The label's text (the customer's name) is its accessible name, so screen readers read it
    // and hear it change; what it stands for is its description.
    Lbl_wldw->setAccessibleDescription(Label2->text());
    Lbl_wldw->setMinimumWidth(160);
    Lbl_wldw->setFrameShape(QFrame::StyledPanel);
    // With no customer, the id is 0 and the empty label's accessible name is "未指定".
    setCustomer(QString(), 0);
    auto *customer = new QHBoxLayout(fram);
    customer->addWidget(Label2);
    customer->addWidget(Lbl_wldw, 1);
    customer->addWidget(Cmd_gys);
    customer->addWidget(Chk_full);

    Cmd_add = kv::makeButton("Cmd_add", kv::kCaptionAdd, this);
    Cmd_edit = kv::makeButton("Cmd_edit", kv::kCaptionEdit, this);
    Cmd_saveuser = kv::makeButton("Cmd_saveuser", QStringLiteral("保存"), this);
    Cmd_delete = kv::makeButton("Cmd_delete", QStringLiteral("删除"), this);
    Cmd_close = kv::makeButton("Cmd_close", QStringLiteral("关闭"), this);

    tip = new QLabel(this);
    tip->setObjectName(QStringLiteral("tip"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The tip works on the list, its model, the tip label and the timer; closeEvent resets it.
    m_tip = new kv::ReminderTip(LVw1, m_model, tip, Timer1);

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label6, 0, 0);
    inputs->addWidget(Txt_content, 0, 1, 1, 3);
    inputs->addWidget(Label5, 1, 0);
    inputs->addWidget(DTP_Txrq, 1, 1);
    inputs->addWidget(fram_repeat, 1, 2, 1, 2);
    inputs->addWidget(fram, 2, 0, 1, 4);
    inputs->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete, Cmd_close})
        buttons->addWidget(button);
    // The list takes the form's whole width.
    auto *outer = new QVBoxLayout(this);
    // No margins except at the bottom, so the list reaches the form's edges.
    outer->setContentsMargins(0, 0, 0, 6);
    outer->addWidget(LVw1, 1);
    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(9, 0, 9, 0);
    lower->addLayout(inputs);
    lower->addLayout(buttons);
    outer->addLayout(lower);
    resize(760, 520);

    // The message and the date are the inputs ("TXT…", "DTP…"); the customer frame goes with them.
    m_edit = new kv::EditMode(this, {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete},
                              {{QStringLiteral("TXT"), QStringLiteral("DTP")}, {}});
    connect(m_edit, &kv::EditMode::changed, this, &txnrset::modeChanged);
    // Enter moves from the message to the date and then to the tick box; on a button, it presses
    // that button.
    kv::EnterKeys::of(this)->movesOn({Txt_content, DTP_Txrq, Chk_full})->pressesFocusedButton();
    // Both signals lead to rowClicked: a selection change covers the keyboard, and a click covers
    // a row that is clicked again.
    connect(LVw1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &txnrset::rowClicked);
    connect(LVw1, &QTreeView::clicked, this, &txnrset::rowClicked);
    connect(Cmd_gys, &QPushButton::clicked, this, &txnrset::chooseCustomer);
    connect(Chk_full, &QCheckBox::clicked, this, &txnrset::allCustomersClicked);
    // The end date can be picked only while its box is ticked.
    connect(Chk_until, &QCheckBox::toggled, Date_until, &QWidget::setEnabled);
    connect(Cmd_add, &QPushButton::clicked, this, &txnrset::addOrCancel);
    connect(Cmd_edit, &QPushButton::clicked, this, &txnrset::editOrRevert);
    connect(Cmd_saveuser, &QPushButton::clicked, this, &txnrset::save);
    connect(Cmd_delete, &QPushButton::clicked, this, &txnrset::deleteReminder);
    connect(Cmd_close, &QPushButton::clicked, this, &txnrset::closeForm);
    // Escape closes the window as 关闭 does (asking first while a reminder is being typed in).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &txnrset::closeForm);
    // Escape acts only while the focus is inside this form, so other windows keep their own
    // Escape.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
}

void txnrset::Init_listview()
{
    // The first two columns (number and customer number) are always hidden; the others keep the
    // widths the user gave them.
    kv::RestoreColumnWidths(LVw1, kWidthsApplication, objectName(), 1500,
                            {kv::ReminderListModel::IdColumn, kv::ReminderListModel::KhidColumn});
    // The rows are loaded after the widths are restored, so they are shown in the restored
    // columns.
    LoadReminders();
}

void txnrset::LoadReminders()
{
    // Shows the busy state for the whole read.
    kv::BusyGuard busy;
    kv::ReminderList rows;
    kv::Outcome read;
    QString error;
    {
        // The connection and store live only inside this scope. Their rows and error text are
        // taken out before the model is changed or a message is shown.
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        read = store.all(rows);
        error = store.errorText();
    }
    // The model takes whatever rows holds even when the read failed, and the failure message
    // follows.
    m_model->setReminders(std::move(rows));
    if (read != kv::Outcome::Done)
        reportFailure(QStringLiteral("读取提醒失败！"), error);
}

void txnrset::ClearInputs()
{
    setCustomer(QString(), 0);
    // clearBoxes clears the inputs EditMode knows of; the customer and the repeat rule are reset
    // on their own lines.
    m_edit->clearBoxes();
    showRule({});
}

QDate txnrset::typedDate() const
{
    // The box's lowest date stands for "no date" (its special text "无日期") and comes back as a null
    // QDate.
    return DTP_Txrq->date() == DTP_Txrq->minimumDate() ? QDate() : DTP_Txrq->date();
}

kv::RepeatRule txnrset::typedRule() const
{
    // The combo box index becomes the kv::Repeat kind, which relies on the items being in that
    // enum's order. The end date stays null unless the rule repeats and the box is ticked, so a
    // non-repeating rule never carries one.
    kv::RepeatRule rule{kv::Repeat(Cmb_repeat->currentIndex()), Spn_every->value(), QDate()};
    if (rule.repeats() && Chk_until->isChecked())
        rule.until = Date_until->date();
    return rule;
}

void txnrset::showRule(const kv::RepeatRule &rule)
{
    Cmb_repeat->setCurrentIndex(int(rule.kind));
    // An interval below 1, as in an empty rule, is shown as 1, the spin box's lowest value.
    Spn_every->setValue(qMax(1, rule.every));
    Chk_until->setChecked(rule.until.isValid());
    Date_until->setEnabled(rule.until.isValid());
    // Without an end date, the date box keeps its previous date but is disabled and unticked.
    if (rule.until.isValid())
        Date_until->setDate(rule.until);
}

bool txnrset::ruleAccepted(const QDate &date, const kv::RepeatRule &rule)
{
    // A reminder that does not repeat needs no checks.
    if (!rule.repeats())
        return true;
    QString refusal;
    // A repeating reminder needs a date. An end date one day before the reminder date is refused;
    // the same day is accepted, because the test is a strict "<".
    if (!date.isValid())
        refusal = QStringLiteral("重复提醒须有提醒日期!");
    else if (rule.until.isValid() && rule.until < date)
        refusal = QStringLiteral("截止日期不能早于提醒日期!");
    if (refusal.isEmpty())
        return true;
    vl::MsgBox(refusal, vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
    return false;
}

void txnrset::modeChanged(kv::EditState state)
{
    const bool browsing = state == kv::EditState::Browse;
    // While adding or editing, the list is locked so the selection cannot change under the typing;
    // the customer and repeat frames can be used only then.
    LVw1->setEnabled(browsing);
    fram->setEnabled(!browsing);
    fram_repeat->setEnabled(!browsing);
    // While browsing there is something to edit or delete only with a reminder chosen.
    if (browsing && !selectedReminder())
        m_edit->allow(false, false);
}

void txnrset::setCustomer(const QString &name, qint64 id)
{
    Lbl_wldw->setText(name);
    // An empty label would be read by the name of its frame ("客户").
    Lbl_wldw->setAccessibleName(name.isEmpty() ? QStringLiteral("未指定") : QString());
    m_customerId = id;
}

std::optional<kv::Reminder> txnrset::selectedReminder() const
{
    const QModelIndexList rows = LVw1->selectionModel()->selectedRows();
    // Only the first selected row counts; reminderAt can also give nothing, as it does for the
    // summary row.
    return rows.isEmpty() ? std::nullopt : m_model->reminderAt(rows.first().row());
}

void txnrset::selectReminder(qint64 id)
{
    // An id no longer in the list (deleted meanwhile) leaves the selection as it is.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    // Selects the date column of the row, a column that is shown, unlike the hidden number
    // columns.
    const QModelIndex index = m_model->index(row, kv::ReminderListModel::DateColumn);
    LVw1->setCurrentIndex(index);
    LVw1->scrollTo(index);
    // Called directly so the boxes refresh even when the row was already selected and no
    // selectionChanged arrives.
    rowClicked();
}

void txnrset::rowClicked()
{
    // While adding or editing, the typed values must not be overwritten by a selection.
    if (!m_edit->browsing())
        return;
    const std::optional<kv::Reminder> r = selectedReminder();
    // Edit and delete are allowed only with a real reminder selected.
    m_edit->allow(r.has_value(), r.has_value());
    if (!r) {  // the summary row, or nothing
        Txt_content->clear();
        setCustomer(QString(), 0);
        // Clearing the shown rule and occurrence keeps save and delete from treating the next
        // action as one on a repeating reminder.
        m_shownRule = {};
        m_shownOccurrence = {};
        showRule({});
        return;
    }
    Txt_content->setText(r->content);
    {
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        // The rule is read again on each click; if the read fails, the reminder is treated as not
        // repeating.
        if (store.repeatOf(r->id, m_shownRule) != kv::Outcome::Done)
            m_shownRule = {};
    }
    showRule(m_shownRule);
    // A repeating reminder shows the occurrence that "this one" means when it is changed or
    // deleted; a reminder without a date shows no date.
    m_shownOccurrence = kv::OccurrenceFrom(r->rq, m_shownRule, kv::Clock::current().today());
    // With no occurrence, the box shows its lowest date, which reads as "无日期".
    DTP_Txrq->setDate(m_shownOccurrence.isValid() ? m_shownOccurrence : DTP_Txrq->minimumDate());
    // "All customers" is ticked only when the stored customer is kv::kAllCustomers and its id is
    // 0.
    if (r->customer == kv::kAllCustomers && r->khid == 0) {
        Chk_full->setChecked(true);
        // No customer stays behind the tick: unticking it later must not bring back the
        // customer of a row clicked before.
        setCustomer(QString(), 0);
    } else {
        Chk_full->setChecked(false);
        setCustomer(r->customer, r->khid);
    }
}

void txnrset::chooseCustomer()
{
    // The search starts with an empty keyword. Only a chosen customer replaces the current one, so
    // cancelling keeps it.
    frmFind finder(this);
    finder.Keyword.clear();
    finder.exec();
    if (finder.IsChosen)
        setCustomer(finder.ChosenName, finder.ChosenId);
}

void txnrset::allCustomersClicked(bool checked)
{
    // Ticking clears the customer; unticking leaves the label empty until one is chosen.
    if (checked)
        setCustomer(QString(), 0);
}

void txnrset::addOrCancel()
{
    // The rights check guards both adding and cancelling.
    if (!mayChange())
        return;
    ClearInputs();
    LVw1->setFocus();  // keeps the focus off a control about to be locked
    // The same button starts adding from browsing and, in any other state, cancels back to
    // browsing; the boxes are cleared either way.
    m_edit->set(m_edit->browsing() ? kv::EditState::Adding : kv::EditState::Browse);
    m_edit->allow(false, false);  // the boxes are empty: nothing chosen to edit or delete
    // The message box is enabled only if EditMode unlocked it, that is, when adding has started.
    if (Txt_content->isEnabled())
        Txt_content->setFocus();
}

void txnrset::editOrRevert()
{
    if (!mayChange())
        return;
    // Both starting an edit and reverting one need a selected reminder.
    if (!selectedReminder())
        return;
    if (m_edit->browsing()) {
        m_edit->set(kv::EditState::Editing);
        Txt_content->setFocus();
        return;
    }
    // Revert: the stored values go back into the inputs, read again (another user may have
    // saved the reminder since the list was read).
    const qint64 id = selectedReminder()->id;
    // Browsing is set before the reload, because rowClicked does nothing outside browsing.
    m_edit->set(kv::EditState::Browse);
    LoadReminders();
    selectReminder(id);
    // Called again so that, if the reminder is gone and selectReminder returned early, the boxes
    // follow the current selection instead of keeping the typed values.
    rowClicked();
}

void txnrset::save()
{
    if (!mayChange())
        return;
    // A message of blanks only is refused.
    if (Txt_content->text().trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("提醒消息不能为空!"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
        return;
    }
    // Combines the "all customers" tick and the chosen customer id into the reminder's target.
    const kv::ReminderTarget target = kv::TargetOf(Chk_full->isChecked(), m_customerId);
    const QDate date = typedDate();
    const kv::RepeatRule rule = typedRule();
    if (!ruleAccepted(date, rule))
        return;
    // A change of a repeating reminder: this occurrence only (是), or all of them (否).
    vl::MsgAnswer which = vl::MsgAnswer::No;
    // Asks only when editing a reminder whose rule, as read on the click, repeats. In every other
    // case which stays No, meaning a change of the whole reminder.
    if (m_edit->state() == kv::EditState::Editing && m_shownRule.repeats()) {
        which = vl::MsgBox(QStringLiteral("这是重复提醒（%1）。").arg(kv::RepeatText(m_shownRule)) + kCrLf
                               + QStringLiteral("是：只修改%1这一次").arg(kv::ReminderDateText(m_shownOccurrence)) + kCrLf
                               + QStringLiteral("否：修改全部") + kCrLf + QStringLiteral("取消：不保存"),
                           vl::MsgButtons::YesNoCancel, vl::MsgIcon::Question, vl::kNoTitle);
        if (which == vl::MsgAnswer::Cancel)
            return;
    }
    qint64 id = 0;
    kv::Outcome saved;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        if (m_edit->state() == kv::EditState::Editing) {
            const std::optional<kv::Reminder> r = selectedReminder();
            // If the selection is lost, nothing is saved; leaving the scope releases the busy
            // state and the connection.
            if (!r)
                return;
            id = r->id;
            if (which == vl::MsgAnswer::Yes) {
                // The occurrence change may hand back a new id through &id, and that reminder is
                // the one selected after the reload.
                saved = store.changeOccurrence(id, r->rowVersion, m_shownOccurrence, Txt_content->text().trimmed(), date,
                                               target, &id);
            } else {
                // All occurrences: the series keeps its first date unless the date was changed.
                const QDate first = m_shownRule.repeats() && date == m_shownOccurrence ? r->rq : date;
                saved = store.change(id, r->rowVersion, Txt_content->text().trimmed(), first, target, rule);
            }
        } else {
            saved = store.add(Txt_content->text(), date, target, &id, rule);
        }
        // The error text is taken while the store still exists.
        error = store.errorText();
    }
    // Another program instance may have deleted the reminder or its customer meanwhile.
    if (saved == kv::Outcome::Changed) {
        // The typed values stay in the boxes; nothing was written.
        vl::MsgBox(QStringLiteral("该提醒已被其他用户修改，请重新读取后再保存。"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   kWarning);
        return;
    }
    // Gone and Dangling get their own text, in place of the store's error text.
    if (saved == kv::Outcome::Gone)
        error = QStringLiteral("该提醒已不存在。");
    else if (saved == kv::Outcome::Dangling)
        error = QStringLiteral("该客户已不存在。");
    if (saved != kv::Outcome::Done) {
        reportFailure(QStringLiteral("保存失败！"), error);
        return;
    }
    // Browsing comes first so that selectReminder's call to rowClicked fills the boxes from the
    // saved reminder.
    m_edit->set(kv::EditState::Browse);
    LoadReminders();
    selectReminder(id);
}

void txnrset::deleteReminder()
{
    if (!mayChange())
        return;
    const std::optional<kv::Reminder> r = selectedReminder();
    if (!r)
        return;
    const qint64 id = r->id;
    // A repeating reminder: this occurrence only (是), all of them (否), or nothing (取消).
    bool onlyThisOne = false;
    // Uses the rule read when the row was clicked, not the values now in the boxes.
    if (m_shownRule.repeats()) {
        const vl::MsgAnswer which = vl::MsgBox(
            QStringLiteral("这是重复提醒（%1）。").arg(kv::RepeatText(m_shownRule)) + kCrLf
                + QStringLiteral("是：只删除%1这一次").arg(kv::ReminderDateText(m_shownOccurrence)) + kCrLf
                + QStringLiteral("否：删除全部") + kCrLf + QStringLiteral("取消：不删除"),
            vl::MsgButtons::YesNoCancel, vl::MsgIcon::Question, vl::kNoTitle);
        if (which == vl::MsgAnswer::Cancel)
            return;
        onlyThisOne = which == vl::MsgAnswer::Yes;
    } else {
        const QString question =
            QStringLiteral("您确定删除") + QStringLiteral("提醒类型") + kv::ReminderDateText(r->rq) + QStringLiteral("]吗?");
        if (vl::MsgBox(question, vl::MsgButtons::YesNo, vl::MsgIcon::Question, vl::kNoTitle) != vl::MsgAnswer::Yes)
            return;
    }
    bool removed = false;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        // Removes either only the shown occurrence or the whole reminder.
        removed = (onlyThisOne ? store.removeOccurrence(id, m_shownOccurrence) : store.remove(id)) == kv::Outcome::Done;
        error = store.errorText();
    }
    if (!removed) {
        reportFailure(QStringLiteral("删除失败！"), error);
        return;
    }
    LoadReminders();
    // After one occurrence is removed, the reminder still exists, so it is selected again and
    // rowClicked works out its shown occurrence anew.
    if (onlyThisOne) {
        selectReminder(id);
        return;
    }
    // With the whole reminder gone, the boxes are emptied and browsing is set, which disables edit
    // and delete while nothing is selected.
    ClearInputs();
    m_edit->set(kv::EditState::Browse);
}

void txnrset::closeForm()
{
    // Inside an MDI sub-window, that sub-window is closed; otherwise the form closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void txnrset::closeEvent(QCloseEvent *event)
{
    // 关闭, Escape, the close box and the main window's exit: the typing is saved, thrown
    // away, or the window stays open.
    if (!kv::LeavingAllowed([this] { return !m_edit->browsing(); }, [this] { Cmd_saveuser->click(); })) {
        event->ignore();
        return;
    }
    // The tip is reset and the column widths saved only when the form really closes.
    m_tip->reset();
    kv::SaveColumnWidths(LVw1, kWidthsApplication, objectName());
    QWidget::closeEvent(event);
}
