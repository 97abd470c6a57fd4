#pragma once
// The conditions of the combined query: how one condition reads (its display text) and what it
// adds to the WHERE clause (its SQL fragment), kept side by side for every entry, so removing an
// entry removes exactly its fragment.
#include "syscom/VlSysComExport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vl {

enum class QueryFieldKind { Text, Numeric, Date, Other };
enum class QueryJoin { None, And, Or };

// Text (202, 200, 129), numeric (6, 131, 5, 3, 4), date (7, 134, or a value that reads as a date).
VLSYSCOM_EXPORT QueryFieldKind QueryKindOf(int fieldType, const QVariant &sample = QVariant());
// The operator words offered for a kind: text "等于", "不等于", "包含"; numbers and dates the six
// comparisons; nothing for other kinds.
VLSYSCOM_EXPORT QStringList QueryOperators(QueryFieldKind kind);
// "大于或等于" -> ">=", …, "包含" -> "like"; empty for an unknown word.
VLSYSCOM_EXPORT QString SqlOperatorOf(const QString &word);
// A text value as an SQL literal: in apostrophes, every apostrophe inside doubled.
VLSYSCOM_EXPORT QString SqlTextLiteral(const QString &value);

struct QueryCondition {
    QString text;  // what the list shows, without the joining word
    QString sql;   // the fragment, without the joining word
};

// The condition "field op value". `field` is the name the user sees, `column` the column name
// the statement uses. Returns nothing, with `error`, when the value does not suit the field (a
// numeric field takes a number only) or the field's kind takes no condition.
VLSYSCOM_EXPORT std::optional<QueryCondition> BuildQueryCondition(QueryFieldKind kind, const QString &field,
                                                                  const QString &column, const QString &op,
                                                                  const QString &value, bool isAccess,
                                                                  QString *error = nullptr);

// The statement with the condition added: "S and  (c)" when S has a WHERE clause already (in
// any letter case), else "S  where    c".
VLSYSCOM_EXPORT QString AppendWhereClause(const QString &source, const QString &condition);

class VLSYSCOM_EXPORT QueryConditionList
{
public:
    struct Entry {
        QueryJoin join = QueryJoin::None;
        QueryCondition condition;
    };

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void add(QueryJoin join, const QueryCondition &condition);
    void removeAt(int index);
    void clear() { m_entries.clear(); }
    // The list text of entry `index`: "并且 …" / "或者  …" before every entry but the first.
    QString displayText(int index) const;
    // The WHERE condition of all entries, joined by and / or.
    QString whereCondition() const;

private:
    QList<Entry> m_entries;
};

}  // namespace vl
