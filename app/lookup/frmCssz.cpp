/*
 * A dialog that edits the lookup lists, one tab per list, each tab a two-column tree of name and
 * order. The constructor builds the controls and loads every list through LookupStore on a
 * connection opened for each load. Clicking or selecting a row copies its values into the name and
 * order boxes and remembers its entry id. kv::EditMode switches between browsing, adding and
 * editing, enables the buttons and disables the tabs outside browsing. Save and delete each open
 * their own connection, report the store's outcome in a message box and reload the current list.
 */
#include "app/lookup/frmCssz.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/ItemKeys.h"
#include "app/controls/Twips.h"
#include "app/controls/MouseState.h"
#include "app/controls/TextLimit.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "app/lookup/LookupStore.h"
#include "syscom/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Line break placed between a message's heading and the store's error text.
const QString kCrLf = QStringLiteral("\r\n");

using kv::twips;

// The entry number behind a row key "k<id>".
qint64 idOfRow(const QTreeWidgetItem *item) { return kv::ItemNumber(item); }

}  // namespace

frmCssz::frmCssz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCssz"));
    setWindowTitle(QStringLiteral("参数设置"));
    buildControls();

    kv::BusyGuard busy;
    // From here on, tabChanged keeps this caption in step with the tab shown.
    lblCurrent->setText(SSTab1->tabText(SSTab1->currentIndex()));
    for (int lx = 0; lx < kv::kLookupListCount; ++lx) {
        // One report of a broken account set is enough; the other lists stay empty.
        if (!LoadCsszList(lx))
            break;
    }
    setMode(Mode::Browse);
}

void frmCssz::buildControls()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // All eight captions stay in sight, whole: the form is at least as wide as the tab strip.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    for (int lx = 0; lx < kv::kLookupListCount; ++lx) {
        auto *list = new QTreeWidget;
        list->setObjectName(QStringLiteral("ListView1_%1").arg(lx));
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHeaderLabels({QStringLiteral("内容"), QStringLiteral("顺序")});
        // Each header item carries the stored column's name (kmc, korder) as user data.
        list->headerItem()->setData(0, Qt::UserRole, QStringLiteral("kmc"));
        list->headerItem()->setData(1, Qt::UserRole, QStringLiteral("korder"));
        list->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        list->header()->setStretchLastSection(false);
        list->setColumnWidth(0, twips(3000));
        list->setColumnWidth(1, twips(2000));
        list->setAccessibleName(kv::LookupListCaption(lx));
        SSTab1->addTab(list, kv::LookupListCaption(lx));
        // Lists are indexed by list number, which is also the tab index, so currentList() can
        // index ListView1 directly.
        ListView1[size_t(lx)] = list;
        connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { rowClicked(item); });
        // Moving through the list with the keyboard loads the rows as clicking does.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list]() {
            // rowClicked ignores the row outside browsing, so this does nothing while an entry is
            // being added or edited.
            const auto rows = list->selectedItems();
            if (!rows.isEmpty())
                rowClicked(rows.first());
        });
    }

    lblCurrent = kv::makeLabel("lblCurrent", QString(), this);
    lblMC = kv::makeLabel("lblMC", QStringLiteral("名称"), this);
    Label1 = kv::makeLabel("Label1", QStringLiteral("顺序"), this);
    txtMc = kv::makeLineEdit("txtMc", this, lblMC);
    // The name box accepts no more than the stored column holds.
    kv::LimitText(txtMc, kv::kLookupTable.textLimit(kv::LookupColumn::mc));
    txtSL = kv::makeLineEdit("txtSL", this, Label1);
    Cmd_add = kv::makeButton("Cmd_add", kv::kCaptionAdd, this);
    Cmd_delete = kv::makeButton("Cmd_delete", QStringLiteral("删除"), this);
    Cmd_saveuser = kv::makeButton("Cmd_saveuser", QStringLiteral("保存"), this);
    Cmd_edit = kv::makeButton("Cmd_edit", kv::kCaptionEdit, this);
    cmdClose = kv::makeButton("cmdClose", QStringLiteral("关闭"), this);

    auto *inputs = new QGridLayout;
    inputs->addWidget(lblCurrent, 0, 0, 1, 2);
    inputs->addWidget(lblMC, 1, 0);
    inputs->addWidget(txtMc, 1, 1);
    inputs->addWidget(Label1, 2, 0);
    inputs->addWidget(txtSL, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {Cmd_add, Cmd_delete, Cmd_saveuser, Cmd_edit, cmdClose})
        buttons->addWidget(button);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(inputs);
    outer->addLayout(buttons);
    // The width is at least the layout's minimum, so the tab strip fits without scroll buttons.
    resize(qMax(twips(7000), minimumSizeHint().width()), twips(6500));

    // EditMode is given the add, edit, save and delete buttons, whose enabled states it sets as
    // the mode changes.
    m_mode = new kv::EditMode(this, {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete});
    // The list cannot change while an entry is being added or edited.
    connect(m_mode, &kv::EditMode::changed, this, [this](kv::EditState state) { SSTab1->setEnabled(state == Mode::Browse); });
    kv::EnterKeys::of(this)->movesOn({txtMc})->pressesFocusedButton();
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmCssz::tabChanged);
    connect(Cmd_add, &QPushButton::clicked, this, &frmCssz::addOrCancel);
    connect(Cmd_edit, &QPushButton::clicked, this, &frmCssz::editOrRevert);
    connect(Cmd_saveuser, &QPushButton::clicked, this, &frmCssz::save);
    connect(Cmd_delete, &QPushButton::clicked, this, &frmCssz::deleteEntry);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmCssz::reject()
{
    // The dialog closes only when LeavingAllowed agrees; it is told whether an add or edit is open
    // and is given a way to save by clicking 保存.
    if (kv::LeavingAllowed([this] { return !m_mode->browsing(); }, [this] { Cmd_saveuser->click(); }))
        QDialog::reject();
}

