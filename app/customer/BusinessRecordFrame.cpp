/*
 * Shows one customer's business records as a list beside a tabbed editor of the chosen record, and
 * lets the user add, edit, save and delete them and add a follow-up reminder for a record.
 * Init_operList reads the records of m_customerId into the model. A click on a row copies that
 * record into the boxes and remembers its id in m_currentRecord, which saveRecord then writes
 * back, either as an update or as a new record. Every successful write is followed by a fresh read
 * of the list. Column widths follow a fixed order: restoreColumnWidths loads the stored twips and
 * marks which columns the user sized, fitColumns sizes the rest to their content, and
 * saveColumnWidths stores only the user's widths. m_fitting marks the program's own resizes so the
 * header handler does not record them as the user's.
 */
#include "app/controls/DateTyping.h"
#include "app/customer/BusinessRecordFrame.h"

#include "app/controls/FormControls.h"
#include "app/controls/MouseState.h"
#include "app/controls/TextLimit.h"
#include "app/controls/Twips.h"
#include "app/customer/BusinessRecordModel.h"
#include "app/customer/BusinessRecordStore.h"
#include "app/customer/CustomerRights.h"
#include "app/customer/InputBoxes.h"
#include "app/data/Dbms.h"
#include "app/data/Settings.h"
#include "app/data/TableColumns.h"
#include "app/reminder/Clock.h"
#include "app/reminder/FollowUp.h"
#include "app/reminder/ReminderLists.h"
#include "app/reminder/ReminderStore.h"
#include "syscom/MsgBox.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Widths are stored under this application and section, one key per column, "k1" for column 0,
// "k2" for column 1 and so on.
const QString kSettingsApp = QStringLiteral("Talvory");
// Prefixed to accessible names so these commands and boxes differ from the customer's boxes with
// the same captions.
const QString kSubject = QStringLiteral("业务往来");
const QString kSettingsSection = QStringLiteral("FrmCustom");
// The width every column had before columns fitted their content: a stored width of exactly
// this is that old default, not the user's choice.
constexpr int kOldDefaultWidthTwips = 1500;
// A date with its time, as the list shows it.
const QString kWidestDate = QStringLiteral("0000-00-00 00:00:00");
// Contents longer than this many characters are cut (the whole text is in the boxes).
constexpr int kWidestContentChars = 16;

// An editable box for a value of a lookup list, stored in `column`.
QComboBox *newCombo(const char *name, const QString &column, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    // Typed values are not added to the drop-down list. The text is limited to the length of the
    // value's column in the business record table.
    combo->setInsertPolicy(QComboBox::NoInsert);
    kv::LimitText(combo, kv::kBusinessRecordTable.textLimit(column));
    return combo;
}

}  // namespace

