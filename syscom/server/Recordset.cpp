/*
 * Runs one SQL statement through Qt SQL, copies every result row into a Data block that all copies
 * of a Recordset share, and then answers navigation, field and value requests from that in-memory
 * copy. Open is the only step that touches the database: it clears the old rows, runs the
 * statement under a StatementWatch, records column names and type numbers, and refines
 * text-declared columns by their first value. The Move methods change only Data::position, and
 * Value, isBOF and isEOF read it. Command::Execute and Recordset::open both go through Open, and
 * ValueText formats single values for display.
 */
#include "syscom/server/Recordset.h"

#include "syscom/server/ServerTimeLimits.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace vl {

namespace {

// Maps a Qt value type to a FieldTypes number. Every integer width, including 64-bit and char
// types, becomes Integer, and anything unlisted becomes Variant, so SmallInt, Numeric and Currency
// never come out of this switch.
int typeNumberOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldTypes::VarWChar;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldTypes::Integer;
    case QMetaType::Float:
        return FieldTypes::Single;
    case QMetaType::Double:
        return FieldTypes::Double;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldTypes::Date;
    case QMetaType::QTime:
        return FieldTypes::DBTime;
    case QMetaType::Bool:
        return FieldTypes::Boolean;
    case QMetaType::QByteArray:
        return FieldTypes::LongVarBinary;
    default:
        return FieldTypes::Variant;
    }
}

// A column the engine declared as text (or not at all) but that holds numbers, as an
// expression such as count(*) does, is reported by what its values are.
int refinedType(int declared, const QList<QList<QVariant>> &rows, int column)
{
    // Only the first non-null value of the column is examined. For example, with rows [null], [42
    // as LongLong] and declared 202, the value 42 gives Integer (3). If the first non-null value
    // is "abc", or the column is all null, the result stays 202.
    if (declared != FieldTypes::VarWChar)
        return declared;
    for (const auto &row : rows) {
        const QVariant &v = row.at(column);
        if (v.isNull())
            continue;
        const int numeric = typeNumberOf(v.metaType());
        return numeric == FieldTypes::Integer || numeric == FieldTypes::Double ? numeric : declared;
    }
    return declared;
}

}  // namespace

// The state behind every copy of one recordset. names, types and each row have the same length, so
// a column index is valid for all three at once.
struct Recordset::Data {
    int state = adStateClosed;
    QString source;
    QString connectionName;
    CursorTypeEnum cursor = adOpenForwardOnly;
    LockTypeEnum lock = adLockReadOnly;
    QStringList names;
    QList<int> types;
    QList<QList<QVariant>> rows;
    int position = 0;  // -1 before the first record, rows.size() after the last
    QString error;
    bool timedOut = false;

    // A record is current only while the recordset is open and position lies within 0 to
    // rows.size() - 1.
    bool onRecord() const { return state == adStateOpen && position >= 0 && position < rows.size(); }
};

Recordset Recordset::create()
{
    Recordset rs;
    rs.d = std::make_shared<Data>();
    return rs;
}

Recordset Recordset::open(const QString &source, const QSqlDatabase &connection, CursorTypeEnum cursor,
                          LockTypeEnum lock)
{
    Recordset rs = create();
    rs.Open(source, connection, cursor, lock);
    return rs;
}

bool Recordset::Open(const QString &source, const QSqlDatabase &connection, CursorTypeEnum cursor, LockTypeEnum lock)
{
    // A "nothing" recordset gets its own Data here; copies taken while it was nothing still hold
    // no Data and do not see it.
    if (!d)
        d = std::make_shared<Data>();
    // Closing first means that a failed Open never leaves rows from an earlier statement readable.
    Close();
    d->source = source;
    d->connectionName = connection.connectionName();
    d->cursor = cursor;
    d->lock = lock;
    d->error.clear();
    d->timedOut = false;
    // Nothing is run and no watch is started; the recordset stays closed with this error text.
    if (!connection.isValid() || !connection.isOpen()) {
        d->error = QStringLiteral("连接未打开，不能执行语句。");
        return false;
    }

    // A server that stops answering is given up after the statement time limit.
    StatementWatch watch(connection);
    // Shared failure path. It uses the fallback text when describeError gives nothing and puts the
    // time-out text in front when the watch cut the connection. It also drops any rows already
    // read, and the state stays closed because Close ran above.
    auto failed = [&](const QSqlError &error, const QString &fallback) {
        d->error = describeError(error);
        if (d->error.isEmpty())
            d->error = fallback;
        if (watch.timedOut()) {
            d->timedOut = true;
            d->error = watch.timeoutText(d->error);
        }
        d->names.clear();
        d->types.clear();
        d->rows.clear();
        return false;
    };
    // The query is declared after the watch, so it is destroyed first, and the watch covers both
    // exec and the whole fetch loop until the function returns.
    QSqlQuery query(connection);
    // Every row is copied out, so the driver never needs a scrollable cursor; backward moves work
    // on the in-memory copy.
    query.setForwardOnly(true);
    if (!query.exec(source))
        return failed(query.lastError(), QStringLiteral("语句执行失败。"));
    // An update or similar statement returns true while the state stays closed, so RecordCount()
    // is 0.
    if (!query.isSelect())
        return true;  // ran; there are no rows to hold

    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        d->names << record.fieldName(i);
        d->types << typeNumberOf(record.field(i).metaType());
    }
    const int columns = record.count();
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        d->rows << std::move(row);
    }
    // A fetch error, for example a socket shut down by the watch partway through the rows, only
    // shows after next() stops.
    if (query.lastError().isValid())
        return failed(query.lastError(), QStringLiteral("读取记录失败。"));
    // A driver may not support finish(); the rows are all read by now either way.
    query.finish();
    // Refinement has to wait until all rows are read, because it looks at the values themselves.
    for (int i = 0; i < columns; ++i)
        d->types[i] = refinedType(d->types[i], d->rows, i);
    // With no rows, position 0 makes both isBOF() and isEOF() true.
    d->position = 0;
    d->state = adStateOpen;
    return true;
}

