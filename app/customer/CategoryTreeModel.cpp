/*
 * Builds a Qt item model of the category tree from a vector of category nodes and a vector of
 * customer leaves. rebuild lays out both vectors in one depth-first pass. Afterwards each node
 * knows its row, its sub-category nodes and the run of leaves under it, and each leaf points back
 * to its node and to a membership row. An index's internal id holds a position, with kLeafBit set
 * for a leaf, so index, parent, data and the rest decode positions instead of following pointers.
 * Between rebuilds the only changes are appending a category, renaming, ticking and marking.
 */
#include "app/customer/CategoryTreeModel.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace kv {

namespace {

// Customer nodes are blue, or red when marked; a ticked category is also red.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// A folder for the category levels and the root, a small figure for a customer.
QPixmap drawImage(int index)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(80, 80, 80));
    // Picture 4 is the customer figure, a head and shoulders, and returns before the folder
    // colours are used.
    if (index == 4) {
        p.setBrush(QColor(70, 110, 200));
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
        return picture;
    }
    // The constructor asks only for pictures 1 to 5, and picture 4 returns above, so entries 0 and
    // 4 of this table are never reached.
    const QColor colours[] = {QColor(), QColor(250, 210, 90), QColor(130, 200, 110), QColor(120, 180, 230),
                              QColor(), QColor(230, 120, 70)};
    p.setBrush(colours[index]);
    p.drawRect(QRectF(1.5, 2.5, 6, 3));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    return picture;
}

}  // namespace

CategoryTreeModel::CategoryTreeModel(Kind kind, QObject *parent) : QAbstractItemModel(parent), m_kind(kind)
{
    // Picture 5 is each icon's selected look, so a selected node shows it whatever its level.
    const QPixmap selected = drawImage(5);
    for (int i = 1; i <= 5; ++i) {
        m_icons[i].addPixmap(drawImage(i), QIcon::Normal);
        m_icons[i].addPixmap(selected, QIcon::Selected);
    }
    // An empty rebuild still adds the root, so the model always holds at least one node.
    rebuild({});
}

int CategoryTreeModel::addNode(int parent, int level, qint64 number, const QString &text)
{
    // A node's position is its lasting id: nodes are only appended, and indexes carry this
    // position as their internal id.
    const int node = int(m_nodes.size());
    Node n;
    n.number = number;
    n.parent = parent;
    n.level = quint8(level);
    n.text = text;
    if (parent >= 0) {
        // This reference is used before the push_back below, which may reallocate m_nodes and
        // leave it dangling.
        Node &p = m_nodes[size_t(parent)];
        // A sub-category's row comes after all of the parent's customers, so the parent's
        // leafCount must already be set. For example, 2 customers and 1 earlier sub-category give
        // row 3.
        n.row = p.leafCount + int(p.categories.size());
        p.categories.push_back(node);
    }
    m_nodes.push_back(std::move(n));
    return node;
}

