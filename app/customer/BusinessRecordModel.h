#pragma once
// The business records of one customer as the list LVw1 shows them: the hidden record number,
// then 日期, 接待人, 拜访类型, 重要度, 满意度, 友好度, 内容, 金额, 业务类型, 洽谈结果. Each column
// has the key "k" + its caption, each row the key "k" + the record number.
#include "app/customer/CustomerRecords.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace kv {

class BusinessRecordModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    enum Column { Id, Rq, Manager, Lx, Zyd, Myd, Yhd, Nr, Je, Ywlx, Qtjg, ColumnCount };

    explicit BusinessRecordModel(QObject *parent = nullptr);

    static QStringList captions();
    // The column with the key "k" + caption, or -1.
    static int columnOfKey(const QString &key);

    void setRecords(QList<BusinessRecord> records);
    const BusinessRecord &record(int row) const { return m_records[row]; }
    // The row of record `id`, or -1.
    int rowOf(qint64 id) const;

    // How the list shows a date and an amount.
    static QString dateText(const QDateTime &rq);
    static QString amountText(const QVariant &je);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(const BusinessRecord &r, int column) const;

    QList<BusinessRecord> m_records;
};

}  // namespace kv
