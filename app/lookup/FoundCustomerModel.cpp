/*
 * Presents a FoundCustomers list as a read-only table of ten columns. setRows swaps the whole list
 * in under one model reset, and data() turns only the requested cell into text, so the cost
 * follows the rows a view paints, not the length of the list.
 */
#include "app/lookup/FoundCustomerModel.h"

namespace kv {

namespace {

const char16_t *const kCaptions[] = {u"ID",   u"编号",   u"名称", u"简码",   u"地址",
                                     u"电话1", u"电话2", u"邮编", u"联系人", u"出生日期"};
// The column count comes from the caption table, so kFieldOfColumn and every range check below
// stay in step with it.
constexpr int kColumns = int(std::size(kCaptions));

// The field each column shows; the hidden first column repeats the code.
constexpr FoundCustomers::Field kFieldOfColumn[kColumns] = {
    FoundCustomers::Number1, FoundCustomers::Number1, FoundCustomers::Name1, FoundCustomers::Jm,
    FoundCustomers::Address, FoundCustomers::Tel1,    FoundCustomers::Tel2,  FoundCustomers::Yb,
    FoundCustomers::Lxr,     FoundCustomers::BirthDate,
};

}  // namespace

FoundCustomerModel::FoundCustomerModel(QObject *parent) : QAbstractTableModel(parent) {}

void FoundCustomerModel::setRows(FoundCustomers &&rows)
{
    // Views drop all cached indexes between begin and end, so a shorter new list cannot leave them
    // pointing at rows past its end.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int FoundCustomerModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int FoundCustomerModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant FoundCustomerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_rows.field(index.row(), kFieldOfColumn[index.column()]);
    // Only column 0 answers Qt::UserRole; customer 42, for example, gives "k42".
    if (role == Qt::UserRole && index.column() == 0)
        return QStringLiteral("k%1").arg(m_rows.id(index.row()));
    return {};
}

QVariant FoundCustomerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    const QString caption = QString::fromUtf16(kCaptions[section]);
    if (role == Qt::DisplayRole)
        return caption;
    if (role == Qt::UserRole)
        return QStringLiteral("k") + caption;
    return {};
}

}  // namespace kv