int frmCssz::currentList() const { return SSTab1->currentIndex(); }

QTreeWidgetItem *frmCssz::selectedRow(int lx) const
{
    const auto rows = ListView1[size_t(lx)]->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void frmCssz::setMode(Mode mode) { m_mode->set(mode); }

void frmCssz::ClearInputs()
{
    m_mode->clearBoxes();
    // An id of 0 means no row is loaded; save refuses to edit in that state.
    m_entryId = 0;
}

bool frmCssz::LoadCsszList(int lx)
{
    QTreeWidget *list = ListView1[size_t(lx)];
    list->clear();
    QList<kv::LookupEntry> entries;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::LookupStore store(cn);
        // Any outcome but Done counts as a failure, shown with the store's error text.
        if (store.entries(lx, entries) != kv::Outcome::Done)
            error = store.errorText();
    }
    if (!error.isEmpty()) {
        vl::MsgBox(QStringLiteral("读取参数失败！错误信息:") + kCrLf + error,
                   vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告！"));
        return false;
    }
    // The rows are built first and then added to the list in one call.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(entries.size());
    for (const kv::LookupEntry &entry : entries) {
        auto *row = new QTreeWidgetItem({entry.mc, kv::FormatLookupOrder(entry.sl)});
        kv::SetItemKey(row, kv::ItemKey(entry.id));
        rows.append(row);
    }
    list->addTopLevelItems(rows);
    return true;
}

void frmCssz::tabChanged(int index)
{
    lblCurrent->setText(SSTab1->tabText(index));
    // Switching tabs empties the boxes and the id, so values from one list cannot be saved into
    // another.
    ClearInputs();
}

void frmCssz::rowClicked(QTreeWidgetItem *item)
{
    // Outside browsing, clicks are ignored so that a selection change cannot overwrite what is
    // being typed.
    if (!item || !m_mode->browsing())
        return;
    m_entryId = idOfRow(item);
    txtMc->setText(item->text(0));
    txtSL->setText(item->text(1));
    // A loaded row makes both edit and delete available.
    m_mode->allow(true, true);
}

void frmCssz::addOrCancel()
{
    // The boxes are emptied both when an add starts and when it is cancelled.
    ClearInputs();
    if (m_mode->browsing()) {
        setMode(Mode::Adding);
    } else {
        setMode(Mode::Browse);
        // The boxes are empty again: there is nothing to edit until a row is clicked; 删除 still
        // acts on the row selected in the list.
        m_mode->allow(false, true);
    }
    // Focus goes to the box only when the new mode has left it enabled.
    if (txtMc->isEnabled())
        txtMc->setFocus();
}

void frmCssz::editOrRevert()
{
    // Editing needs a row selected in the current list; without one the button does nothing.
    QTreeWidgetItem *row = selectedRow(currentList());
    if (!row)
        return;
    if (m_mode->browsing()) {
        setMode(Mode::Editing);
        return;
    }
    // Revert: the stored values go back into the boxes.
    setMode(Mode::Browse);
    // Called after returning to Browse, because rowClicked ignores rows in any other mode.
    rowClicked(row);
}

void frmCssz::save()
{
    const QString title = QStringLiteral("警告！");
    const QString name = txtMc->text().trimmed();
    if (name.isEmpty()) {
        vl::MsgBox(QStringLiteral("名称不能为空！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, title);
        return;
    }
    // The order is checked after trimming, but the untrimmed text is passed to ParseLookupOrder.
    if (txtSL->text().trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("顺序不能为空！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, title);
        return;
    }
    const std::optional<double> order = kv::ParseLookupOrder(txtSL->text());
    if (!order) {
        vl::MsgBox(QStringLiteral("顺序必须是数字！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, title);
        return;
    }
    const int lx = currentList();
    // The mode decides between changing the selected entry and adding a new one.
    const bool editing = m_mode->state() == Mode::Editing;
    qint64 id = 0;
    if (editing) {
        QTreeWidgetItem *row = selectedRow(lx);
        if (m_entryId == 0 || !row) {
            vl::MsgBox(QStringLiteral("请选择需要修改的行!"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                       QStringLiteral("警告!"));
            return;
        }
        // The row's own id is saved to; m_entryId is only checked to be nonzero.
        id = idOfRow(row);
    }

    kv::Outcome result;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::LookupStore store(cn);
        result = editing ? store.change(id, lx, name, *order) : store.add(lx, name, *order);
        error = store.errorText();
    }
    switch (result) {
    case kv::Outcome::Done:
        break;
    // A duplicate name keeps the boxes and the mode, so the name can be corrected and saved again.
    case kv::Outcome::Duplicate:
        vl::MsgBox(SSTab1->tabText(lx) + QStringLiteral("-名称已经存在！"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告"));
        return;
    // An entry that no longer exists is reported through the general failure message, with its own
    // text.
    case kv::Outcome::Gone:  // removed meanwhile (by a second program instance): nothing was saved
        error = QStringLiteral("该条目已不存在。");
        [[fallthrough]];
    default:
        vl::MsgBox(QStringLiteral("保存失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   title);
        return;
    }
    {
        kv::BusyGuard busy;
        // If reloading fails, LoadCsszList reports it itself, and the boxes are still cleared.
        LoadCsszList(lx);
    }
    ClearInputs();
    setMode(Mode::Browse);
}

void frmCssz::deleteEntry()
{
    const int lx = currentList();
    QTreeWidgetItem *row = selectedRow(lx);
    if (!row)
        return;
    // The question names both the list and the entry to be deleted.
    const QString question = QStringLiteral("【") + lblCurrent->text() + QStringLiteral("】-") + row->text(0)
        + QStringLiteral(" 将被删除！") + kCrLf + QStringLiteral("是否继续?");
    if (vl::MsgBox(question, vl::MsgButtons::YesNo, vl::MsgIcon::Question, QStringLiteral("警告!")) != vl::MsgAnswer::Yes)
        return;
    bool removed = false;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::LookupStore store(cn);
        // Any outcome but Done leaves the list as it was and shows the store's error.
        removed = store.remove(idOfRow(row)) == kv::Outcome::Done;
        error = store.errorText();
    }
    if (!removed) {
        vl::MsgBox(QStringLiteral("删除失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
        return;
    }
    {
        kv::BusyGuard busy;
        LoadCsszList(lx);
    }
    ClearInputs();
    // After a delete the boxes are empty: edit is unavailable, while delete still acts on the row
    // selected in the list.
    m_mode->allow(false, true);
}
