#include "app/customer/FrmCustom.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/ImgOneLabel.h"
#include "app/lookup/LookupCombos.h"
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/BusinessRecordStore.h"
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/CategoryTrees.h"
#include "app/customer/CustomerRights.h"
#include "app/customer/CustomerStore.h"
#include "app/customer/CustomerTabs.h"
#include "app/data/Dbms.h"
#include "app/dialer/frmDirl.h"
#include "app/controls/MouseState.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/frmFind.h"
#include "syscom/input/EnterCntral.h"
#include "syscom/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimeEdit>
#include <QTreeView>
#include <QVBoxLayout>

using kv::CategoryTreeModel;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

FrmCustom::FrmCustom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCustom"));
    setWindowTitle(QStringLiteral("客户管理"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    buildControls();

    kv::BusyGuard busy;
    trees->loadBoth();
    Frame2->restoreColumnWidths();
    Frame2->DTPicker1->setDate(QDate::currentDate());
    Frame2->DTPicker2->setTime(QTime::currentTime());
    fillCombos();

    m_edit->set(kv::EditState::Browse);
    m_edit->allow(false, false);  // no customer shown yet
}

FrmCustom::~FrmCustom() = default;

void FrmCustom::buildControls()
{
    Label14 = kv::makeLabel("Label14", QStringLiteral("关键词"), this);
    CTxt_CustomName = kv::makeLineEdit("CTxt_CustomName", this, Label14);
    CTxt_CustomName->setToolTip(
        QStringLiteral("模糊查找：可以输入【代码、名称、简码、地址、电话】中任何一项进行模糊查询,例如 "
                       "上海某某单位，可以输入sh，然后按下回车查找"));
    Command1 = kv::makeButton("Command1", QStringLiteral("查询"), this);
    trees = new CategoryTrees(this);
    TVw1 = trees->TVw1;
    tvwCLass = trees->tvwCLass;
    SSTab1 = new CustomerTabs(this);
    Frame2 = new BusinessRecordFrame(this);

    Cmd_add = kv::makeButton("Cmd_add", QStringLiteral("新增"), this);
    Cmd_edit = kv::makeButton("Cmd_edit", QStringLiteral("修改"), this);
    Cmd_saveuser = kv::makeButton("Cmd_saveuser", QStringLiteral("保存"), this);
    Cmd_delete = kv::makeButton("Cmd_delete", QStringLiteral("删除"), this);
    Cmd_close = kv::makeButton("Cmd_close", QStringLiteral("关闭"), this);
    ImgOneLabel1 = new ImgOneLabel(this);
    ImgOneLabel1->setObjectName(QStringLiteral("ImgOneLabel1"));
    ImgOneLabel1->setMyLabeLcaption(QStringLiteral("拨号"));
    ImgOneLabel1->setMyTipText(QStringLiteral("拨打客户电话"));
    ImgOneLabel1->setAccessibleName(QStringLiteral("拨号"));
    ImgOneLabel1->setFixedSize(72, 26);
    applyStandardPictures(ImgOneLabel1);

    auto *search = new QHBoxLayout;
    search->addWidget(Label14);
    search->addWidget(CTxt_CustomName, 1);
    search->addWidget(Command1);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(search);
    leftLayout->addWidget(TVw1, 1);

    auto *details = new QHBoxLayout;
    details->addWidget(SSTab1, 3);
    details->addWidget(trees->Frame3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImgOneLabel1);
    buttons->addStretch();
    for (QPushButton *b : {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete, Cmd_close})
        buttons->addWidget(b);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(details, 3);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(Frame2, 2);

    // The right side asks for much more than its share; without a floor of its own the tree
    // pane would get only its minimum and the keyword box would shrink to a few characters.
    left->setMinimumWidth(260);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setChildrenCollapsible(false);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(splitter);
    resize(1100, 720);

    // Tab goes through the form as it is laid out: the search, the customer tree, the customer's
    // boxes, their categories, the customer's commands, then the business records (made before
    // the commands, they would come first and put a dozen boxes between the customer and 保存).
    QWidget *const tabOrder[] = {TVw1,    SSTab1,   tvwCLass,     trees->Cmd_addCategory, ImgOneLabel1,
                                 Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete,             Cmd_close,
                                 Frame2};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);

    // Enter moves on in every one-line box, so a record can be typed in without the mouse; in the
    // search box it searches; on a focused button it presses it. In the multi-line boxes (评价,
    // 备注) it starts a new line.
    kv::EnterKeys::of(this)
        ->movesOn({SSTab1->Txt_Number1, SSTab1->Txt_Name1,  SSTab1->Txt_address, SSTab1->Txt_bz,     SSTab1->Txt_Fax,
                   SSTab1->Txt_lxr,     SSTab1->Txt_Yb,     SSTab1->txtDh1,      SSTab1->txtDH2,     SSTab1->txtDh3,
                   SSTab1->txtJc,       SSTab1->txtJm,      SSTab1->cmbKhly,     SSTab1->cmbZyd,     SSTab1->cmbMyd,
                   SSTab1->cmbYhd,      Frame2->BcmbJDR,    Frame2->BCmb_lx,     Frame2->BcmBTelMyd, Frame2->BcmbTelYhd,
                   Frame2->BcmBTelZyd,  Frame2->BtxtJe,     Frame2->BcmbYwlx,    Frame2->BcmbQtjg,   Frame2->DTPicker1,
                   Frame2->DTPicker2,   SSTab1->Txt_Email,  SSTab1->txtJtdh,     SSTab1->txtMsn,     SSTab1->txtQQ,
                   SSTab1->txtSj,       SSTab1->dtpCsrq})
        ->confirms(CTxt_CustomName, [this] { quickSearch(); })
        ->pressesFocusedButton();
    // The customer's boxes lock and unlock with the mode.
    m_edit = new kv::EditMode(SSTab1, {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete});
    connect(m_edit, &kv::EditMode::changed, this, &FrmCustom::modeChanged);
    // Screen readers tell the customer's commands from the business records' ones.
    m_edit->nameCommandsFor(QStringLiteral("客户"));
    Cmd_close->setAccessibleName(kv::CommandName(Cmd_close->text(), QStringLiteral("客户")));
    SSTab1->Txt_Name1->installEventFilter(this);

    installShortcuts();
    connect(trees, &CategoryTrees::nodeClicked, this, &FrmCustom::nodeClick);
    connect(trees, &CategoryTrees::categoryCommandDone, this, &FrmCustom::afterCategoryCommand);
    connect(Command1, &QPushButton::clicked, this, &FrmCustom::openFind);
    connect(ImgOneLabel1, &ImgOneLabel::Click, this, &FrmCustom::openDialer);
    connect(Cmd_add, &QPushButton::clicked, this, &FrmCustom::addOrCancel);
    connect(Cmd_edit, &QPushButton::clicked, this, &FrmCustom::editOrRevert);
    connect(Cmd_saveuser, &QPushButton::clicked, this, &FrmCustom::saveCustomer);
    connect(Cmd_delete, &QPushButton::clicked, this, &FrmCustom::deleteCustomer);
    connect(Cmd_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Frame2, &BusinessRecordFrame::closeRequested, this, &QDialog::reject);
}