void Recordset::Close()
{
    if (!d)
        return;
    // Source, connection name and error text are kept, so errorText() still reports why a failed
    // Open left the recordset closed.
    d->state = adStateClosed;
    d->names.clear();
    d->types.clear();
    d->rows.clear();
    d->position = 0;
}

int Recordset::State() const { return d ? d->state : adStateClosed; }
QString Recordset::errorText() const { return d ? d->error : QString(); }
bool Recordset::TimedOut() const { return d && d->timedOut; }
QString Recordset::Source() const { return d ? d->source : QString(); }

QSqlDatabase Recordset::ActiveConnection() const
{
    // When the named connection has been removed, an invalid handle comes back; passing false
    // never reopens a closed connection.
    if (!d || d->connectionName.isEmpty() || !QSqlDatabase::contains(d->connectionName))
        return {};
    return QSqlDatabase::database(d->connectionName, false);
}

CursorTypeEnum Recordset::CursorType() const { return d ? d->cursor : adOpenForwardOnly; }
LockTypeEnum Recordset::LockType() const { return d ? d->lock : adLockReadOnly; }
int Recordset::FieldCount() const { return d ? int(d->names.size()) : 0; }

QString Recordset::FieldName(int index) const
{
    return d && index >= 0 && index < d->names.size() ? d->names.at(index) : QString();
}

int Recordset::FieldIndex(const QString &name) const
{
    if (!d)
        return -1;
    // Blanks around the name are ignored, and the first match wins when two columns share a name.
    const QString wanted = name.trimmed();
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Recordset::FieldType(int index) const
{
    return d && index >= 0 && index < d->types.size() ? d->types.at(index) : FieldTypes::Variant;
}

int Recordset::FieldType(const QString &name) const { return FieldType(FieldIndex(name)); }
int Recordset::RecordCount() const { return d && d->state == adStateOpen ? int(d->rows.size()) : 0; }
int Recordset::AbsolutePosition() const { return d ? d->position : 0; }

bool Recordset::isBOF() const
{
    // Also true when the recordset is closed or empty. A position of -1 is reached only by
    // MovePrevious from the first record.
    return !d || d->state != adStateOpen || d->rows.isEmpty() || d->position < 0;
}

bool Recordset::isEOF() const
{
    return !d || d->state != adStateOpen || d->rows.isEmpty() || d->position >= d->rows.size();
}

bool Recordset::MoveFirst()
{
    if (!d || d->state != adStateOpen)
        return false;
    d->position = 0;
    return !d->rows.isEmpty();
}

bool Recordset::MoveNext()
{
    // With 3 rows at position 2, the call moves to 3 and returns false, and isEOF() becomes true.
    // A further call returns false without moving.
    if (!d || d->state != adStateOpen || d->position >= d->rows.size())
        return false;
    ++d->position;
    return d->onRecord();
}

bool Recordset::MovePrevious()
{
    // Refused on forward-only cursors. From position 0 it moves to -1, returns false and makes
    // isBOF() true.
    if (!d || d->state != adStateOpen || d->cursor == adOpenForwardOnly || d->position < 0)
        return false;
    --d->position;
    return d->onRecord();
}

bool Recordset::MoveLast()
{
    if (!d || d->state != adStateOpen || d->rows.isEmpty())
        return false;
    // Returns false on an empty set and leaves position unchanged.
    d->position = int(d->rows.size()) - 1;
    return true;
}

QVariant Recordset::Value(int index) const
{
    // Checking against names keeps an out-of-range index from reaching row.at().
    if (!d || !d->onRecord() || index < 0 || index >= d->names.size())
        return {};
    return d->rows.at(d->position).at(index);
}

QVariant Recordset::Value(const QString &name) const { return Value(FieldIndex(name)); }

Recordset Command::Execute() const
{
    // Runs with the default forward-only, read-only options, and returns a closed recordset
    // carrying the error text on failure.
    return Recordset::open(CommandText, ActiveConnection);
}

QString ValueText(const QVariant &value)
{
    // Null gives empty text, before any type is looked at.
    if (value.isNull())
        return QString(QLatin1String(""));
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Uses 15 significant digits, so a stored 0.1 reads "0.1" and not 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

}  // namespace vl
