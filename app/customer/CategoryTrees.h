#pragma once
// The two category trees of the customer form and the category commands: the main tree TVw1
// (categories with their customers, right-click menu menuLB "增加类别"/"编辑类别"/"删除类别")
// and the check tree tvwCLass in the frame Frame3 "客户类别", where a customer's categories are
// ticked. Both are built from the database in one batch each.
#include <QModelIndex>
#include <QObject>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QMenu;
class QTreeView;
class QWidget;

namespace kv {
class CategoryTreeModel;
}

class CategoryTrees : public QObject
{
    Q_OBJECT
public:
    // The views are made as children of `form`; the caller lays them out.
    explicit CategoryTrees(QWidget *form);

    // Both trees from one reading of the categories (the form's load). A failure is reported
    // and leaves the trees as they were; false then.
    bool loadBoth();
    bool Init_tree();        // the check tree
    bool Init_customTree();  // the main tree

    // The node selected in TVw1, or an invalid index.
    QModelIndex selectedNode() const;

    // The check tree's ticks (red while ticked). Ticking opens the tree down to every ticked
    // category and scrolls the first one into view with its parents.
    void tickCategories(const QList<qint64> &categoryIds);
    void untickAll();
    QList<qint64> tickedCategories() const;

    // Every node of customer `customerId` in TVw1, expanded into view, painted red (when
    // `mark`) and selected in turn (the last stays selected and is scrolled into view with the
    // categories above it). Returns them in tree order.
    QModelIndexList selectCustomerNodes(qint64 customerId, bool mark = true);

    // Called by the category dialogs after a change they stored.
    void categoryAdded(qint64 parentId, qint64 id, const QString &name);
    void categoryRenamed(const QString &name);
    // The category a command acted on was gone: tells the user and rebuilds both trees.
    void reportStaleCategory();

    kv::CategoryTreeModel *customerModel() const { return m_customers; }
    kv::CategoryTreeModel *checkModel() const { return m_checks; }

    QTreeView *TVw1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QTreeView *tvwCLass = nullptr;
    QMenu *menuLB = nullptr;
    QAction *addLb = nullptr;
    QAction *editLb = nullptr;
    QAction *DeleteLb = nullptr;
    // Shown in Frame3 while there is no category at all (a new account set): a customer can be
    // saved only into a category, and this says how to make one.
    QLabel *lblNoCategory = nullptr;
    QPushButton *Cmd_addCategory = nullptr;

Q_SIGNALS:
    // A node of TVw1 was clicked (or reached with the keyboard).
    void nodeClicked(const QModelIndex &node);
    // A category command ended (whether or not it changed anything): the check tree may have
    // been rebuilt; the ticks it had are kept.
    void categoryCommandDone();

private:
    bool reload(bool customerTree, bool checkTree);
    // After TVw1 was rebuilt: the category selected before (by key) is selected again.
    void keepCurrentNode(const QString &selectedKey);
    void showMenu(const QPoint &position);
    // The check tree's menu: the same commands, on the category under the mouse.
    void showCheckTreeMenu(const QPoint &position);
    void addCategory();
    void editCategory();
    void deleteCategory();
    void expandCategories(QTreeView *view, kv::CategoryTreeModel *model);
    void showFirstCategoryHint();

    QWidget *m_form;
    kv::CategoryTreeModel *m_customers = nullptr;
    kv::CategoryTreeModel *m_checks = nullptr;
    bool m_selecting = false;  // nodes selected by the program, not by the user
};