void FrmCustom::fillCombos()
{
    // The lists in the order they are read (all on one connection), each beside its box.
    QString error;
    const bool filled = kv::FillLookupCombos({{Frame2->BcmBTelMyd, 2}, {SSTab1->cmbMyd, 2}, {Frame2->BcmbTelYhd, 1},
                                              {SSTab1->cmbYhd, 1}, {Frame2->BcmBTelZyd, 0}, {SSTab1->cmbZyd, 0},
                                              {SSTab1->cmbKhly, 5}, {Frame2->BCmb_lx, 3}, {Frame2->BcmbJDR, 4},
                                              {Frame2->BcmbYwlx, 6}, {Frame2->BcmbQtjg, 7}},
                                             error);
    for (QComboBox *box : {Frame2->BcmBTelMyd, SSTab1->cmbMyd, Frame2->BcmbTelYhd, SSTab1->cmbYhd, Frame2->BcmBTelZyd,
                           SSTab1->cmbZyd, SSTab1->cmbKhly, Frame2->BCmb_lx, Frame2->BcmbJDR, Frame2->BcmbYwlx,
                           Frame2->BcmbQtjg})
        box->setEditText(QString());
    if (!filled) {
        vl::MsgBox(QStringLiteral("读取参数失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
    }
}

void FrmCustom::ClearInputs()
{
    m_customer = 0;
    SSTab1->clearInputs();
    trees->untickAll();
    // The business records of a customer no longer shown go with it.
    Frame2->setCustomer(0);
    Frame2->showRecords({});
}

void FrmCustom::nodeClick(const QModelIndex &node)
{
    if (!node.isValid())
        return;
    loadCustomer(CategoryTreeModel::customerId(node));
}

bool FrmCustom::loadCustomer(qint64 id)
{
    // Everything is read before anything is shown, so a failure leaves the form as it was.
    kv::CustomerRecord customer;
    QList<qint64> categories;
    QList<kv::BusinessRecord> records;
    auto outcome = kv::Outcome::Gone;
    QString error;
    if (id != 0) {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::CustomerStore customers(cn);
        kv::BusinessRecordStore business(cn);
        outcome = customers.load(id, customer, categories);
        error = customers.errorText();
        if (outcome == kv::Outcome::Done && business.list(id, records) != kv::Outcome::Done) {
            outcome = kv::Outcome::Failed;
            error = business.errorText();
        }
    }
    if (outcome == kv::Outcome::Failed) {
        vl::MsgBox(QStringLiteral("读取客户信息失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告！"));
        return false;
    }

    ClearInputs();
    if (outcome == kv::Outcome::Done) {
        SSTab1->showCustomer(customer);
        trees->tickCategories(categories);
        m_customer = id;
        m_customerVersion = customer.rowVersion;
    }
    m_edit->allow(m_customer != 0, m_customer != 0);
    Frame2->ClearBusinessInputs();
    Frame2->setCustomer(m_customer);
    Frame2->showRecords(std::move(records));
    return true;
}

kv::EditState FrmCustom::mode() const { return m_edit->state(); }

void FrmCustom::modeChanged(kv::EditState state)
{
    // While a customer is added or edited no other one may be loaded into the boxes.
    const bool browsing = state == kv::EditState::Browse;
    TVw1->setEnabled(browsing);
    CTxt_CustomName->setEnabled(browsing);
    Command1->setEnabled(browsing);
}

void FrmCustom::afterCategoryCommand()
{
    // A customer only shown is read again, its ticks included, whatever the command rebuilt. One
    // being added or edited (or whose business record is) keeps what the user typed and ticked:
    // the check tree keeps its ticks over a rebuild.
    if (m_customer != 0 && m_edit->browsing() && Frame2->mode() == kv::EditState::Browse)
        loadCustomer(m_customer);
}

void FrmCustom::addOrCancel()
{
    if (kv::RefusedReadOnly())
        return;
    ClearInputs();
    if (m_edit->state() == kv::EditState::Adding) {
        m_edit->set(kv::EditState::Browse);
    } else {
        m_edit->set(kv::EditState::Adding);
        SSTab1->setCurrentIndex(0);
        SSTab1->Txt_Number1->setFocus();
    }
}

void FrmCustom::editOrRevert()
{
    if (kv::RefusedReadOnly())
        return;
    if (m_customer == 0) {
        vl::MsgBox(QStringLiteral("请指定客户！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return;
    }
    if (m_edit->state() == kv::EditState::Editing) {
        // The stored values come back; the edits are thrown away.
        m_edit->set(kv::EditState::Browse);
        loadCustomer(m_customer);
    } else {
        m_edit->set(kv::EditState::Editing);
    }
}

void FrmCustom::saveCustomer()
{
    if (kv::RefusedReadOnly())
        return;
    QLineEdit *number = SSTab1->Txt_Number1;
    if (number->text().trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("客户编号不能为空!"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
        if (number->isEnabled()) {
            SSTab1->setCurrentIndex(0);
            number->setFocus();
        }
        return;
    }
    const QList<qint64> categories = trees->tickedCategories();
    if (categories.isEmpty()) {
        vl::MsgBox(QStringLiteral("请选择客户类别"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
        return;
    }
    kv::CustomerRecord customer = SSTab1->typedCustomer();
    customer.rowVersion = m_customerVersion;
    const bool adding = m_edit->state() == kv::EditState::Adding;
    if (adding && customer.name1.trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("部门代码和姓名不能为空！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
        return;
    }

    kv::Outcome outcome;
    QString error;
    qint64 saved = m_customer;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::CustomerStore store(cn);
        outcome = adding ? store.add(customer, categories, saved) : store.update(m_customer, customer, categories);
        error = store.errorText();
    }
    switch (outcome) {
    case kv::Outcome::Duplicate:
        vl::MsgBox(QStringLiteral("部门代码[") + number->text() + QStringLiteral("]已存在！"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告！"));
        SSTab1->setCurrentIndex(0);
        number->setFocus();
        return;
    case kv::Outcome::Changed:
        // The typed values and ticks stay; nothing was written.
        vl::MsgBox(QStringLiteral("该客户已被其他用户修改，请重新读取后再保存。"), vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
        return;
    case kv::Outcome::Gone:
        error = QStringLiteral("该客户已不存在（可能已被其他用户删除）！");
        [[fallthrough]];
    case kv::Outcome::Failed:
        vl::MsgBox(QStringLiteral("保存失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告！"));
        return;
    case kv::Outcome::Done:
        break;
    }

    // The saved customer is the current one, shown under each of its categories; the boxes keep
    // what was typed.
    trees->Init_customTree();
    trees->selectCustomerNodes(saved, false);
    m_customerVersion = adding ? 0 : customer.rowVersion;
    if (adding) {
        m_customer = saved;
        Frame2->setCustomer(saved);
        Frame2->showRecords({});
    }
    m_edit->set(kv::EditState::Browse);
}

void FrmCustom::deleteCustomer()
{
    if (kv::RefusedReadOnly())
        return;
    if (m_customer == 0) {
        vl::MsgBox(QStringLiteral("请指定客户！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return;
    }
    if (vl::MsgBox(QStringLiteral("您确定删除") + QStringLiteral("客户") + QStringLiteral("[") + SSTab1->Txt_Name1->text()
                       + QStringLiteral("]吗?"),
                   vl::MsgButtons::YesNo, vl::MsgIcon::Question, vl::kNoTitle)
        != vl::MsgAnswer::Yes)
        return;
    bool done = false;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::CustomerStore store(cn);
        done = store.remove(m_customer) == kv::Outcome::Done;
        error = store.errorText();
    }
    if (!done) {
        vl::MsgBox(QStringLiteral("存在关联信息,不可以删除!") + kCrLf + QStringLiteral("详细错误如下: ") + kCrLf + error,
                   vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告！"));
        return;
    }
    trees->Init_customTree();
    ClearInputs();
    Frame2->ClearBusinessInputs();
}

void FrmCustom::nameLeft()
{
    if (!m_pinyin)
        m_pinyin = std::make_unique<EnterCntral>();
    SSTab1->txtJm->setText(m_pinyin->Get_txt_jm(SSTab1->Txt_Name1->text().trimmed()));
}

void FrmCustom::FindNode(qint64 customerId)
{
    kv::BusyGuard busy;
    const QModelIndexList nodes = trees->selectCustomerNodes(customerId);
    if (!nodes.isEmpty())
        nodeClick(nodes.first());
}

bool FrmCustom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SSTab1->Txt_Name1 && event->type() == QEvent::FocusOut)
        nameLeft();
    return QDialog::eventFilter(watched, event);
}

void FrmCustom::quickSearch()
{
    const QString keyword = CTxt_CustomName->text().trimmed();
    QList<qint64> ids;
    QString error;
    {
        kv::BusyGuard busy;
        auto cn = kv::OpenClientConnection();
        kv::CustomerFinder finder(cn);
        if (finder.findIds(keyword, 2, ids) != kv::Outcome::Done)
            error = finder.errorText();
    }
    if (!error.isEmpty()) {
        vl::MsgBox(QStringLiteral("查询失败！错误信息:") + kCrLf + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   QStringLiteral("警告"));
    } else if (ids.isEmpty()) {
        vl::MsgBox(QStringLiteral("没有查到与您输入的关键词相匹配的客户信息！"), vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告"));
    } else if (ids.size() == 1) {
        FindNode(ids.first());
    } else {
        openFind();
    }
    CTxt_CustomName->setFocus();
}

void FrmCustom::openFind()
{
    frmFind dialog(this);
    dialog.Keyword = CTxt_CustomName->text().trimmed();
    dialog.exec();
    if (dialog.IsChosen)
        FindNode(dialog.ChosenId);
}

void FrmCustom::openDialer()
{
    if (m_customer == 0) {
        vl::MsgBox(QStringLiteral("请指定客户！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return;
    }
    const QString phoneList = QStringLiteral("电话1:") + SSTab1->txtDh1->text() + QStringLiteral(",电话2:")
                              + SSTab1->txtDH2->text() + QStringLiteral(",电话3:") + SSTab1->txtDh3->text()
                              + QStringLiteral(",") + QStringLiteral("手机:") + SSTab1->txtSj->text()
                              + QStringLiteral(",家庭电话:") + SSTab1->txtJtdh->text();
    frmDirl dialer(phoneList, this);
    dialer.exec();
}

void FrmCustom::installShortcuts()
{
    // The keys of desktop habit for the commands of the row the keyboard is in: the business
    // records when the focus is in their frame, else the customer.
    const auto command = [this](QPushButton *customer, QPushButton *record) {
        return [this, customer, record] {
            QWidget *focus = QApplication::focusWidget();
            QPushButton *target = focus && Frame2->isAncestorOf(focus) ? record : customer;
            if (target->isEnabled())
                target->click();
        };
    };
    const struct {
        QKeySequence key;
        std::function<void()> run;
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), command(Cmd_add, Frame2->Cmd_add2)},
        {QKeySequence(Qt::CTRL | Qt::Key_E), command(Cmd_edit, Frame2->Cmd_edit2)},
        {QKeySequence(Qt::CTRL | Qt::Key_S), command(Cmd_saveuser, Frame2->Cmd_save2)},
        // A text box keeps Delete for its text; elsewhere it deletes, after the usual question.
        {QKeySequence(Qt::Key_Delete), command(Cmd_delete, Frame2->Cmd_delete2)},
        {QKeySequence(Qt::CTRL | Qt::Key_F),
         [this] {
             if (CTxt_CustomName->isEnabled()) {
                 CTxt_CustomName->setFocus(Qt::ShortcutFocusReason);
                 CTxt_CustomName->selectAll();
             }
         }},
        {QKeySequence(Qt::Key_F5), [this] { refresh(); }},
        // The two trees: the customers (Ctrl+T) and the categories a customer is ticked into
        // (Ctrl+L, on its first category, where Space ticks), without a walk through the boxes.
        {QKeySequence(Qt::CTRL | Qt::Key_T), [this] { focusTree(TVw1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_L), [this] { focusTree(tvwCLass); }},
    };
    for (const auto &s : shortcuts)
        connect(new QShortcut(s.key, this), &QShortcut::activated, this, s.run);
    for (QPushButton *b : {Cmd_add, Cmd_edit, Cmd_saveuser, Frame2->Cmd_add2, Frame2->Cmd_edit2, Frame2->Cmd_save2}) {
        const char key = b == Cmd_add || b == Frame2->Cmd_add2 ? 'N' : b == Cmd_edit || b == Frame2->Cmd_edit2 ? 'E' : 'S';
        b->setToolTip(QStringLiteral("Ctrl+") + QLatin1Char(key));
    }
}

void FrmCustom::focusTree(QTreeView *tree)
{
    if (!tree->isEnabled())
        return;
    tree->setFocus(Qt::ShortcutFocusReason);
    // In the check tree the root "客户类别" cannot be ticked: the keyboard starts on the first
    // category.
    if (tree != tvwCLass || (tree->currentIndex().isValid() && tree->currentIndex().parent().isValid()))
        return;
    const QModelIndex first = tree->model()->index(0, 0, tree->model()->index(0, 0));
    if (first.isValid())
        tree->setCurrentIndex(first);
}

void FrmCustom::refresh()
{
    // The trees and the customer shown, read again; not while something is being typed in.
    if (!m_edit->browsing() || Frame2->mode() != kv::EditState::Browse)
        return;
    if (trees->loadBoth() && m_customer != 0)
        loadCustomer(m_customer);
}

void FrmCustom::reject()
{
    if (leavingAllowed())
        QDialog::reject();
}

bool FrmCustom::leavingAllowed()
{
    // Both a customer and a business record may be open: the record is saved first, then the
    // customer (when the record's save went through).
    return kv::LeavingAllowed([this] { return !m_edit->browsing() || Frame2->mode() != kv::EditState::Browse; },
                              [this] {
                                  if (Frame2->mode() != kv::EditState::Browse)
                                      Frame2->Cmd_save2->click();
                                  if (!m_edit->browsing() && Frame2->mode() == kv::EditState::Browse)
                                      Cmd_saveuser->click();
                              });
}

void FrmCustom::done(int result)
{
    Frame2->saveColumnWidths();
    QDialog::done(result);
}
