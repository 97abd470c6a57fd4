/*
 * Turns a field, an operator word and a value from the query dialog into a display text and an SQL
 * fragment, then joins those pairs into one WHERE condition. QueryKindOf classifies a field by its
 * type code or, failing that, by a sample value. QueryOperators offers the words for that kind.
 * BuildQueryCondition maps the chosen word through kOperators and quotes or checks the value
 * according to the kind. QueryConditionList keeps the entries in order with their joins, and
 * AppendWhereClause attaches the joined condition to the source statement.
 */
#include "syscom/query/QueryConditions.h"

#include "syscom/server/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace vl {

namespace {

struct OperatorWord {
    const char16_t *word;
    const char *sql;
};

// Looked up by exact equality in SqlOperatorOf, so "大于或等于" gives ">=" and never matches "大于".
const OperatorWord kOperators[] = {
    {u"大于或等于", ">="}, {u"小于或等于", "<="}, {u"不等于", "<>"}, {u"等于", "="},
    {u"大于", ">"},       {u"小于", "<"},       {u"包含", "like"},
};

const QString kContains = QStringLiteral("包含");
// Already in apostrophes, because it is inserted as the second argument of format() in the
// file-engine date conditions.
const QString kDatePattern = QStringLiteral("'yyyy-mm-dd hh:mm:ss'");

// Used only for field types QueryKindOf does not list. A string counts as a date when it parses as
// an ISO date, an ISO date-time, or "yyyy-MM-dd HH:mm:ss" after trimming.
bool readsAsDate(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        return QDate::fromString(text, Qt::ISODate).isValid() || QDateTime::fromString(text, Qt::ISODate).isValid()
            || QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    }
    default:
        return false;
    }
}

// Accepts an optional sign, digits with an optional point and fraction or a point followed by
// digits, and an optional exponent. For example "-3.", ".5" and "1e-3" match, while "1,000" and ""
// do not.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

}  // namespace

// The listed type codes decide directly. Any other type is Date only if `sample` reads as a date,
// and otherwise Other, which gets no operators.
QueryFieldKind QueryKindOf(int fieldType, const QVariant &sample)
{
    switch (fieldType) {
    case FieldTypes::VarWChar:
    case FieldTypes::VarChar:
    case FieldTypes::Char:
        return QueryFieldKind::Text;
    case FieldTypes::Currency:
    case FieldTypes::Numeric:
    case FieldTypes::Double:
    case FieldTypes::Integer:
    case FieldTypes::Single:
        return QueryFieldKind::Numeric;
    case FieldTypes::Date:
    case FieldTypes::DBTime:
        return QueryFieldKind::Date;
    default:
        return readsAsDate(sample) ? QueryFieldKind::Date : QueryFieldKind::Other;
    }
}

// Other gets an empty list, so the operator box stays empty and f_find::addCondition stops with
// its incomplete-condition message.
QStringList QueryOperators(QueryFieldKind kind)
{
    switch (kind) {
    case QueryFieldKind::Text:
        return {QStringLiteral("等于"), QStringLiteral("不等于"), kContains};
    case QueryFieldKind::Numeric:
    case QueryFieldKind::Date:
        return {QStringLiteral("等于"),   QStringLiteral("不等于"), QStringLiteral("大于"),
                QStringLiteral("大于或等于"), QStringLiteral("小于"),   QStringLiteral("小于或等于")};
    case QueryFieldKind::Other:
        break;
    }
    return {};
}

QString SqlOperatorOf(const QString &word)
{
    for (const OperatorWord &op : kOperators) {
        if (word == QString::fromUtf16(op.word))
            return QString::fromLatin1(op.sql);
    }
    return {};
}

