#pragma once
// The lists of the reminder forms: models that hold the rows compactly and end with a summary
// row (key "krecordcount"), and the column widths kept in the settings store.
#include "app/reminder/BirthdayStore.h"
#include "app/reminder/DueStore.h"
#include "app/reminder/ReminderStore.h"

#include <QAbstractTableModel>

#include <optional>

class QTreeView;

namespace kv {

// The role under which column 0 gives a row's key: "k" + number, or "krecordcount".
inline constexpr int kRowKeyRole = Qt::UserRole;
// The role under which a header section gives its column's key: "k" + caption.
inline constexpr int kColumnKeyRole = Qt::UserRole;
inline const QString kSummaryKey = QStringLiteral("krecordcount");

// Reminders in the columns 系统编号 (or id), khid, 提醒日期, 客户编号, 客户, 提醒消息.
class ReminderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Look {
        QString idCaption;     // caption of the first column
        QString summaryText;   // the summary row's text (first column)
        QString summaryLabel;  // the summary row's label under 提醒日期, in blue
        bool redRows = false;  // every reminder row in red
    };
    enum Column { IdColumn, KhidColumn, DateColumn, NumberColumn, CustomerColumn, ContentColumn, ColumnCount };

    explicit ReminderListModel(Look look, QObject *parent = nullptr);

    void setReminders(ReminderList rows);
    // The reminder of `row`; none for the summary row and outside the list.
    std::optional<Reminder> reminderAt(int row) const;
    // The row of reminder `id`, or -1.
    int rowOf(qint64 id) const;
    int reminderCount() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Look m_look;
    ReminderList m_rows;
};

// Today's birthdays in the columns 编号, 名称, 简码, 出生日期, 地址, 电话1, 电话2, 邮编, 联系人;
// every row in red.
class BirthdayListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BirthdayListModel(QObject *parent = nullptr);

    void setCustomers(QList<BirthdayCustomer> rows);
    int customerCount() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<BirthdayCustomer> m_rows;
};

// The upcoming days: birthdays and reminders in the columns 日期, 还剩, 类型, 客户编号, 客户,
// 内容, by day. 还剩 counts the days from the day the list was made for ("1天"); 类型 is "生日"
// or "提醒"; 内容 says for a birthday what it is (the lunar date, the age turned).
class UpcomingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DayColumn, RemainingColumn, KindColumn, NumberColumn, CustomerColumn, TextColumn, ColumnCount };

    explicit UpcomingListModel(QObject *parent = nullptr);

    void setItems(const QDate &today, QList<DueItem> items);
    const QList<DueItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QDate m_today;
    QList<DueItem> m_items;
};

// A list in report style: whole rows selected one at a time, no tree decoration.
void SetUpReportList(QTreeView *list);

// Column widths in twips under `application`, section `section`, keys "k1", "k2", ...: a missing
// or zero width gives `defaultTwips`, except that a column of `hiddenUnlessStored` is hidden
// then; a column of `hidden` stays hidden whatever is stored.
void RestoreColumnWidths(QTreeView *list, const QString &application, const QString &section, int defaultTwips,
                         const QList<int> &hidden, const QList<int> &hiddenUnlessStored = {});
// Stores every column's width (0 for a hidden column).
void SaveColumnWidths(const QTreeView *list, const QString &application, const QString &section);

// Reminder dates as the lists show them.
QString ReminderDateText(const QDate &date);

}  // namespace kv
