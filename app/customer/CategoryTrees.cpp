/*
 * Sets up the customer form's two category trees and their context menu, and carries out the
 * category commands. Each tree is a view over its own CategoryTreeModel. reload fills them from a
 * CategoryStore on a connection opened for the read, and keeps the ticks and the main tree's
 * selected category. Every command acts on the node selected in the main tree TVw1, so the check
 * tree's menu first copies its node's key into that selection. m_selecting is set around the
 * selections the program makes itself, so those do not emit nodeClicked.
 */
#include "app/customer/CategoryTrees.h"

#include "app/customer/CategoryStore.h"
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/frmLbDialogs.h"
#include "app/data/Dbms.h"
#include "app/controls/MouseState.h"
#include "syscom/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using kv::CategoryTreeModel;

namespace {

const QString kWarning = QStringLiteral("警告！");

// Trees allow a single selection and no in-place editing, so names change only through code.
QTreeView *newTree(const char *name, QWidget *parent)
{
    auto *tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// Scrolls `node` into view together with the categories above it (the root aside), so the user
// sees where it is filed. When the whole path does not fit, the nearest parents that fit with the
// node are shown.
void showWithPath(QTreeView *view, const QModelIndex &node)
{
    QModelIndexList path;  // the node's category parents, the top-level one first
    // The loop stops at the root, the node without a valid parent, so the root is never in the
    // path. For a node under C3, under C2, under C1, the path is C1, C2, C3.
    for (QModelIndex p = node.parent(); p.isValid() && p.parent().isValid(); p = p.parent())
        path.prepend(p);
    // The node is scrolled in first, so the parents' visual rectangles are measured against a
    // viewport that already shows it.
    view->scrollTo(node);
    const QRect area = view->viewport()->rect();
    // Each parent in turn, highest first, is put at the top of the view until the node still fits
    // below it.
    for (const QModelIndex &top : path) {
        if (area.contains(view->visualRect(top)))
            return;  // the parents from here down are above the node, in view
        view->scrollTo(top, QAbstractItemView::PositionAtTop);
        if (area.contains(view->visualRect(node)))
            return;
    }
    // No parent can share the view with the node, so the node alone is brought back into view.
    view->scrollTo(node);
}

}  // namespace

CategoryTrees::CategoryTrees(QWidget *form) : QObject(form), m_form(form)
{
    // Both models are children of this object and live as long as it does.
    m_customers = new CategoryTreeModel(CategoryTreeModel::Kind::CustomerTree, this);
    m_checks = new CategoryTreeModel(CategoryTreeModel::Kind::CheckTree, this);

    TVw1 = newTree("TVw1", form);
    TVw1->setModel(m_customers);
    TVw1->setToolTip(QStringLiteral("点击右键增加、删除或编辑子类别"));
    TVw1->setAccessibleName(QStringLiteral("客户类别和客户"));
    TVw1->setContextMenuPolicy(Qt::CustomContextMenu);

    Frame3 = new QGroupBox(QStringLiteral("客户类别"), form);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    tvwCLass = newTree("tvwCLass", Frame3);
    tvwCLass->setModel(m_checks);
    tvwCLass->setAccessibleName(QStringLiteral("客户所属类别"));
    tvwCLass->setContextMenuPolicy(Qt::CustomContextMenu);
    lblNoCategory = new QLabel(QStringLiteral("还没有客户类别。客户要归入类别才能保存，请先增加类别"
                                              "（也可以在左边的类别树上单击右键增加）。"),
                               Frame3);
    lblNoCategory->setObjectName(QStringLiteral("lblNoCategory"));
    lblNoCategory->setWordWrap(true);
    Cmd_addCategory = new QPushButton(QStringLiteral("增加类别"), Frame3);
    Cmd_addCategory->setObjectName(QStringLiteral("Cmd_addCategory"));
    // These stay hidden until showFirstCategoryHint finds the check tree empty.
    lblNoCategory->hide();
    Cmd_addCategory->hide();
    auto *frameLayout = new QVBoxLayout(Frame3);
    frameLayout->addWidget(tvwCLass);
    frameLayout->addWidget(lblNoCategory);
    frameLayout->addWidget(Cmd_addCategory);

    menuLB = new QMenu(QStringLiteral("类别"), form);
    menuLB->setObjectName(QStringLiteral("menuLB"));
    addLb = menuLB->addAction(QStringLiteral("增加类别"));
    addLb->setObjectName(QStringLiteral("addLb"));
    editLb = menuLB->addAction(QStringLiteral("编辑类别"));
    editLb->setObjectName(QStringLiteral("editLb"));
    DeleteLb = menuLB->addAction(QStringLiteral("删除类别"));
    DeleteLb->setObjectName(QStringLiteral("DeleteLb"));

    connect(TVw1, &QTreeView::customContextMenuRequested, this, &CategoryTrees::showMenu);
    connect(tvwCLass, &QTreeView::customContextMenuRequested, this, &CategoryTrees::showCheckTreeMenu);
    connect(addLb, &QAction::triggered, this, &CategoryTrees::addCategory);
    connect(Cmd_addCategory, &QPushButton::clicked, this, [this] {
        // A top-level category: nothing chosen in the main tree.
        m_selecting = true;
        // The flag stops the cleared selection from loading anything; addCategory then finds no
        // node and uses parent 0.
        TVw1->selectionModel()->clear();
        m_selecting = false;
        addCategory();
    });
    connect(editLb, &QAction::triggered, this, &CategoryTrees::editCategory);
    connect(DeleteLb, &QAction::triggered, this, &CategoryTrees::deleteCategory);
    connect(TVw1, &QTreeView::clicked, this, &CategoryTrees::nodeClicked);
    // Moving through the tree with the keyboard loads the node as a click does; a mouse press
    // loads on its click, and the program's own selections load nothing.
    connect(TVw1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_selecting && current.isValid() && QApplication::mouseButtons() == Qt::NoButton)
            Q_EMIT nodeClicked(current);
    });
}

