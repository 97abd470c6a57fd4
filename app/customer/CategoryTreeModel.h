#pragma once
// The category tree of the customer form, in two forms: the main tree (categories with their
// customers as leaves) and the check tree (categories only, each with a check box). Every node
// has a key: "k0" for the root "客户类别", "k" + number for a category, "m" + running number for
// a customer node; a customer node carries the customer's number, other nodes 0.
// The whole tree is built in one batch from the category rows and the memberships; a customer
// node holds no text of its own, only its place in the memberships, whose name it shows.
#include "app/customer/CustomerRecords.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <vector>

namespace kv {

class CategoryTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class Kind { CustomerTree, CheckTree };
    enum Role {
        KeyRole = Qt::UserRole + 1,  // "k0", "k12", "m3"
        CustomerRole,                // the customer number of a customer node (qint64), else 0
        ImageRole,                   // the node's image index (1 to 5)
    };

    static constexpr int kMaxLevel = 3;
    static constexpr int kCustomerLevel = 4;

    explicit CategoryTreeModel(Kind kind, QObject *parent = nullptr);

    // Replaces the whole tree: the root, the categories down to level 3 (a category whose parent
    // is missing is left out, as are levels below 3) and, in the main tree, one customer node
    // per membership (`memberships` in tree order: by category, then customer). Within a category
    // its customers come first, then its sub-categories.
    void rebuild(const QList<CategoryRow> &categories, MembershipList memberships = {});

    QModelIndex rootNode() const;
    // The node with `key`, or an invalid index.
    QModelIndex nodeOfKey(const QString &key) const;
    QModelIndex categoryNode(qint64 categoryId) const;
    // Every node of customer `customerId`, in tree order.
    QModelIndexList customerNodes(qint64 customerId) const;
    // Every category node (not the root), in tree order.
    QModelIndexList categoryNodes() const;

    // 0 for the root, 1 to 3 for categories, kCustomerLevel for customers.
    static int level(const QModelIndex &node);
    static QString key(const QModelIndex &node) { return node.data(KeyRole).toString(); }
    // The customer number of a customer node; 0 for the root and the categories.
    static qint64 customerId(const QModelIndex &node) { return node.data(CustomerRole).toLongLong(); }
    // The number behind a node's key (0 for the root).
    qint64 number(const QModelIndex &node) const;

    // A new category node (the category was just added) at the end of `parent`'s children.
    QModelIndex appendCategory(const QModelIndex &parent, qint64 id, const QString &text);
    void setNodeText(const QModelIndex &node, const QString &text);

    // Check tree: ticks, shown red.
    void setChecked(qint64 categoryId, bool checked);
    void uncheckAll();
    // The ticked categories, in tree order.
    QList<qint64> checkedCategories() const;

    // Main tree: customer nodes shown red (found), all others back to their own colour.
    void setMarked(const QModelIndexList &nodes);

    int nodeCount() const { return int(m_nodes.size() + m_leaves.size()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The root or a category. Its children are its customers (the leaves firstLeaf to
    // firstLeaf + leafCount - 1) followed by its sub-categories.
    struct Node {
        qint64 number = 0;  // category number
        qint32 parent = -1;
        qint32 row = 0;
        qint32 firstLeaf = 0;
        qint32 leafCount = 0;
        quint8 level = 0;
        bool checked = false;
        QString text;
        std::vector<qint32> categories;  // sub-category nodes
    };
    // A customer node: the membership it shows, under the category node `parent`. Leaves are
    // kept in tree order, so a leaf's running number ("m" key) is its position + 1.
    struct Leaf {
        qint32 parent;
        qint32 membership;
        bool marked;
    };
    // An index's internal id: a node's position, or a leaf's position with this bit set.
    static constexpr quintptr kLeafBit = quintptr(1) << 62;

    int addNode(int parent, int level, qint64 number, const QString &text);
    QModelIndex indexOf(int node) const;
    QModelIndex leafIndex(int leaf) const;
    static bool isLeaf(const QModelIndex &index) { return index.internalId() & kLeafBit; }
    static int nodeOf(const QModelIndex &index) { return int(index.internalId()); }
    static int leafOf(const QModelIndex &index) { return int(index.internalId() & ~kLeafBit); }
    int imageIndex(int level) const;

    Kind m_kind;
    std::vector<Node> m_nodes;
    std::vector<Leaf> m_leaves;
    MembershipList m_memberships;
    QList<int> m_marked;  // marked leaves
    QIcon m_icons[6];  // by image index 1..5, each with picture 5 when selected
};

}  // namespace kv
