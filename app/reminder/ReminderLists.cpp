/*
 * Table models for three reminder lists, plus helpers that set up a report-style tree view and
 * keep its column widths in the settings store. The reminder and birthday models show one extra
 * row after their data, a summary with a record count, while the upcoming-days model has none.
 * Each model gets a whole new row set through its setter, which resets the model. Column 0 of each
 * row gives a key under kRowKeyRole. Header sections give "k" + caption under kColumnKeyRole,
 * which is the same role value but is asked of headerData, not data.
 */
#include "app/reminder/ReminderLists.h"

#include "app/controls/ItemKeys.h"
#include "app/controls/Twips.h"
#include "app/data/Settings.h"

#include <QBrush>
#include <QHeaderView>
#include <QTreeView>

namespace kv {

namespace {

// Both brushes are shared by all three models: red marks summary text and highlighted rows, and
// blue marks the summary label.
const QBrush kRed(QColor(255, 0, 0));
const QBrush kBlue(QColor(0, 0, 255));

}  // namespace

// An invalid date gives an empty string, so a reminder without a date shows a blank cell.
QString ReminderDateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// ---- reminders -----------------------------------------------------------------------------

ReminderListModel::ReminderListModel(Look look, QObject *parent) : QAbstractTableModel(parent), m_look(std::move(look))
{
}

// A reset, not row inserts, because the whole list is replaced; views drop their selection and
// rebuild.
void ReminderListModel::setReminders(ReminderList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

std::optional<Reminder> ReminderListModel::reminderAt(int row) const
{
    // The summary row sits at index m_rows.size(), so it falls outside this check and gives
    // nullopt like any out-of-range row.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}

int ReminderListModel::rowOf(qint64 id) const
{
    // A linear scan by id, so it costs one comparison per reminder.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.id(i) == id)
            return i;
    }
    return -1;
}

// One row more than there are reminders, for the summary row; a child index has no rows because
// the model is flat.
int ReminderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()) + 1; }

int ReminderListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ReminderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    const int row = index.row();
    // With three reminders, rows 0 to 2 are reminders and row 3 is the summary row, reached here.
    if (row >= m_rows.size()) {  // the summary row
        switch (role) {
        case Qt::DisplayRole:
            // The summary row uses only the id, date and number columns: the text from Look, the
            // blue label, and the count of reminders.
            if (column == IdColumn)
                return m_look.summaryText;
            if (column == DateColumn)
                return m_look.summaryLabel;
            if (column == NumberColumn)
                return QString::number(m_rows.size());
            return {};
        case Qt::ForegroundRole:
            if (column == IdColumn)
                return kRed;
            if (column == DateColumn)
                return kBlue;
            return {};
        case kRowKeyRole:
            // Only column 0 carries the key, so a caller reading a row's key must ask the IdColumn
            // index.
            return column == IdColumn ? QVariant(kSummaryKey) : QVariant();
        default:
            return {};
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip shows the same text as the cell, so a narrow column can still be read in full.
    case Qt::ToolTipRole:
        switch (column) {
        case IdColumn: return QString::number(m_rows.id(row));
        case KhidColumn: return QString::number(m_rows.khid(row));
        case DateColumn: return ReminderDateText(m_rows.rq(row));
        case NumberColumn: return m_rows.number1(row);
        case CustomerColumn: return m_rows.customer(row);
        case ContentColumn: return m_rows.content(row);
        default: return {};
        }
    case Qt::ForegroundRole:
        // The same colour for every column of every reminder row, chosen once per model by Look.
        return m_look.redRows ? QVariant(kRed) : QVariant();
    case kRowKeyRole:
        return column == IdColumn ? QVariant(ItemKey(m_rows.id(row))) : QVariant();
    default:
        return {};
    }
}

QVariant ReminderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // The first caption is empty because the id column's caption comes from Look.
    static const QString captions[ColumnCount] = {QString(), QStringLiteral("khid"), QStringLiteral("提醒日期"),
                                                  QStringLiteral("客户编号"), QStringLiteral("客户"),
                                                  QStringLiteral("提醒消息")};
    const QString caption = section == IdColumn ? m_look.idCaption : captions[section];
    if (role == Qt::DisplayRole)
        return caption;
    // For example, the 客户 column gives "k客户"; the id column's key follows whatever idCaption
    // holds.
    if (role == kColumnKeyRole)
        return QStringLiteral("k") + caption;
    return {};
}

// ---- upcoming days -------------------------------------------------------------------------

UpcomingListModel::UpcomingListModel(QObject *parent) : QAbstractTableModel(parent) {}

void UpcomingListModel::setItems(const QDate &today, QList<DueItem> items)
{
    // The reference day is stored together with the items so that the 还剩 column is counted from
    // the day the list was made for.
    beginResetModel();
    m_today = today;
    m_items = std::move(items);
    endResetModel();
}

int UpcomingListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

int UpcomingListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant UpcomingListModel::data(const QModelIndex &index, int role) const
{
    // No summary row here, so any row at or past the item count is out of range.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const DueItem &item = m_items.at(index.row());
    if (role == Qt::ForegroundRole)
        return item.kind == DueItem::Birthday ? QVariant(kRed) : QVariant();
    if (role == kRowKeyRole)
        return index.column() == DayColumn ? QVariant(ItemKey(item.id)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case DayColumn: return ReminderDateText(item.day);
    // daysTo is signed: an item three days after m_today shows "3天", and a day already past shows
    // a negative count.
    case RemainingColumn: return QStringLiteral("%1天").arg(m_today.daysTo(item.day));
    case KindColumn: return item.kind == DueItem::Birthday ? QStringLiteral("生日") : QStringLiteral("提醒");
    case NumberColumn: return item.number1;
    case CustomerColumn: return item.customer;
    case TextColumn: return item.text;
    default: return {};
    }
}

QVariant UpcomingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount || role != Qt::DisplayRole)
        return {};
    static const QString captions[ColumnCount] = {QStringLiteral("日期"), QStringLiteral("还剩"), QStringLiteral("类型"),
                                                  QStringLiteral("客户编号"), QStringLiteral("客户"), QStringLiteral("内容")};
    return captions[section];
}

// ---- birthdays -----------------------------------------------------------------------------

namespace {

// Local column order for the birthday model; its header captions must stay in this same order.
enum BirthdayColumn { Number, Name, Jm, BirthDate, Address, Tel1, Tel2, Yb, Lxr, BirthdayColumnCount };

}  // namespace

BirthdayListModel::BirthdayListModel(QObject *parent) : QAbstractTableModel(parent) {}

void BirthdayListModel::setCustomers(QList<BirthdayCustomer> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// As in the reminder model, the last row is the summary row.
int BirthdayListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()) + 1; }

int BirthdayListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : BirthdayColumnCount; }

QVariant BirthdayListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (index.row() >= m_rows.size()) {  // the summary row
        switch (role) {
        case Qt::DisplayRole:
            if (column == Number)
                return QStringLiteral("记录数：");
            if (column == Name)
                return QStringLiteral("记录数:");
            // The record count sits under the 简码 column, with the two labels before it.
            if (column == Jm)
                return QString::number(m_rows.size());
            return {};
        case Qt::ForegroundRole:
            if (column == Number)
                return kRed;
            if (column == Name)
                return kBlue;
            return {};
        case kRowKeyRole:
            return column == Number ? QVariant(kSummaryKey) : QVariant();
        default:
            return {};
        }
    }
    const BirthdayCustomer &c = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Number: return c.number1;
        case Name: return c.name1;
        case Jm: return c.jm;
        case BirthDate: return ReminderDateText(c.birthDate);
        case Address: return c.address;
        case Tel1: return c.tel1;
        case Tel2: return c.tel2;
        case Yb: return c.yb;
        case Lxr: return c.lxr;
        default: return {};
        }
    case Qt::ForegroundRole:
        // Every customer row is red, for all columns.
        return kRed;
    case kRowKeyRole:
        return column == Number ? QVariant(ItemKey(c.id)) : QVariant();
    default:
        return {};
    }
}

QVariant BirthdayListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= BirthdayColumnCount)
        return {};
    static const QString captions[BirthdayColumnCount] = {
        QStringLiteral("编号"),  QStringLiteral("名称"),  QStringLiteral("简码"), QStringLiteral("出生日期"),
        QStringLiteral("地址"),  QStringLiteral("电话1"), QStringLiteral("电话2"), QStringLiteral("邮编"),
        QStringLiteral("联系人")};
    if (role == Qt::DisplayRole)
        return captions[section];
    // Column keys are "k" + caption here as well, for example "k出生日期".
    if (role == kColumnKeyRole)
        return QStringLiteral("k") + captions[section];
    return {};
}

// ---- list set-up and column widths ---------------------------------------------------------

void SetUpReportList(QTreeView *list)
{
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With no stretching, the last column keeps the width that RestoreColumnWidths gives it
    // instead of filling the view.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
}

void RestoreColumnWidths(QTreeView *list, const QString &application, const QString &section, int defaultTwips,
                         const QList<int> &hidden, const QList<int> &hiddenUnlessStored)
{
    // With no model, nothing is restored.
    const int columns = list->model() ? list->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) {
        // Keys are 1-based: column 0 is stored under "k1". A missing value reads as 0 and is
        // treated like a stored 0.
        const int stored = GetSetting(application, section, QStringLiteral("k%1").arg(i + 1)).toInt();
        // With defaultTwips 1200 and nothing stored, a plain column is shown at twips(1200), while
        // a column in hiddenUnlessStored is hidden. A column in hidden stays hidden even with a
        // stored width.
        const bool hide = hidden.contains(i) || (stored < 1 && hiddenUnlessStored.contains(i));
        list->setColumnHidden(i, hide);
        // A hidden column keeps its current width; only visible columns are sized.
        if (!hide)
            list->setColumnWidth(i, twips(stored < 1 ? defaultTwips : stored));
    }
}

void SaveColumnWidths(const QTreeView *list, const QString &application, const QString &section)
{
    const int columns = list->model() ? list->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) {
        // Hidden columns are saved as 0, so on the next restore a hiddenUnlessStored column stays
        // hidden. A negative width is clamped to 0 before it is converted back to twips.
        const int width = list->isColumnHidden(i) ? 0 : toTwips(std::max(0, list->columnWidth(i)));
        SaveSetting(application, section, QStringLiteral("k%1").arg(i + 1), QString::number(width));
    }
}

}  // namespace kv