// For example O'Brien becomes 'O''Brien'.
QString SqlTextLiteral(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Example: Text, 等于, value " a'b " gives the text "名称 等于 'a'b'" and the SQL "col = 'a''b'".
// Numeric, 大于, 5 gives "col>5" with no spaces. The numeric display text keeps the value as typed,
// while the SQL uses the trimmed value.
std::optional<QueryCondition> BuildQueryCondition(QueryFieldKind kind, const QString &field, const QString &column,
                                                  const QString &op, const QString &value, bool isAccess,
                                                  QString *error)
{
    // The message is written only when the caller passed an error pointer.
    auto fail = [error](const QString &text) -> std::optional<QueryCondition> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QString sqlOp = SqlOperatorOf(op);
    if (sqlOp.isEmpty())
        return fail(QStringLiteral("查询条件不完整!"));
    const QString v = value.trimmed();
    const QChar space(u' ');

    // Handled before the switch because its SQL wraps the value in % signs; for example 包含 x gives
    // "col like '%x%'". Only text fields accept it.
    if (op == kContains) {
        if (kind != QueryFieldKind::Text)
            return fail(QStringLiteral("查询条件不完整!"));
        return QueryCondition{field + space + op + QLatin1String(" '") + v + QLatin1Char('\''),
                              column + QLatin1String(" like ") + SqlTextLiteral(QLatin1Char('%') + v + QLatin1Char('%'))};
    }
    switch (kind) {
    case QueryFieldKind::Text:
        return QueryCondition{field + space + op + QLatin1String(" '") + v + QLatin1Char('\''),
                              column + space + sqlOp + space + SqlTextLiteral(v)};
    case QueryFieldKind::Numeric:
        // The value stands in the statement as it is: only a number may.
        if (!isNumber(v))
            return fail(QStringLiteral("“%1”不是数字，不能与数值字段比较！").arg(value));
        return QueryCondition{field + space + op + space + value, column + sqlOp + v};
    case QueryFieldKind::Date:
        // For the file engine, both sides go through format() with the same pattern, so the
        // comparison is made on the formatted text.
        if (isAccess) {
            return QueryCondition{QStringLiteral("format(%1,%2) %3 format('%4',%2)").arg(field, kDatePattern, op, v),
                                  QStringLiteral("format(%1,%2) %3 format(%4,%2)")
                                      .arg(column, kDatePattern, sqlOp, SqlTextLiteral(v))};
        }
        return QueryCondition{field + space + op + QLatin1String(" '") + v + QLatin1Char('\''),
                              column + space + sqlOp + space + SqlTextLiteral(v)};
    case QueryFieldKind::Other:
        break;
    }
    return fail(QStringLiteral("查询条件不完整!"));
}

// Case-insensitive whole-word search anywhere in `source`. For example, "select * from t WHERE
// a=1" with "b=2" gives "select * from t WHERE a=1 and  (b=2)". A blank condition returns `source`
// unchanged.
QString AppendWhereClause(const QString &source, const QString &condition)
{
    if (condition.trimmed().isEmpty())
        return source;
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    if (where.match(source).hasMatch())
        return source + QLatin1String(" and  (") + condition + QLatin1Char(')');
    return source + QLatin1String("  where    ") + condition;
}

// The first entry's join is forced to None whatever the caller passed, so whereCondition never
// starts with and/or.
void QueryConditionList::add(QueryJoin join, const QueryCondition &condition)
{
    m_entries.append(Entry{m_entries.isEmpty() ? QueryJoin::None : join, condition});
}

// Out-of-range indexes are ignored.
void QueryConditionList::removeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    // The first entry has nothing to join to.
    if (!m_entries.isEmpty())
        m_entries.first().join = QueryJoin::None;
}

QString QueryConditionList::displayText(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &e = m_entries.at(index);
    switch (e.join) {
    case QueryJoin::And: return QStringLiteral("并且 ") + e.condition.text;
    case QueryJoin::Or: return QStringLiteral("或者  ") + e.condition.text;
    case QueryJoin::None: break;
    }
    return e.condition.text;
}

// Example: entries [None "a=1", Or "b=2", And "c=3"] give "a=1 or  b=2 and c=3". An empty list
// gives "", which AppendWhereClause treats as no condition.
QString QueryConditionList::whereCondition() const
{
    QString out;
    for (const Entry &e : m_entries) {
        switch (e.join) {
        case QueryJoin::And: out += QLatin1String(" and "); break;
        case QueryJoin::Or: out += QLatin1String(" or  "); break;
        case QueryJoin::None: break;
        }
        out += e.condition.sql;
    }
    return out;
}

}  // namespace vl
