/*
 * Presents one customer's business records as an eleven-column table for a view. Rows change only
 * through setRecords, which swaps the whole list inside a model reset. data and headerData serve
 * display text and, through KeyRole, string keys made of "k" plus the record number or caption;
 * columnOfKey turns a column key back into its column.
 */
#include "app/customer/BusinessRecordModel.h"

namespace kv {

BusinessRecordModel::BusinessRecordModel(QObject *parent) : QAbstractTableModel(parent) {}

QStringList BusinessRecordModel::captions()
{
    return {QStringLiteral("id"),     QStringLiteral("日期"),   QStringLiteral("接待人"),   QStringLiteral("拜访类型"),
            QStringLiteral("重要度"), QStringLiteral("满意度"), QStringLiteral("友好度"),   QStringLiteral("内容"),
            QStringLiteral("金额"),   QStringLiteral("业务类型"), QStringLiteral("洽谈结果")};
}

int BusinessRecordModel::columnOfKey(const QString &key)
{
    // Strips the "k" and looks the rest up among the captions: "k日期" gives 1, "kid" gives 0, and
    // "日期" without the prefix gives -1.
    if (!key.startsWith(QLatin1Char('k')))
        return -1;
    return int(captions().indexOf(key.mid(1)));
}

void BusinessRecordModel::setRecords(QList<BusinessRecord> records)
{
    // The reset tells attached views that every row and selection is stale, so no row index
    // survives the swap.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int BusinessRecordModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].id == id)
            return i;
    }
    return -1;
}

QString BusinessRecordModel::dateText(const QDateTime &rq)
{
    // An invalid date shows as an empty cell rather than as a placeholder text.
    return rq.isValid() ? rq.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString BusinessRecordModel::amountText(const QVariant &je)
{
    if (je.isNull() || !je.isValid())
        return QString();
    // Fifteen significant digits in 'g' form print 12.5 as "12.5" and 1000 as "1000", with no
    // trailing zeros.
    return QString::number(je.toDouble(), 'g', 15);
}

QString BusinessRecordModel::cellText(const BusinessRecord &r, int column) const
{
    switch (column) {
    case Id: return QString();  // the number column is hidden; the row key carries the number
    case Rq: return dateText(r.rq);
    case Manager: return r.manager;
    case Lx: return r.lx;
    case Zyd: return r.zyd;
    case Myd: return r.myd;
    case Yhd: return r.yhd;
    case Nr: return r.nr;
    case Je: return amountText(r.je);
    case Ywlx: return r.ywlx;
    case Qtjg: return r.qtjg;
    default: return QString();
    }
}

int BusinessRecordModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_records.size()); }

int BusinessRecordModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BusinessRecordModel::data(const QModelIndex &index, int role) const
{
    // A row past the end of the list yields an empty value instead of indexing out of range.
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const BusinessRecord &r = m_records[index.row()];
    if (role == Qt::DisplayRole)
        return cellText(r, index.column());
    if (role == KeyRole)
        return QStringLiteral("k%1").arg(r.id);
    return {};
}

QVariant BusinessRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return captions()[section];
    if (role == KeyRole)
        return QStringLiteral("k") + captions()[section];
    return {};
}

}  // namespace kv