bool CategoryTrees::reload(bool customerTree, bool checkTree)
{
    kv::BusyGuard busy;
    QList<kv::CategoryRow> categories;
    kv::MembershipList memberships;
    QString error;
    {
        // The connection and store exist only inside this block, so they are released before any
        // message box or rebuild.
        auto cn = kv::OpenClientConnection();
        kv::CategoryStore store(cn);
        // Memberships are read only when the main tree is rebuilt; the check tree needs the
        // categories alone.
        if (store.categories(categories) != kv::Outcome::Done
            || (customerTree && store.memberships(memberships) != kv::Outcome::Done))
            error = store.errorText();
    }
    // On failure neither tree is touched, so the old trees stay on screen.
    if (!error.isEmpty()) {
        vl::MsgBox(QStringLiteral("读取客户类别失败！错误信息:\r\n") + error, vl::MsgButtons::Ok, vl::MsgIcon::Information,
                   kWarning);
        return false;
    }
    if (checkTree) {
        // The ticks are the customer's memberships being shown or edited: a rebuild keeps them.
        const QList<qint64> ticked = m_checks->checkedCategories();
        m_checks->rebuild(categories);
        expandCategories(tvwCLass, m_checks);
        // Ticks on categories that no longer exist are dropped, because categoryNode finds nothing
        // for them.
        for (qint64 id : ticked)
            m_checks->setChecked(id, true);
        showFirstCategoryHint();
    }
    if (customerTree) {
        // Rebuilding resets the model and restoring the selection moves the current node; the flag
        // keeps both from loading a node.
        m_selecting = true;
        // The key is read before the rebuild invalidates every index.
        const QString selectedKey = CategoryTreeModel::key(selectedNode());
        m_customers->rebuild(categories, std::move(memberships));
        expandCategories(TVw1, m_customers);
        keepCurrentNode(selectedKey);
        m_selecting = false;
    }
    return true;
}

void CategoryTrees::showFirstCategoryHint()
{
    // The root has no rows only when there are no categories at all.
    const bool none = m_checks->rowCount(m_checks->rootNode()) == 0;
    lblNoCategory->setVisible(none);
    Cmd_addCategory->setVisible(none);
}

void CategoryTrees::expandCategories(QTreeView *view, CategoryTreeModel *model)
{
    // Expanding before the view lays the tree out costs one layout for the whole tree.
    view->expand(model->rootNode());
    for (const QModelIndex &node : model->categoryNodes())
        view->expand(node);
}

void CategoryTrees::keepCurrentNode(const QString &selectedKey)
{
    // A category selected before the rebuild stays selected. Otherwise the root becomes the
    // current node without being selected: a tree without a current node makes the first one
    // current when it next gets the focus, and that would load it (emptying the form).
    const QModelIndex again = m_customers->nodeOfKey(selectedKey);
    // Only a category key is restored. An "m" key is a running number and after a rebuild may
    // point at another customer.
    if (again.isValid() && selectedKey.startsWith(QLatin1Char('k')))
        TVw1->setCurrentIndex(again);
    else
        TVw1->selectionModel()->setCurrentIndex(m_customers->rootNode(), QItemSelectionModel::NoUpdate);
}