void CategoryTreeModel::rebuild(const QList<CategoryRow> &categories, MembershipList memberships)
{
    // The reset spans the whole rebuild because every position changes and views must drop all
    // their indexes.
    beginResetModel();
    m_nodes.clear();
    m_leaves.clear();
    m_marked.clear();
    // The check tree keeps no memberships, so it gets no leaves and shows only categories.
    m_memberships = m_kind == Kind::CustomerTree ? std::move(memberships) : MembershipList();
    m_nodes.reserve(size_t(categories.size() + 1));
    m_leaves.reserve(size_t(m_memberships.size()));
    // The root takes position 0, number 0, level 0 and key "k0".
    addNode(-1, 0, 0, QStringLiteral("客户类别"));

    QHash<qint64, QList<int>> childrenOf;  // parent number -> positions in `categories`
    for (int i = 0; i < categories.size(); ++i)
        childrenOf[categories[i].parentId].append(i);
    // Memberships come ordered by category: each category's customers are one run of rows.
    QHash<qint64, QPair<int, int>> customersOf;
    // Each pass covers one run of equal category numbers. For example, category numbers 5, 5, 7
    // give 5 → rows 0 to 2 (end excluded) and 7 → rows 2 to 3.
    for (int i = 0; i < m_memberships.size();) {
        int end = i + 1;
        while (end < m_memberships.size() && m_memberships.categoryId(end) == m_memberships.categoryId(i))
            ++end;
        customersOf.insert(m_memberships.categoryId(i), {i, end});
        i = end;
    }

    // Categories by level, depth first, as the tree shows them; each category's customers are
    // placed before its sub-categories, so the leaves come in tree order.
    std::function<void(int, qint64, int)> addChildren = [&](int parentNode, qint64 parentId, int level) {
        // Only categories reachable from parent 0 through their parents are added. A category
        // whose parent is missing, or one below level 3, never appears.
        for (int position : childrenOf.value(parentId)) {
            const CategoryRow &c = categories[position];
            // addNode may reallocate m_nodes, so the lines below index by position instead of
            // keeping a reference.
            const int node = addNode(parentNode, level, c.id, c.mc.trimmed());
            if (const auto run = customersOf.constFind(c.id); run != customersOf.cend()) {
                // This is set before recursing, so the sub-categories added next get rows after
                // these customers and the leaves stay in tree order.
                m_nodes[size_t(node)].firstLeaf = int(m_leaves.size());
                m_nodes[size_t(node)].leafCount = run->second - run->first;
                for (int m = run->first; m < run->second; ++m)
                    m_leaves.push_back(Leaf{node, m, false});
            }
            // A category numbered 0 would list the top-level categories as its own children again;
            // skipping it prevents endless recursion.
            if (level < kMaxLevel && c.id != 0)
                addChildren(node, c.id, level + 1);
        }
    };
    // Top-level categories are the rows whose parentId is 0; they hang under the root at level 1.
    addChildren(0, 0, 1);
    endResetModel();
}

QModelIndex CategoryTreeModel::indexOf(int node) const
{
    // Position -1, the root's parent, maps to the invalid index; parent() relies on this to stop
    // at the root.
    if (node < 0 || node >= int(m_nodes.size()))
        return {};
    return createIndex(m_nodes[size_t(node)].row, 0, quintptr(node));
}

QModelIndex CategoryTreeModel::leafIndex(int leaf) const
{
    const Leaf &l = m_leaves[size_t(leaf)];
    // A leaf's row is its offset within its node's run: firstLeaf 4 and leaf 6 give row 2.
    return createIndex(leaf - m_nodes[size_t(l.parent)].firstLeaf, 0, quintptr(leaf) | kLeafBit);
}

QModelIndex CategoryTreeModel::rootNode() const { return indexOf(0); }

QModelIndex CategoryTreeModel::nodeOfKey(const QString &key) const
{
    // A key is a letter followed by at least one character to parse; a shorter key, or one
    // starting with another letter, gives an invalid index.
    if (key.size() < 2)
        return {};
    const bool customer = key.front() == QLatin1Char('m');
    if (!customer && key.front() != QLatin1Char('k'))
        return {};
    bool ok = false;
    const qint64 number = key.mid(1).toLongLong(&ok);
    if (!ok)
        return {};
    if (customer)
        return number >= 1 && number <= qint64(m_leaves.size()) ? leafIndex(int(number - 1)) : QModelIndex();
    if (number == 0)
        return rootNode();
    // Categories are found by a linear scan from position 1; the root is handled above.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        if (m_nodes[i].number == number)
            return indexOf(int(i));
    }
    return {};
}

QModelIndex CategoryTreeModel::categoryNode(qint64 categoryId) const
{
    return nodeOfKey(QStringLiteral("k%1").arg(categoryId));
}

QModelIndexList CategoryTreeModel::customerNodes(qint64 customerId) const
{
    QModelIndexList found;
    // A customer filed in several categories has one leaf per membership, so several indexes can
    // be returned.
    for (size_t i = 0; i < m_leaves.size(); ++i) {
        if (m_memberships.customerId(m_leaves[i].membership) == customerId)
            found.append(leafIndex(int(i)));
    }
    return found;
}

