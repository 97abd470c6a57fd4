/*
 * Builds and runs the category dialog. The constructor lays out one of two forms according to Use,
 * showEvent copies the caller's public fields into the boxes, and the command button goes through
 * save to addCategory or renameCategory. Each of these writes through a CategoryStore on its own
 * client connection. It then tells the shared CategoryTrees what changed, or that the category it
 * relied on no longer exists. Adding keeps the dialog open for further names; a successful rename
 * closes it.
 */
#include "app/customer/frmLbDialogs.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/controls/TextLimit.h"
#include "app/customer/CategoryStore.h"
#include "app/customer/CategoryTrees.h"
#include "app/data/Dbms.h"
#include "app/data/TableColumns.h"
#include "syscom/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Reports a store failure, with the store's error text after a line break.
void showSaveError(const QString &error)
{
    vl::MsgBox(QStringLiteral("保存失败！错误信息:\r\n") + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
               QStringLiteral("警告！"));
}

void showOk() { vl::MsgBox(QStringLiteral("ok!"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle); }

}  // namespace

frmLbAddorEdit::frmLbAddorEdit(Use use, CategoryTrees *trees, QWidget *parent)
    : QDialog(parent), m_use(use), m_trees(trees)
{
    // The Use sets the object name, title, command text and layout. Only Rename creates lblOld, so
    // it stays null when adding.
    const bool adding = use == Use::Add;
    setObjectName(adding ? QStringLiteral("frmLbAddorEdit") : QStringLiteral("frmLbEdit"));
    setWindowTitle(adding ? QStringLiteral("客户类别--增加") : QStringLiteral("客户类别--编辑"));
    QLabel *Label1 = kv::makeLabel("Label1", QStringLiteral("上级类别"), this);
    lblParentLb = kv::makeLabel("lblParentLb", QString(), this);
    CMDadd = kv::makeButton("CMDadd", adding ? QStringLiteral("增加") : QStringLiteral("保存"), this);
    cmdCancel = kv::makeButton("cmdCancel", QStringLiteral("取消"), this);

    auto *outer = new QVBoxLayout(this);
    if (adding) {
        QLabel *Label3 = kv::makeLabel("Label3", QStringLiteral("新增类别"), this);
        txtLb = kv::makeLineEdit("txtLb", this, Label3);
        auto *grid = new QGridLayout;
        grid->addWidget(Label1, 0, 0);
        grid->addWidget(lblParentLb, 0, 1);
        grid->addWidget(Label3, 1, 0);
        grid->addWidget(txtLb, 1, 1);
        outer->addLayout(grid);
    } else {
        // The old name beside the new one, in a frame of their own.
        auto *Frame1 = new QGroupBox(QStringLiteral("子类别"), this);
        Frame1->setObjectName(QStringLiteral("Frame1"));
        QLabel *Label2 = kv::makeLabel("Label2", QStringLiteral("原始名称"), Frame1);
        lblOld = kv::makeLabel("lblOld", QString(), Frame1);
        QLabel *Label3 = kv::makeLabel("Label3", QStringLiteral("修改为"), Frame1);
        txtLb = kv::makeLineEdit("txtLb", Frame1, Label3);
        auto *frameGrid = new QGridLayout(Frame1);
        frameGrid->addWidget(Label2, 0, 0);
        frameGrid->addWidget(lblOld, 0, 1);
        frameGrid->addWidget(Label3, 1, 0);
        frameGrid->addWidget(txtLb, 1, 1);
        auto *top = new QHBoxLayout;
        top->addWidget(Label1);
        top->addWidget(lblParentLb, 1);
        outer->addLayout(top);
        outer->addWidget(Frame1);
    }
    // Both layouts cap the name at the category table's text limit for the mc column.
    kv::LimitText(txtLb, kv::kCategoryTable.textLimit(kv::CategoryColumn::mc));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CMDadd);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    // Enter in the name box goes on to the command; on a button it presses it.
    kv::EnterKeys::of(this)
        ->confirms(txtLb, [this] { CMDadd->setFocus(Qt::TabFocusReason); })
        ->pressesFocusedButton();
    connect(CMDadd, &QPushButton::clicked, this, &frmLbAddorEdit::save);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLbAddorEdit::showEvent(QShowEvent *event)
{
    // Only a show the program requested refills the boxes, so the fields the caller set are read
    // each time the dialog is opened. A show from the window system leaves what the user typed.
    if (!event->spontaneous()) {
        lblParentLb->setText(ParentName);
        if (m_use == Use::Rename) {
            lblOld->setText(OldName);
            // Renaming starts with the current name in the box, ready to be edited.
            txtLb->setText(OldName);
        }
    }
    QDialog::showEvent(event);
}

void frmLbAddorEdit::save()
{
    if (m_use == Use::Add)
        addCategory();
    else
        renameCategory();
}

void frmLbAddorEdit::addCategory()
{
    // The new name is trimmed; renameCategory passes the box's text untrimmed.
    const QString name = txtLb->text().trimmed();
    qint64 newId = 0;
    kv::Outcome outcome;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::CategoryStore store(cn);
        outcome = store.add(ParentId, name, newId);
        error = store.errorText();
    }
    if (outcome == kv::Outcome::Failed) {
        showSaveError(error);
        return;
    }
    if (outcome == kv::Outcome::Dangling) {  // the parent category was deleted meanwhile
        // The trees report the stale category and the dialog closes rather than offering a retry.
        m_trees->reportStaleCategory();
        reject();
        return;
    }
    // On success the trees get the new id under ParentId. The box is then emptied and refocused so
    // that another category can be added under the same parent without reopening.
    m_trees->categoryAdded(ParentId, newId, name);
    txtLb->clear();
    showOk();
    txtLb->setFocus();
}

void frmLbAddorEdit::renameCategory()
{
    const QString name = txtLb->text();
    kv::Outcome outcome;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::CategoryStore store(cn);
        outcome = store.rename(CategoryId, name);
        error = store.errorText();
    }
    if (outcome == kv::Outcome::Failed) {
        showSaveError(error);
        return;
    }
    // Gone means the category being renamed no longer exists. As with a dangling parent when
    // adding, the trees report it and the dialog closes.
    if (outcome == kv::Outcome::Gone) {
        m_trees->reportStaleCategory();
        reject();
        return;
    }
    m_trees->categoryRenamed(name);
    txtLb->clear();
    showOk();
    // Unlike adding, a successful rename accepts, so the caller's modal run ends with Accepted.
    accept();
}