BusinessRecordFrame::BusinessRecordFrame(QWidget *parent) : QGroupBox(QStringLiteral("业务往来信息"), parent)
{
    setObjectName(QStringLiteral("Frame2"));

    // The pages are built first because they create the boxes that the accessible-name loop below
    // reads.
    SSTab2 = new QTabWidget(this);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    SSTab2->addTab(detailPage(), QStringLiteral("详细"));
    SSTab2->addTab(remarkPage(), QStringLiteral("备注"));

    m_model = new kv::BusinessRecordModel(this);
    LVw1 = new QTreeView(this);
    LVw1->setObjectName(QStringLiteral("LVw1"));
    LVw1->setAccessibleName(QStringLiteral("业务往来信息"));
    LVw1->setModel(m_model);
    LVw1->setRootIsDecorated(false);
    LVw1->setUniformRowHeights(true);
    LVw1->setAllColumnsShowFocus(true);
    LVw1->setSelectionMode(QAbstractItemView::SingleSelection);
    LVw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVw1->header()->setStretchLastSection(false);
    // A section can shrink to 0, which lets column 0 stay hidden at zero width.
    LVw1->header()->setMinimumSectionSize(0);
    LVw1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Cmd_add2 = kv::makeButton("Cmd_add2", QStringLiteral("新增"), Frame1);
    Cmd_edit2 = kv::makeButton("Cmd_edit2", QStringLiteral("修改"), Frame1);
    Cmd_save2 = kv::makeButton("Cmd_save2", QStringLiteral("保存"), Frame1);
    Cmd_delete2 = kv::makeButton("Cmd_delete2", QStringLiteral("删除"), Frame1);
    Cmd_close2 = kv::makeButton("Cmd_close2", QStringLiteral("关闭"), Frame1);
    Spn_followup = new QSpinBox(Frame1);
    Spn_followup->setObjectName(QStringLiteral("Spn_followup"));
    Spn_followup->setRange(1, 365);
    Spn_followup->setValue(7);
    Spn_followup->setAccessibleName(QStringLiteral("跟进天数"));
    Cmd_followup = kv::makeButton("Cmd_followup", QStringLiteral("天后跟进"), Frame1);
    auto *buttons = new QHBoxLayout(Frame1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(Spn_followup);
    buttons->addWidget(Cmd_followup);
    buttons->addStretch();
    for (QPushButton *b : {Cmd_add2, Cmd_edit2, Cmd_save2, Cmd_delete2, Cmd_close2})
        buttons->addWidget(b);

    auto *body = new QHBoxLayout;
    body->addWidget(SSTab2, 2);
    body->addWidget(LVw1, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addWidget(Frame1);

    // A column the user sizes keeps that width.
    connect(LVw1->header(), &QHeaderView::sectionResized, this, [this](int column) {
        // m_sizedByUser stays empty until restoreColumnWidths runs, so the size check skips early
        // resizes. m_fitting skips resizes made by the program itself.
        if (!m_fitting && column < m_sizedByUser.size())
            m_sizedByUser[column] = true;
    });
    connect(LVw1, &QTreeView::clicked, this, [this](const QModelIndex &index) { itemClick(index.row()); });
    connect(Cmd_add2, &QPushButton::clicked, this, &BusinessRecordFrame::addOrCancel);
    connect(Cmd_edit2, &QPushButton::clicked, this, &BusinessRecordFrame::editOrRevert);
    connect(Cmd_save2, &QPushButton::clicked, this, &BusinessRecordFrame::saveRecord);
    connect(Cmd_delete2, &QPushButton::clicked, this, &BusinessRecordFrame::deleteRecord);
    connect(Cmd_close2, &QPushButton::clicked, this, &BusinessRecordFrame::closeRequested);
    connect(Cmd_followup, &QPushButton::clicked, this, &BusinessRecordFrame::followUp);
    m_edit = new kv::EditMode(this, {Cmd_add2, Cmd_edit2, Cmd_save2, Cmd_delete2}, kv::BusinessRecordBoxes());
    // Screen readers tell these commands and boxes from the customer's of the same captions.
    m_edit->nameCommandsFor(kSubject);
    Cmd_close2->setAccessibleName(kv::CommandName(Cmd_close2->text(), kSubject));
    const std::pair<QWidget *, QString> sameCaptions[] = {{BcmBTelZyd, QStringLiteral("重要度")},
                                                          {BcmBTelMyd, QStringLiteral("满意度")},
                                                          {BcmbTelYhd, QStringLiteral("友好度")},
                                                          {BTxt_nr, QStringLiteral("备注")}};
    for (const auto &[box, caption] : sameCaptions)
        box->setAccessibleName(kSubject + caption);
    // No other record can be chosen while one is added or edited.
    connect(m_edit, &kv::EditMode::changed, this, [this](kv::EditState state) { LVw1->setEnabled(state == kv::EditState::Browse); });
    // The frame starts in browse state, so the list is enabled.
    m_edit->set(kv::EditState::Browse);
}

void BusinessRecordFrame::setCustomer(qint64 customerId)
{
    // Leaving an add or edit drops its unsaved values. The list is not read again here.
    m_customerId = customerId;
    if (!m_edit->browsing())
        m_edit->set(kv::EditState::Browse);
}

int BusinessRecordFrame::selectedRow() const
{
    const QModelIndexList rows = LVw1->selectionModel()->selectedRows();
    // The list allows a single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void BusinessRecordFrame::selectRecord(qint64 id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    // Column 1 is used because column 0 may be hidden at zero width.
    LVw1->setCurrentIndex(m_model->index(row, 1));
    LVw1->scrollTo(m_model->index(row, 1));
}

bool BusinessRecordFrame::refuseWithoutCustomer()
{
    // 0 means no customer is chosen.
    if (m_customerId != 0)
        return false;
    vl::MsgBox(QStringLiteral("请指定客户！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
    return true;
}

void BusinessRecordFrame::addOrCancel()
{
    if (kv::RefusedReadOnly() || refuseWithoutCustomer())
        return;
    // The boxes are cleared on both paths. A second press of 新增 while adding cancels back to
    // browse state.
    ClearBusinessInputs();
    m_edit->set(m_edit->state() == kv::EditState::Adding ? kv::EditState::Browse : kv::EditState::Adding);
    DTPicker2->setTime(QTime::currentTime());
    if (m_edit->state() == kv::EditState::Adding)
        BcmbJDR->setFocus();
}

void BusinessRecordFrame::editOrRevert()
{
    if (kv::RefusedReadOnly() || refuseWithoutCustomer())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // In edit state the same button reverts the edit. In any other state it starts editing the
    // selected row.
    if (m_edit->state() == kv::EditState::Editing) {
        // The stored values come back, read again: another user may have saved the record since
        // the list was read.
        const qint64 id = m_model->record(row).id;
        m_edit->set(kv::EditState::Browse);
        // When the read fails, or the record is no longer listed, nothing is selected. itemClick
        // then gets the current selection, possibly -1, which clears m_currentRecord.
        if (Init_operList())
            selectRecord(id);
        itemClick(selectedRow());
    } else {
        m_edit->set(kv::EditState::Editing);
    }
}

void BusinessRecordFrame::saveRecord()
{
    if (kv::RefusedReadOnly())
        return;
    if (BcmbJDR->currentText().trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("请选择接洽人！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
        return;
    }
    // ParseAmount returns no value for text that is not a valid amount, and the save stops here.
    const std::optional<double> amount = kv::ParseAmount(BtxtJe->text());
    if (!amount) {
        vl::MsgBox(QStringLiteral("金额[") + BtxtJe->text() + QStringLiteral("]不是有效的数字！"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告"));
        SSTab2->setCurrentIndex(0);
        BtxtJe->setFocus();
        return;
    }
    kv::BusinessRecord r;
    // m_currentRecord is 0 when no row was clicked since the last list read. A new record then has
    // id 0 and gets no row version.
    r.id = m_currentRecord;
    r.customerId = m_customerId;
    // The version of the record as the list read it: another user's save since is not overwritten.
    if (const int listed = m_model->rowOf(r.id); r.id != 0 && listed >= 0)
        r.rowVersion = m_model->record(listed).rowVersion;
    const QTime time = DTPicker2->time();
    // The time is cut to whole seconds, so milliseconds are never stored.
    r.rq = QDateTime(DTPicker1->date(), QTime(time.hour(), time.minute(), time.second()));
    r.manager = BcmbJDR->currentText();
    r.lx = BCmb_lx->currentText();
    r.zyd = BcmBTelZyd->currentText();
    r.myd = BcmBTelMyd->currentText();
    r.yhd = BcmbTelYhd->currentText();
    r.nr = BTxt_nr->toPlainText();
    r.je = *amount;
    r.ywlx = BcmbYwlx->currentText();
    r.qtjg = BcmbQtjg->currentText();

    kv::Outcome outcome;
    QString error;
    qint64 saved = r.id;
    {
        auto cn = kv::OpenClientConnection();
        kv::BusinessRecordStore store(cn);
        // add writes the new record's id into saved. update leaves saved as the edited id.
        outcome = m_edit->state() == kv::EditState::Editing ? store.update(r) : store.add(r, saved);
        error = store.errorText();
    }
    if (outcome == kv::Outcome::Changed) {
        // The typed values stay in the boxes; nothing was written.
        vl::MsgBox(QStringLiteral("该业务记录已被其他用户修改，请重新读取后再保存。"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告！"));
        return;
    }
    if (outcome == kv::Outcome::Gone)
        error = QStringLiteral("该业务记录已不存在（可能已被其他用户删除）！");
    if (outcome != kv::Outcome::Done) {
        vl::MsgBox(QStringLiteral("保存失败！错误信息:\r\n") + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
        return;
    }
    // The list is read again after a successful write. m_currentRecord is set after selectRecord
    // because showRecords resets it to 0.
    m_edit->set(kv::EditState::Browse);
    if (Init_operList()) {
        selectRecord(saved);
        m_currentRecord = saved;
    }
}

void BusinessRecordFrame::deleteRecord()
{
    if (kv::RefusedReadOnly() || refuseWithoutCustomer())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // The question quotes the remark box, which itemClick filled from the clicked row.
    if (vl::MsgBox(QStringLiteral("您确定删除内容[") + BTxt_nr->toPlainText() + QStringLiteral("]吗?"), vl::MsgButtons::YesNo,
                   vl::MsgIcon::Question, vl::kNoTitle)
        != vl::MsgAnswer::Yes)
        return;
    bool ok = false;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::BusinessRecordStore store(cn);
        // Only Done counts as deleted. Any other outcome shows the store's error text.
        ok = store.remove(m_model->record(row).id) == kv::Outcome::Done;
        error = store.errorText();
    }
    if (!ok) {
        vl::MsgBox(QStringLiteral("删除失败！错误信息:\r\n") + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
        return;
    }
    // The result of the read is ignored, and the boxes are cleared even when it fails.
    Init_operList();
    ClearBusinessInputs();
}

QWidget *BusinessRecordFrame::detailPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    int row = 0;
    // Each pair takes two grid columns: pair column 0 uses grid columns 0 and 1, and pair column 1
    // uses grid columns 2 and 3.
    auto addPair = [&](const char *labelName, const QString &caption, QWidget *box, int column) {
        QLabel *label = kv::makeLabel(labelName, caption, page);
        label->setBuddy(box);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    };
    LbLkey = kv::makeLabel("LbLkey", QStringLiteral("日期"), page);
    DTPicker1 = new QDateEdit(QDate::currentDate(), page);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Dates can be typed into the box as well as picked from its calendar.
    kv::AcceptTypedDates(DTPicker1);
    DTPicker2 = new QTimeEdit(QTime::currentTime(), page);
    DTPicker2->setObjectName(QStringLiteral("DTPicker2"));
    DTPicker2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    LbLkey->setBuddy(DTPicker1);
    grid->addWidget(LbLkey, row, 0);
    grid->addWidget(DTPicker1, row, 1);
    addPair("lblDTPicker2", QStringLiteral("时间"), DTPicker2, 1);
    ++row;
    BcmbJDR = newCombo("BcmbJDR", kv::BusinessRecordColumn::manager, page);
    addPair("lblBcmbJDR", QStringLiteral("接待人"), BcmbJDR, 0);
    BCmb_lx = newCombo("BCmb_lx", kv::BusinessRecordColumn::lx, page);
    addPair("lblBCmb_lx", QStringLiteral("拜访类型"), BCmb_lx, 1);
    ++row;
    BcmBTelZyd = newCombo("BcmBTelZyd", kv::BusinessRecordColumn::zyd, page);
    addPair("lblBcmBTelZyd", QStringLiteral("重要度"), BcmBTelZyd, 0);
    BcmBTelMyd = newCombo("BcmBTelMyd", kv::BusinessRecordColumn::myd, page);
    addPair("lblBcmBTelMyd", QStringLiteral("满意度"), BcmBTelMyd, 1);
    ++row;
    BcmbTelYhd = newCombo("BcmbTelYhd", kv::BusinessRecordColumn::yhd, page);
    addPair("lblBcmbTelYhd", QStringLiteral("友好度"), BcmbTelYhd, 0);
    BtxtJe = kv::makeLineEdit("BtxtJe", page);
    addPair("lblBtxtJe", QStringLiteral("金额"), BtxtJe, 1);
    ++row;
    BcmbYwlx = newCombo("BcmbYwlx", kv::BusinessRecordColumn::ywlx, page);
    addPair("lblBcmbYwlx", QStringLiteral("业务类型"), BcmbYwlx, 0);
    BcmbQtjg = newCombo("BcmbQtjg", kv::BusinessRecordColumn::qtjg, page);
    addPair("lblBcmbQtjg", QStringLiteral("洽谈结果"), BcmbQtjg, 1);
    // An empty stretching row below the last pair keeps the boxes at the top of the page.
    grid->setRowStretch(row + 1, 1);
    return page;
}

QWidget *BusinessRecordFrame::remarkPage()
{
    auto *page = new QWidget(this);
    QLabel *Label10 = kv::makeLabel("Label10", QStringLiteral("备注"), page);
    BTxt_nr = new QPlainTextEdit(page);
    BTxt_nr->setObjectName(QStringLiteral("BTxt_nr"));
    BTxt_nr->setTabChangesFocus(true);  // Tab moves on; Enter starts a new line
    Label10->setBuddy(BTxt_nr);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Label10);
    layout->addWidget(BTxt_nr, 1);
    return page;
}

// Returns false after telling the user when the read fails. The model then keeps its earlier rows.
bool BusinessRecordFrame::Init_operList()
{
    QList<kv::BusinessRecord> records;
    auto cn = kv::OpenClientConnection();
    kv::BusinessRecordStore store(cn);
    if (store.list(m_customerId, records) != kv::Outcome::Done) {
        vl::MsgBox(QStringLiteral("读取业务往来信息失败！错误信息:\r\n") + store.errorText(),
                   vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告！"));
        return false;
    }
    showRecords(std::move(records));
    return true;
}

void BusinessRecordFrame::showRecords(QList<kv::BusinessRecord> records)
{
    m_model->setRecords(std::move(records));
    // A new list has no chosen record until a row is clicked or selectRecord is followed by a set
    // of m_currentRecord.
    m_currentRecord = 0;
    fitColumns();
}

void BusinessRecordFrame::ClearBusinessInputs() { m_edit->clearBoxes(); }

void BusinessRecordFrame::itemClick(int row)
{
    // An out-of-range row, such as -1 from selectedRow, only clears m_currentRecord and leaves the
    // boxes as they are.
    if (row < 0 || row >= m_model->rowCount()) {
        m_currentRecord = 0;
        return;
    }
    const kv::BusinessRecord &r = m_model->record(row);
    m_currentRecord = r.id;
    // An invalid date leaves both pickers unchanged.
    if (r.rq.isValid()) {
        DTPicker1->setDate(r.rq.date());
        DTPicker2->setTime(r.rq.time());
    }
    kv::setBoxText(BcmbJDR, r.manager);
    kv::setBoxText(BTxt_nr, r.nr);
    kv::setBoxText(BcmBTelMyd, r.myd);
    kv::setBoxText(BcmbTelYhd, r.yhd);
    kv::setBoxText(BcmBTelZyd, r.zyd);
    kv::setBoxText(BCmb_lx, r.lx);
    kv::setBoxText(BtxtJe, kv::BusinessRecordModel::amountText(r.je));
    kv::setBoxText(BcmbYwlx, r.ywlx);
    kv::setBoxText(BcmbQtjg, r.qtjg);
}

void BusinessRecordFrame::followUp()
{
    const int row = selectedRow();
    // A reminder needs a chosen customer and a selected row. Both are checked before any
    // connection opens.
    if (m_customerId == 0 || row < 0 || row >= m_model->rowCount()) {
        vl::MsgBox(QStringLiteral("请先选择一条业务往来记录！"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("提示"));
        return;
    }
    // The reminder falls the spin box's day count after today: with the default 7, today plus 7
    // days.
    const QDate day = kv::Clock::current().today().addDays(Spn_followup->value());
    kv::Outcome added;
    QString error;
    {
        // The hourglass shows only while the reminder is written. It ends before any message box
        // appears.
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::ReminderStore store(cn);
        added = store.add(kv::FollowUpText(m_model->record(row)), day, {kv::ReminderKind::OneCustomer, m_customerId});
        error = store.errorText();
    }
    if (added != kv::Outcome::Done) {
        // Dangling means the customer no longer exists, so a fixed text is shown in place of the
        // store's error.
        vl::MsgBox(QStringLiteral("添加跟进提醒失败！") + (added == kv::Outcome::Dangling ? QStringLiteral("该客户已不存在。") : error),
                   vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, QStringLiteral("警告"));
        return;
    }
    vl::MsgBox(QStringLiteral("已添加%1的跟进提醒。").arg(kv::ReminderDateText(day)), vl::MsgButtons::Ok,
               vl::MsgIcon::Information, QStringLiteral("提示"));
}

void BusinessRecordFrame::restoreColumnWidths()
{
    QHeaderView *header = LVw1->header();
    // Every column starts as not sized by the user, and the list gets one flag per model column.
    m_sizedByUser.fill(false, m_model->columnCount());
    m_fitting = true;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // Negative stored values become 0. For example, key "k3" holding 3000 gives column 2 a
        // width of 200 px.
        const int stored = qMax(0, kv::GetSetting(kSettingsApp, kSettingsSection, QStringLiteral("k%1").arg(i + 1)).toInt());
        // The record number stays hidden (0) until the user widens it.
        m_sizedByUser[i] = i == 0 ? stored >= 1 : stored >= 1 && stored != kOldDefaultWidthTwips;
        if (i == 0 || m_sizedByUser[i])
            header->resizeSection(i, kv::twips(stored));
    }
    m_fitting = false;
    fitColumns();
}

void BusinessRecordFrame::fitColumns()
{
    // fitColumns is skipped until restoreColumnWidths has filled m_sizedByUser.
    if (m_sizedByUser.isEmpty())
        return;  // the widths are not set up yet
    QHeaderView *header = LVw1->header();
    const QFontMetrics metrics(LVw1->font());
    // The room a cell takes around its text (the delegate's margins and focus frame).
    const int padding = metrics.horizontalAdvance(QStringLiteral("  ")) + 2 * LVw1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
    // The cap is the width of kWidestContentChars copies of one wide character, plus padding.
    const int widest = metrics.horizontalAdvance(QString(kWidestContentChars, QChar(0x4E2D))) + padding;
    m_fitting = true;
    for (int i = 1; i < m_model->columnCount(); ++i) {
        if (m_sizedByUser[i])
            continue;
        // The width is the content width, capped at widest, and never less than the header's hint.
        // For example, content 400, widest 260 and header 60 give 260.
        int width = qMax(header->sectionSizeHint(i), qMin(static_cast<QAbstractItemView *>(LVw1)->sizeHintForColumn(i), widest));
        if (i == kv::BusinessRecordModel::Rq)
            width = qMax(width, metrics.horizontalAdvance(kWidestDate) + padding);
        header->resizeSection(i, width);
    }
    m_fitting = false;
}

void BusinessRecordFrame::saveColumnWidths() const
{
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // Column 0 is always stored at its current width. Fitted columns are stored as 0, so the
        // next restore fits them again.
        const bool own = i == 0 || (i < m_sizedByUser.size() && m_sizedByUser[i]);
        // For example, 200 px is stored as 3000 twips.
        const int twips = own ? qMax(0, kv::toTwips(LVw1->header()->sectionSize(i))) : 0;
        kv::SaveSetting(kSettingsApp, kSettingsSection, QStringLiteral("k%1").arg(i + 1), QString::number(twips));
    }
}