QModelIndexList CategoryTreeModel::categoryNodes() const
{
    QModelIndexList found;
    // The walk is depth first, each category before its sub-categories, which is the order the
    // tree shows.
    std::function<void(int)> walk = [&](int node) {
        for (int child : m_nodes[size_t(node)].categories) {
            found.append(indexOf(child));
            walk(child);
        }
    };
    walk(0);
    return found;
}

int CategoryTreeModel::level(const QModelIndex &node)
{
    // The function is static, so it reaches the node data through the index's own model; an index
    // from another model gives -1.
    const auto *model = qobject_cast<const CategoryTreeModel *>(node.model());
    if (!model || !node.isValid())
        return -1;
    return isLeaf(node) ? kCustomerLevel : model->m_nodes[size_t(nodeOf(node))].level;
}

qint64 CategoryTreeModel::number(const QModelIndex &node) const
{
    // An index from another model gives 0 rather than being read against this model's vectors.
    if (!node.isValid() || node.model() != this)
        return 0;
    if (isLeaf(node))
        return m_memberships.customerId(m_leaves[size_t(leafOf(node))].membership);
    return m_nodes[size_t(nodeOf(node))].number;
}

QModelIndex CategoryTreeModel::appendCategory(const QModelIndex &parent, qint64 id, const QString &text)
{
    // A customer node, or no index at all, makes the new category top-level.
    const int parentNode = parent.isValid() && !isLeaf(parent) ? nodeOf(parent) : 0;
    // The level is capped at kMaxLevel, so a child of a level 3 node is still recorded as level 3.
    const int level = qMin(int(m_nodes[size_t(parentNode)].level) + 1, kMaxLevel);
    const Node &p = m_nodes[size_t(parentNode)];
    const int row = p.leafCount + int(p.categories.size());
    // The announced row is the end of the parent's children, which is the row addNode will assign.
    beginInsertRows(indexOf(parentNode), row, row);
    const int node = addNode(parentNode, level, id, text);
    endInsertRows();
    return indexOf(node);
}

void CategoryTreeModel::setNodeText(const QModelIndex &node, const QString &text)
{
    if (!node.isValid() || isLeaf(node))
        return;
    m_nodes[size_t(nodeOf(node))].text = text;
    Q_EMIT dataChanged(node, node, {Qt::DisplayRole});
}

void CategoryTreeModel::setChecked(qint64 categoryId, bool checked)
{
    const QModelIndex node = categoryNode(categoryId);
    // The root carries no tick, and setData ignores the call unless this is a check tree.
    if (node.isValid() && node != rootNode())
        setData(node, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void CategoryTreeModel::uncheckAll()
{
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].checked) {
            m_nodes[i].checked = false;
            const QModelIndex node = indexOf(int(i));
            Q_EMIT dataChanged(node, node, {Qt::CheckStateRole, Qt::ForegroundRole});
        }
    }
}

QList<qint64> CategoryTreeModel::checkedCategories() const
{
    QList<qint64> ids;
    // Walking categoryNodes keeps the result in tree order, which a scan of m_nodes would not.
    for (const QModelIndex &node : categoryNodes()) {
        if (m_nodes[size_t(nodeOf(node))].checked)
            ids.append(m_nodes[size_t(nodeOf(node))].number);
    }
    return ids;
}

void CategoryTreeModel::setMarked(const QModelIndexList &nodes)
{
    // The old list is kept so its leaves can be repainted together with the new ones after both
    // loops.
    const QList<int> previous = m_marked;
    m_marked.clear();
    for (int leaf : previous)
        m_leaves[size_t(leaf)].marked = false;
    for (const QModelIndex &index : nodes) {
        if (!isLeaf(index))
            continue;  // only customer nodes are shown found
        m_leaves[size_t(leafOf(index))].marked = true;
        m_marked.append(leafOf(index));
    }
    // Every leaf whose colour may have changed is repainted; a leaf in both lists is signalled
    // twice.
    for (int leaf : previous + m_marked) {
        const QModelIndex index = leafIndex(leaf);
        Q_EMIT dataChanged(index, index, {Qt::ForegroundRole});
    }
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invisible root has exactly one child, the root node at row 0.
    if (!parent.isValid())
        return row == 0 ? rootNode() : QModelIndex();
    if (isLeaf(parent))
        return {};
    const Node &p = m_nodes[size_t(nodeOf(parent))];
    // Rows below leafCount are customers and the rest are sub-categories. With 2 customers and
    // sub-categories at positions 9 and 11, row 1 is leaf firstLeaf + 1 and row 3 is node 11.
    if (row < p.leafCount)
        return createIndex(row, 0, quintptr(p.firstLeaf + row) | kLeafBit);
    const int category = row - p.leafCount;
    if (category >= int(p.categories.size()))
        return {};
    return createIndex(row, 0, quintptr(p.categories[size_t(category)]));
}