// loadBoth rebuilds both trees, Init_tree rebuilds only the check tree, and Init_customTree
// rebuilds only the main tree.
bool CategoryTrees::loadBoth() { return reload(true, true); }
bool CategoryTrees::Init_tree() { return reload(false, true); }
bool CategoryTrees::Init_customTree() { return reload(true, false); }

QModelIndex CategoryTrees::selectedNode() const
{
    const QModelIndexList selected = TVw1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

void CategoryTrees::tickCategories(const QList<qint64> &categoryIds)
{
    // Ticks are added to any already present; nothing is cleared here.
    for (qint64 id : categoryIds)
        m_checks->setChecked(id, true);
    // With a long tree the ticks are rarely in view: open the tree down to each of them and
    // show the first.
    QModelIndex first;
    // checkedCategories is in tree order, so first ends up as the topmost ticked category. The
    // parent loop below also expands the root.
    for (qint64 id : m_checks->checkedCategories()) {
        const QModelIndex node = m_checks->categoryNode(id);
        for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
            tvwCLass->expand(p);
        if (!first.isValid())
            first = node;
    }
    if (first.isValid())
        showWithPath(tvwCLass, first);
}

void CategoryTrees::untickAll() { m_checks->uncheckAll(); }

QList<qint64> CategoryTrees::tickedCategories() const { return m_checks->checkedCategories(); }

QModelIndexList CategoryTrees::selectCustomerNodes(qint64 customerId, bool mark)
{
    const QModelIndexList nodes = m_customers->customerNodes(customerId);
    // An empty list clears earlier marks without marking anything.
    m_customers->setMarked(mark ? nodes : QModelIndexList());
    m_selecting = true;
    // Each node becomes current in turn. With single selection only the last one stays selected,
    // and the flag keeps these moves from loading it.
    for (const QModelIndex &node : nodes) {
        TVw1->expand(node.parent());
        TVw1->setCurrentIndex(node);
    }
    m_selecting = false;
    if (!nodes.isEmpty())
        showWithPath(TVw1, nodes.last());
    return nodes;
}

void CategoryTrees::showMenu(const QPoint &position)
{
    const QModelIndex node = TVw1->indexAt(position);
    // The right-clicked node becomes the selection, because the menu commands read it. A click on
    // empty space clears the selection, so Add then makes a top-level category.
    m_selecting = true;
    if (node.isValid())
        TVw1->setCurrentIndex(node);
    else
        TVw1->selectionModel()->clear();
    m_selecting = false;
    const QModelIndex selected = selectedNode();
    if (selected.isValid() && CategoryTreeModel::customerId(selected) != 0)
        return;  // a customer node has no menu
    menuLB->popup(TVw1->viewport()->mapToGlobal(position));
}

void CategoryTrees::showCheckTreeMenu(const QPoint &position)
{
    // The commands act on the node selected in TVw1: the category of the same key there (the
    // main tree may be locked while a customer is edited, but its selection can still be set).
    const QModelIndex node = tvwCLass->indexAt(position);
    m_selecting = true;
    // Category keys are the same in both models, so the same category is selected in TVw1.
    if (node.isValid())
        TVw1->setCurrentIndex(m_customers->nodeOfKey(CategoryTreeModel::key(node)));
    else
        TVw1->selectionModel()->clear();
    m_selecting = false;
    menuLB->popup(tvwCLass->viewport()->mapToGlobal(position));
}

void CategoryTrees::addCategory()
{
    // The selected node is the parent; no node or the root gives a top-level category with
    // parentId 0.
    const QModelIndex node = selectedNode();
    qint64 parentId = 0;
    QString parentName;
    if (node.isValid()) {
        if (CategoryTreeModel::customerId(node) != 0) {
            vl::MsgBox(QStringLiteral("请选择上级类别"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
            return;
        }
        if (CategoryTreeModel::key(node) != QLatin1String("k0")) {
            // In the main tree a category's image index equals its level, so 3 or more means a
            // level 3 category, which may not get a sub-category.
            if (node.data(CategoryTreeModel::ImageRole).toInt() >= 3) {
                vl::MsgBox(QStringLiteral("客户类别不能超出3级！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, kWarning);
                return;
            }
            parentName = node.data().toString();
            parentId = m_customers->number(node);
        }
    }
    frmLbAddorEdit dialog(frmLbAddorEdit::Use::Add, this, m_form);
    dialog.ParentId = parentId;
    dialog.ParentName = parentName;
    dialog.exec();
    // Whatever the dialog did, the check tree is read again from the database.
    Init_tree();
    Q_EMIT categoryCommandDone();
}

void CategoryTrees::categoryAdded(qint64 parentId, qint64 id, const QString &name)
{
    // A parent not found in the main tree falls back to the root, so the new node is always
    // placed.
    const QModelIndex parent = parentId == 0 ? m_customers->rootNode() : m_customers->categoryNode(parentId);
    const QModelIndex node = m_customers->appendCategory(parent.isValid() ? parent : m_customers->rootNode(), id, name);
    // The parent is expanded so the new node shows; the check tree has no in-place append, so it
    // is reloaded instead.
    TVw1->expand(node.parent());
    Init_tree();
}

void CategoryTrees::editCategory()
{
    const QModelIndex node = selectedNode();
    if (!node.isValid() || CategoryTreeModel::key(node) == QLatin1String("k0"))
        return;
    if (CategoryTreeModel::customerId(node) != 0) {
        vl::MsgBox(QStringLiteral("请选择类别"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
        return;
    }
    frmLbAddorEdit dialog(frmLbAddorEdit::Use::Rename, this, m_form);
    // For a top-level category the parent is the root, so the root's text is passed.
    dialog.ParentName = node.parent().isValid() ? node.parent().data().toString() : QString();
    dialog.CategoryId = m_customers->number(node);
    dialog.OldName = node.data().toString();
    dialog.exec();
    Init_tree();
    Q_EMIT categoryCommandDone();
}

// This renames whichever node is selected in TVw1, in place and without a reload.
void CategoryTrees::categoryRenamed(const QString &name) { m_customers->setNodeText(selectedNode(), name); }

void CategoryTrees::reportStaleCategory()
{
    vl::MsgBox(QStringLiteral("该类别已不存在（可能已被其他用户删除），类别树将重新载入！"), vl::MsgButtons::Ok,
               vl::MsgIcon::Information, kWarning);
    // Both trees are read again, so the deleted category disappears from each.
    loadBoth();
}

void CategoryTrees::deleteCategory()
{
    const QModelIndex node = selectedNode();
    if (!node.isValid() || CategoryTreeModel::key(node) == QLatin1String("k0"))
        return;
    if (CategoryTreeModel::customerId(node) != 0) {
        vl::MsgBox(QStringLiteral("您选择的不是类别"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
        return;
    }
    const QString inUse = QStringLiteral("该类别下存在子类别或客户信息！不可以直接删除此类别！");
    // This local check runs before asking for confirmation. The store checks again when deleting,
    // and the InUse case below reports that.
    if (m_customers->hasChildren(node)) {
        vl::MsgBox(inUse, vl::MsgButtons::Ok, vl::MsgIcon::Information, kWarning);
        return;
    }
    if (vl::MsgBox(QStringLiteral("您确定要删除类别[") + node.data().toString() + QStringLiteral("]"), vl::MsgButtons::YesNo,
                   vl::MsgIcon::Question, kWarning)
        != vl::MsgAnswer::Yes)
        return;

    kv::Outcome outcome;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::CategoryStore store(cn);
        // The number is taken from the node here; no tree is rebuilt before this line.
        outcome = store.remove(m_customers->number(node));
        error = store.errorText();
    }
    switch (outcome) {
    case kv::Outcome::Done:
        // After a deletion the main tree is rebuilt first, then the check tree.
        Init_customTree();
        Init_tree();
        break;
    case kv::Outcome::Gone:
        reportStaleCategory();
        break;
    case kv::Outcome::InUse:
        // Another program instance filed something under it since the tree was built.
        vl::MsgBox(inUse, vl::MsgButtons::Ok, vl::MsgIcon::Information, kWarning);
        loadBoth();
        break;
    case kv::Outcome::Failed:
        vl::MsgBox(QStringLiteral("删除失败！错误信息:\r\n") + error, vl::MsgButtons::Ok, vl::MsgIcon::Information, kWarning);
        break;
    }
    // This is emitted after every outcome, failures included, but not on the early returns above.
    Q_EMIT categoryCommandDone();
}
