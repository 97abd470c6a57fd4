#pragma once
// The finder's list as a model over compactly held rows (FoundCustomers): a view asks only for
// the cells it paints, so 100,000 customers fill and close in a moment.
//
// Columns: ID (hidden by the view; it shows the customer code, as the list always did, and its
// Qt::UserRole is the row key "k" + customer number), 编号, 名称, 简码, 地址, 电话1, 电话2, 邮编, 联系人,
// 出生日期. Header sections carry the key "k" + caption under Qt::UserRole.
#include "app/lookup/CustomerFinder.h"

#include <QAbstractTableModel>

namespace kv {

class FoundCustomerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FoundCustomerModel(QObject *parent = nullptr);

    // Replaces the rows (the model takes them over).
    void setRows(FoundCustomers &&rows);
    const FoundCustomers &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    FoundCustomers m_rows;
};

}  // namespace kv