QModelIndex CategoryTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    if (isLeaf(child))
        return indexOf(m_leaves[size_t(leafOf(child))].parent);
    return indexOf(m_nodes[size_t(nodeOf(child))].parent);
}

int CategoryTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_nodes.empty() ? 0 : 1;
    if (parent.column() != 0 || isLeaf(parent))
        return 0;
    const Node &p = m_nodes[size_t(nodeOf(parent))];
    return p.leafCount + int(p.categories.size());
}

int CategoryTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool CategoryTreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

int CategoryTreeModel::imageIndex(int level) const
{
    // In the main tree the root takes picture 5, categories take their level 1 to 3, and customers
    // take 4. In the check tree every level is shifted up by one, so the root takes 1.
    if (m_kind == Kind::CustomerTree)
        return level == 0 ? 5 : level;  // customers: 4
    return level + 1;
}

QVariant CategoryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isLeaf(index)) {
        const int leaf = leafOf(index);
        const Leaf &l = m_leaves[size_t(leaf)];
        switch (role) {
        case Qt::DisplayRole:
            // The name is read from the membership list on each call, since a leaf stores no text.
            return m_memberships.name(l.membership).trimmed();
        case Qt::DecorationRole:
            return m_icons[imageIndex(kCustomerLevel)];
        case Qt::ForegroundRole:
            return QBrush(l.marked ? kRed : kBlue);
        case KeyRole:
            // The key's number is the leaf position plus 1, which nodeOfKey reverses.
            return QStringLiteral("m%1").arg(leaf + 1);
        case CustomerRole:
            return m_memberships.customerId(l.membership);
        case ImageRole:
            return imageIndex(kCustomerLevel);
        default:
            return {};
        }
    }
    const Node &n = m_nodes[size_t(nodeOf(index))];
    switch (role) {
    case Qt::DisplayRole:
        return n.text;
    case Qt::DecorationRole:
        return m_icons[imageIndex(n.level)];
    case Qt::ForegroundRole:
        if (n.checked)
            return QBrush(kRed);
        return {};
    case Qt::CheckStateRole:
        // Check boxes appear only in the check tree, and never on the root.
        if (m_kind == Kind::CheckTree && n.level != 0)
            return n.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case KeyRole:
        return QStringLiteral("k%1").arg(n.number);
    case CustomerRole:
        // This is an explicit 0, so customerId() returns 0 for the root and for categories.
        return qint64(0);
    case ImageRole:
        return imageIndex(n.level);
    default:
        return {};
    }
}

bool CategoryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check state of a category in the check tree can be set.
    if (!index.isValid() || isLeaf(index) || role != Qt::CheckStateRole || m_kind != Kind::CheckTree)
        return false;
    Node &n = m_nodes[size_t(nodeOf(index))];
    if (n.level == 0)
        return false;
    // Any value other than Qt::Checked, PartiallyChecked included, clears the tick.
    n.checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole, Qt::ForegroundRole});
    return true;
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isLeaf(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The checkable flag follows the same rule as the CheckStateRole data: check tree only, root
    // excluded.
    if (m_kind == Kind::CheckTree && m_nodes[size_t(nodeOf(index))].level != 0)
        f |= Qt::ItemIsUserCheckable;
    if (!hasChildren(index))
        f |= Qt::ItemNeverHasChildren;
    return f;
}

}  // namespace kv
