#include "syscom/sqlcipher/SqlCipherDriver.h"

#include "syscom/files/FailureText.h"
#include "syscom/sqlcipher/LibPq.h"
#include "syscom/sqlcipher/PageCheck.h"

#include <sqlite3.h>

#include <QAtomicInt>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#ifndef SQLITE_HAS_CODEC
#error "SQLITE_HAS_CODEC must be defined: without it sqlite3_key is not declared"
#endif

namespace vl {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString sqliteMessage(sqlite3 *db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

// The native error code of this driver's errors: SQLite's result code, marked as SQLite's so
// that it is never taken for another engine's number (SqliteCodeOf).
const QLatin1String kSqliteCodeMark("sqlite:");
QString sqliteCodeText(int code) { return kSqliteCodeMark + QString::number(code); }

// The error for a statement of `driver` that failed with `rc` (see the open files below): a
// failure that shows the account set damaged is worded as damage.
QSqlError statementError(SqlCipherDriver *driver, sqlite3 *db, const QString &what, int rc, QSqlError::ErrorType type);
// Empty, or the text a statement that would write is refused with: the file is damaged.
QString writeRefusal(const SqlCipherDriver *driver);

// ---- column kinds --------------------------------------------------------------------------

enum class Kind { Unknown, Integer, Real, Text, Date, DateTime, Blob };

Kind kindOfDecl(const char *decl)
{
    if (!decl)
        return Kind::Unknown;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP"))
        return Kind::DateTime;
    if (t.startsWith("DATE"))
        return Kind::Date;
    if (t.contains("INT"))
        return Kind::Integer;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM") || t.contains("DEC"))
        return Kind::Real;
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB"))
        return Kind::Text;
    if (t.contains("BLOB"))
        return Kind::Blob;
    return Kind::Unknown;
}

QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return QMetaType(QMetaType::LongLong);
    case Kind::Real: return QMetaType(QMetaType::Double);
    case Kind::Text: return QMetaType(QMetaType::QString);
    case Kind::Date: return QMetaType(QMetaType::QDate);
    case Kind::DateTime: return QMetaType(QMetaType::QDateTime);
    case Kind::Blob: return QMetaType(QMetaType::QByteArray);
    case Kind::Unknown: break;
    }
    return QMetaType(QMetaType::QString);
}

// Stored dates are ISO text; older rows may carry a time on a date column or none on a
// date-time column, and both are read. Dates typed into SQL text ('2024-3-7', '2024/3/7 9:05')
// are read too, as the database engine the SQL was written for reads them.
QDateTime parseDateTime(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), kDateFormat);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        static const QRegularExpression loose(QStringLiteral(
            "^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
        const auto m = loose.match(text);
        if (m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            if (d.isValid() && t.isValid())
                dt = QDateTime(d, t);
        }
    }
    return dt;
}

QDate parseDate(const QString &text)
{
    // "yyyy-MM-dd", with or without a time after it, is what nearly every row holds: read it
    // digit by digit (QDate::fromString costs about a microsecond and a half a row).
    if (text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = text[i].unicode();
            digits = digits && c >= u'0' && c <= u'9';
            parts[i < 4 ? 0 : i < 7 ? 1 : 2] = parts[i < 4 ? 0 : i < 7 ? 1 : 2] * 10 + (c - u'0');
        }
        if (digits && QDate::isValid(parts[0], parts[1], parts[2]))
            return QDate(parts[0], parts[1], parts[2]);
    }
    const QDate d = QDate::fromString(text.left(10), kDateFormat);
    return d.isValid() ? d : parseDateTime(text).date();
}

QVariant columnValue(sqlite3_stmt *stmt, int i, Kind kind)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QVariant(metaTypeOf(kind));
    case SQLITE_INTEGER: {
        const qlonglong v = sqlite3_column_int64(stmt, i);
        if (kind == Kind::Real)
            return double(v);
        return v;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        break;
    }
    // Text is stored as UTF-8: read it as such (asking SQLite for UTF-16 would convert it there first).
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    const QString text = QString::fromUtf8(utf8, sqlite3_column_bytes(stmt, i));
    if (kind == Kind::Date) {
        const QDate d = parseDate(text);
        if (d.isValid())
            return d;
    } else if (kind == Kind::DateTime) {
        const QDateTime dt = parseDateTime(text);
        if (dt.isValid())
            return dt;
    }
    return text;
}

// ---- functions over stored dates -----------------------------------------------------------

// The argument as a date-time: ISO text, or a number of days since 1899-12-30 (a date serial).
QDateTime argDateTime(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return parseDateTime(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v))));
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(qint64(serial * 86400000.0 + (serial >= 0 ? 0.5 : -0.5)));
    }
    default:
        return {};
    }
}

// The date of a stored value. Text that starts with a valid "yyyy-MM-dd" is that date, whatever
// follows; this is the form nearly every row holds, so it is read without building a QDateTime
// (the indexes on year(), month() and day() call this for every row they cover). Other forms go
// through the general reading above.
QDate argDate(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) >= 10) {
        const auto *t = sqlite3_value_text(v);
        auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9'; };
        if (digit(0) && digit(1) && digit(2) && digit(3) && t[4] == '-' && digit(5) && digit(6) && t[7] == '-'
            && digit(8) && digit(9)) {
            const int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
            const int m = (t[5] - '0') * 10 + (t[6] - '0');
            const int d = (t[8] - '0') * 10 + (t[9] - '0');
            if (QDate::isValid(y, m, d))
                return QDate(y, m, d);
        }
    }
    return argDateTime(v).date();
}

template <int Part>
void datePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QDate d = argDate(argv[0]);
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

// format(value, pattern) for the patterns stored SQL uses: date patterns written with
// y, m, d, h, n (minutes), s, where m and mm stand for minutes right after an hour or right
// before seconds ("yyyy-mm-dd hh:mm:ss"); numeric patterns such as "0.00" or "#,##0.00".
QString formatDatePattern(const QDateTime &dt, const QString &pattern)
{
    struct Token {
        QChar letter;  // y, m, d, h, n, s; null for literal text
        int count;
        QString text;
    };
    static const QString letters = QStringLiteral("ymdhns");
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        if (letters.contains(c))
            tokens.append(Token{c, n, QString()});
        else
            tokens.append(Token{QChar(), n, pattern.mid(i, n)});
        i += n;
    }
    auto neighbour = [&tokens](qsizetype from, int step) {
        for (qsizetype j = from + step; j >= 0 && j < tokens.size(); j += step) {
            if (!tokens[j].letter.isNull())
                return tokens[j].letter;
        }
        return QChar();
    };

    const QDate d = dt.date();
    const QTime t = dt.time();
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    auto number = [&pad](int v, int count) { return count >= 2 ? pad(v, 2) : QString::number(v); };
    QString out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &tk = tokens[i];
        QChar c = tk.letter;
        if (c == QLatin1Char('m') && tk.count <= 2
            && (neighbour(i, -1) == QLatin1Char('h') || neighbour(i, 1) == QLatin1Char('s')))
            c = QLatin1Char('n');
        if (c.isNull())
            out += tk.text;
        else if (c == QLatin1Char('y'))
            out += tk.count >= 3 ? QString::number(d.year()) : pad(d.year() % 100, 2);
        else if (c == QLatin1Char('m'))
            out += number(d.month(), tk.count);
        else if (c == QLatin1Char('d'))
            out += number(d.day(), tk.count);
        else if (c == QLatin1Char('h'))
            out += number(t.hour(), tk.count);
        else if (c == QLatin1Char('n'))
            out += number(t.minute(), tk.count);
        else
            out += number(t.second(), tk.count);
    }
    return out;
}

void formatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL
        ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])))
        : QString();
    QString out;
    const int type = sqlite3_value_type(argv[0]);
    static const QRegularExpression numericPattern(QStringLiteral("^[#,0]*(\\.([0#]+))?$"));
    const auto numeric = numericPattern.match(pattern);
    if (!pattern.isEmpty() && numeric.hasMatch() && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        const int decimals = int(numeric.captured(2).size());
        QLocale c(QLocale::C);
        // "#,##0" groups the thousands; without a comma the digits stand together.
        c.setNumberOptions(pattern.contains(QLatin1Char(',')) ? QLocale::DefaultNumberOptions
                                                              : QLocale::OmitGroupSeparator);
        out = c.toString(sqlite3_value_double(argv[0]), 'f', decimals);
    } else if (const QDateTime dt = argDateTime(argv[0]); !pattern.isEmpty() && type == SQLITE_TEXT && dt.isValid()) {
        out = formatDatePattern(dt, pattern);
    } else {
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    }
    const QByteArray utf8 = out.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void nowFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray utf8 = QDateTime::currentDateTime().toString(kDateTimeFormat).toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterAccountSetFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "year", 1, flags, nullptr, datePartFunction<0>, nullptr, nullptr);
    sqlite3_create_function(db, "month", 1, flags, nullptr, datePartFunction<1>, nullptr, nullptr);
    sqlite3_create_function(db, "day", 1, flags, nullptr, datePartFunction<2>, nullptr, nullptr);
    sqlite3_create_function(db, "format", 1, flags, nullptr, formatFunction, nullptr, nullptr);
    sqlite3_create_function(db, "format", 2, flags, nullptr, formatFunction, nullptr, nullptr);
    sqlite3_create_function(db, "now", 0, SQLITE_UTF8, nullptr, nowFunction, nullptr, nullptr);
}

namespace {

// "select top 5 a from t order by b" -> "select a from t order by b limit 5"
QString rewriteTop(const QString &sql)
{
    static const QRegularExpression top(QStringLiteral("^\\s*select\\s+top\\s+(\\d+)\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = top.match(sql);
    if (!m.hasMatch())
        return sql;
    QString rest = sql.mid(m.capturedEnd());
    while (!rest.isEmpty() && (rest.back().isSpace() || rest.back() == QLatin1Char(';')))
        rest.chop(1);
    return QLatin1String("select ") + rest + QLatin1String(" limit ") + m.captured(1);
}

}  // namespace

// ---- result ------------------------------------------------------------------------------

class SqlCipherResult : public QSqlResult
{
public:
    explicit SqlCipherResult(const SqlCipherDriver *driver)
        : QSqlResult(driver), m_driver(const_cast<SqlCipherDriver *>(driver))
    {
        m_driver->m_results.append(this);
    }

    ~SqlCipherResult() override
    {
        finalize();
        if (m_driver)
            m_driver->m_results.removeAll(this);
    }

    // Called by the driver before it closes the file: no statement may outlive the connection.
    void detach()
    {
        finalize();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        m_driver = nullptr;
    }

    QVariant handle() const override { return QVariant::fromValue<void *>(m_stmt); }

protected:
    bool reset(const QString &query) override { return prepare(query) && exec(); }

    bool prepare(const QString &query) override
    {
        finalize();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        if (!m_driver || !m_driver->m_db) {
            setLastError(QSqlError(QStringLiteral("Driver not open"), QString(), QSqlError::ConnectionError));
            return false;
        }
        const QString sql = rewriteTop(query);
        const void *tail = nullptr;
        const int rc = sqlite3_prepare16_v2(m_driver->m_db, sql.constData(), int((sql.size() + 1) * sizeof(QChar)),
                                            &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            setLastError(statementError(m_driver, m_driver->m_db, QStringLiteral("Unable to prepare statement"), rc,
                                        QSqlError::StatementError));
            finalize();
            return false;
        }
        if (tail && !QStringView(static_cast<const QChar *>(tail)).trimmed().isEmpty()
            && QStringView(static_cast<const QChar *>(tail)).trimmed() != QLatin1String(";")) {
            setLastError(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                                   QSqlError::StatementError));
            finalize();
            return false;
        }
        return true;
    }

    bool exec() override
    {
        if (!m_stmt) {
            setLastError(QSqlError(QStringLiteral("No statement prepared"), QString(), QSqlError::StatementError));
            return false;
        }
        clearRows();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);

        const QList<QVariant> values = boundValues();
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (values.size() != expected) {
            setLastError(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError));
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            if (bindOne(i + 1, values[i]) != SQLITE_OK) {
                setLastError(QSqlError(QStringLiteral("Unable to bind parameters"), sqliteMessage(m_driver->m_db),
                                       QSqlError::StatementError));
                return false;
            }
        }

        // Nothing more is written to a file found damaged: what is written could only spread it.
        if (!sqlite3_stmt_readonly(m_stmt)) {
            if (const QString refusal = writeRefusal(m_driver); !refusal.isEmpty()) {
                setLastError(QSqlError(refusal, QString(), QSqlError::StatementError, sqliteCodeText(SQLITE_CORRUPT)));
                return false;
            }
        }

        m_kinds.clear();
        const int columns = sqlite3_column_count(m_stmt);
        for (int i = 0; i < columns; ++i)
            m_kinds.push_back(kindOfDecl(sqlite3_column_decltype(m_stmt, i)));

        m_pending = false;
        m_done = false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_pending = true;
        } else if (rc == SQLITE_DONE) {
            m_done = true;
        } else {
            reportStepError(rc);
            sqlite3_reset(m_stmt);
            return false;
        }
        m_rowsAffected = columns > 0 ? -1 : sqlite3_changes(m_driver->m_db);
        setSelect(columns > 0);
        setActive(true);
        return true;
    }

    bool fetch(int index) override
    {
        if (index < 0)
            return false;
        if (isForwardOnly()) {
            if (index < at())
                return false;
            // The current row is read from the statement when asked for (data()), so a caller
            // that reads a few columns pays for those alone.
            while (at() < index) {  // BeforeFirstRow (-1) and AfterLastRow (-2) are below any index
                m_current.clear();
                if (!step()) {
                    m_onRow = false;
                    return false;
                }
                m_onRow = true;
                setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
            }
            return true;
        }
        while (int(m_cache.size()) <= index) {
            QList<QVariant> row;
            if (!stepInto(row))
                break;
            m_cache.push_back(std::move(row));
        }
        if (index >= int(m_cache.size())) {
            setAt(QSql::AfterLastRow);
            return false;
        }
        setAt(index);
        return true;
    }

    bool fetchNext() override
    {
        if (at() == QSql::AfterLastRow)
            return false;
        return fetch(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
    }

    bool fetchPrevious() override
    {
        if (isForwardOnly() || at() <= 0)
            return false;
        return fetch(at() - 1);
    }

    bool fetchFirst() override
    {
        if (isForwardOnly() && at() != QSql::BeforeFirstRow)
            return at() == 0;
        return fetch(0);
    }

    bool fetchLast() override
    {
        if (isForwardOnly()) {
            // The statement runs past the last row, so each row is kept before the next step.
            bool any = at() >= 0;  // the current row is the last one when none follows
            if (m_onRow && m_current.isEmpty())
                readRow(m_current);
            QList<QVariant> row;
            while (stepInto(row)) {
                m_current = row;
                setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
                any = true;
            }
            m_onRow = false;
            return any;
        }
        QList<QVariant> row;
        while (stepInto(row))
            m_cache.push_back(row);
        if (m_cache.empty())
            return false;
        setAt(int(m_cache.size()) - 1);
        return true;
    }

    QVariant data(int field) override
    {
        if (onStatementRow())
            return field >= 0 && field < int(m_kinds.size()) ? columnValue(m_stmt, field, m_kinds[size_t(field)]) : QVariant();
        const QList<QVariant> *row = currentRow();
        if (!row || field < 0 || field >= row->size())
            return {};
        return row->at(field);
    }

    bool isNull(int field) override
    {
        if (onStatementRow())
            return field < 0 || field >= int(m_kinds.size()) || sqlite3_column_type(m_stmt, field) == SQLITE_NULL;
        const QList<QVariant> *row = currentRow();
        return !row || field < 0 || field >= row->size() || row->at(field).isNull();
    }

    int size() override { return -1; }
    int numRowsAffected() override { return m_rowsAffected; }

    QVariant lastInsertId() const override
    {
        if (!m_driver || !m_driver->m_db)
            return {};
        return qlonglong(sqlite3_last_insert_rowid(m_driver->m_db));
    }

    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!m_stmt)
            return rec;
        const int columns = sqlite3_column_count(m_stmt);
        for (int i = 0; i < columns; ++i) {
            const QString name = QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(m_stmt, i)));
            const QString table = sqlite3_column_table_name16(m_stmt, i)
                ? QString(reinterpret_cast<const QChar *>(sqlite3_column_table_name16(m_stmt, i)))
                : QString();
            QSqlField field(name, metaTypeOf(i < int(m_kinds.size()) ? m_kinds[i]
                                                                     : kindOfDecl(sqlite3_column_decltype(m_stmt, i))),
                            table);
            rec.append(field);
        }
        return rec;
    }

    void detachFromResultSet() override
    {
        if (m_stmt)
            sqlite3_reset(m_stmt);
    }

public:
    // The statement of a forward-only result standing on its current row, or null.
    sqlite3_stmt *currentStatement() const { return onStatementRow() ? m_stmt : nullptr; }

    // fetchNext() of a forward-only query, called straight by RowStream: false when the query
    // is not forward-only.
    bool nextRow()
    {
        if (!isForwardOnly() || at() == QSql::AfterLastRow || !isActive())
            return false;
        m_current.clear();
        if (!step()) {
            m_onRow = false;
            setAt(QSql::AfterLastRow);
            return false;
        }
        m_onRow = true;
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }

private:
    bool onStatementRow() const { return isForwardOnly() && m_onRow && m_stmt && at() >= 0 && m_current.isEmpty(); }

    // Steps the statement onto its next row; false at the end or on an error.
    bool step()
    {
        if (!m_stmt || m_done)
            return false;
        if (m_pending) {
            m_pending = false;
            return true;
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            reportStepError(rc);
        m_done = true;
        return false;
    }

    void readRow(QList<QVariant> &row)
    {
        const int columns = sqlite3_column_count(m_stmt);
        row.resize(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = columnValue(m_stmt, i, m_kinds[size_t(i)]);
    }

    const QList<QVariant> *currentRow() const
    {
        if (at() < 0)
            return nullptr;
        if (isForwardOnly())
            return &m_current;
        return at() < int(m_cache.size()) ? &m_cache[size_t(at())] : nullptr;
    }

    // Reads the next row of the statement into `row`; false at the end or on an error.
    bool stepInto(QList<QVariant> &row)
    {
        if (!m_stmt || m_done)
            return false;
        if (!m_pending) {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_DONE) {
                m_done = true;
                return false;
            }
            if (rc != SQLITE_ROW) {
                reportStepError(rc);
                m_done = true;
                return false;
            }
        }
        m_pending = false;
        readRow(row);
        return true;
    }

    int bindOne(int pos, const QVariant &value)
    {
        if (value.isNull())
            return sqlite3_bind_null(m_stmt, pos);
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_stmt, pos, value.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(m_stmt, pos, qint64(value.toULongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_stmt, pos, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(m_stmt, pos, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDate:
            return bindText(pos, value.toDate().toString(kDateFormat));
        case QMetaType::QDateTime:
            return bindText(pos, value.toDateTime().toString(kDateTimeFormat));
        case QMetaType::QTime:
            return bindText(pos, value.toTime().toString(QStringLiteral("HH:mm:ss")));
        default:
            return bindText(pos, value.toString());
        }
    }

    int bindText(int pos, const QString &text)
    {
        return sqlite3_bind_text16(m_stmt, pos, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }

    void reportStepError(int rc)
    {
        setLastError(statementError(m_driver, m_driver ? m_driver->m_db : nullptr, QStringLiteral("Unable to fetch row"), rc,
                                    rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QSqlError::ConnectionError
                                                                              : QSqlError::StatementError));
    }

    void clearRows()
    {
        m_cache.clear();
        m_current.clear();
        m_onRow = false;
        m_pending = false;
        m_done = false;
    }

    void finalize()
    {
        if (m_stmt) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        clearRows();
    }

    SqlCipherDriver *m_driver = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<Kind> m_kinds;
    std::vector<QList<QVariant>> m_cache;  // scrollable results keep what they have read
    QList<QVariant> m_current;             // forward-only: the last row, kept once the statement ran past it
    bool m_onRow = false;                  // forward-only: the statement stands on the current row
    bool m_pending = false;                // exec() stepped onto a first row not yet handed out
    bool m_done = false;
    int m_rowsAffected = -1;
};

// ---- the connections open in this process ----------------------------------------------------

namespace {

struct OpenFile {
    const SqlCipherDriver *driver;
    QString path;  // absolute, as opened
    quint64 device;
    quint64 inode;
    QString key;  // to check its pages from their bytes
};

// The files found damaged in this session (by device and inode) and the text said about each.
struct DamagedFile {
    quint64 device;
    quint64 inode;
    QString text;
};
QList<DamagedFile> g_damagedFiles;  // guarded by g_openFilesMutex
QAtomicInt g_anyDamaged;            // to skip the lock while no file is damaged

QMutex g_openFilesMutex;
QList<OpenFile> g_openFiles;

bool identityOf(const QString &path, quint64 &device, quint64 &inode)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = quint64(st.st_dev);
    inode = quint64(st.st_ino);
    return true;
}

void noteOpen(const SqlCipherDriver *driver, const QString &path, const QString &key)
{
    OpenFile entry{driver, QFileInfo(path).absoluteFilePath(), 0, 0, key};
    identityOf(path, entry.device, entry.inode);
    QMutexLocker lock(&g_openFilesMutex);
    g_openFiles.append(entry);
}

void noteClosed(const SqlCipherDriver *driver)
{
    QMutexLocker lock(&g_openFilesMutex);
    g_openFiles.removeIf([driver](const OpenFile &f) { return f.driver == driver; });
}

// The file `driver` has open, as noted when it opened; false when it is not open.
bool openFileOf(const SqlCipherDriver *driver, OpenFile &file)
{
    QMutexLocker lock(&g_openFilesMutex);
    for (const OpenFile &f : std::as_const(g_openFiles)) {
        if (f.driver == driver) {
            file = f;
            return true;
        }
    }
    return false;
}

QString damageTextOf(const OpenFile &file)
{
    if (g_anyDamaged.loadRelaxed() == 0)
        return QString();
    QMutexLocker lock(&g_openFilesMutex);
    for (const DamagedFile &d : std::as_const(g_damagedFiles)) {
        if (d.device == file.device && d.inode == file.inode)
            return d.text;
    }
    return QString();
}

// Whether a statement that failed with `rc` and `message` may have met a damaged page: SQLite
// calls a page that does not hold together "malformed"; SQLCipher reports a page whose
// authentication fails only as a general "SQL logic error" (or, reading on, as malformed).
bool looksDamaged(int rc, const QString &message)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
        || (primary == SQLITE_ERROR && message == QString::fromUtf8(sqlite3_errstr(SQLITE_ERROR)));
}

// The first page of `file` whose bytes fail authentication (0: none), by checking every page.
qint64 forgedPageOf(sqlite3 *db, const OpenFile &file)
{
    if (file.key.isEmpty())
        return 0;
    int pageSize = 0;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        pageSize = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return std::max<qint64>(0, FirstForgedPage(file.path, file.key, pageSize > 0 ? pageSize : 1024));
}

QSqlError statementError(SqlCipherDriver *driver, sqlite3 *db, const QString &what, int rc, QSqlError::ErrorType type)
{
    const QString message = sqliteMessage(db);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    OpenFile file;
    if (!looksDamaged(code, message) || !driver || !openFileOf(driver, file))
        return QSqlError(what, message, type, sqliteCodeText(code));
    // Found once a session: later failures of the file are said in the same words.
    QString text = damageTextOf(file);
    if (text.isEmpty()) {
        // A general error is damage only when a page's bytes show it; a malformed page is damage
        // in any case (a page of zeros, say, which has no forged bytes to name).
        const qint64 page = forgedPageOf(db, file);
        if (page == 0 && (code & 0xff) == SQLITE_ERROR)
            return QSqlError(what, message, type, sqliteCodeText(code));
        const QString detail = (page > 0 ? QStringLiteral("第 %1 页未通过校验。").arg(page) : QString()) + what
            + QLatin1String(" (") + message + QLatin1Char(')');
        text = FailureText(Failure::Damaged, detail);
        QMutexLocker lock(&g_openFilesMutex);
        g_damagedFiles.append({file.device, file.inode, text});
        g_anyDamaged.storeRelaxed(1);
    }
    return QSqlError(text, QString(), QSqlError::StatementError, sqliteCodeText(code));
}

QString writeRefusal(const SqlCipherDriver *driver)
{
    if (g_anyDamaged.loadRelaxed() == 0)
        return QString();
    OpenFile file;
    return openFileOf(driver, file) ? damageTextOf(file) : QString();
}

}  // namespace

int SqliteCodeOf(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    return native.startsWith(kSqliteCodeMark) ? native.mid(kSqliteCodeMark.size()).toInt() : 0;
}

int SqlCipherDriver::openCount(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    quint64 device = 0, inode = 0;
    const bool exists = identityOf(path, device, inode);
    QMutexLocker lock(&g_openFilesMutex);
    int count = 0;
    for (const OpenFile &f : std::as_const(g_openFiles)) {
        if (f.path == absolute || (exists && f.device == device && f.inode == inode))
            ++count;
    }
    return count;
}

// ---- driver ------------------------------------------------------------------------------

SqlCipherDriver::SqlCipherDriver(QObject *parent) : QSqlDriver(parent) {}

SqlCipherDriver::~SqlCipherDriver() { close(); }

bool SqlCipherDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case BLOB:
    case Unicode:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool SqlCipherDriver::execSimple(const char *sql, QSqlError::ErrorType type, const QString &what)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    setLastError(QSqlError(what, err ? QString::fromUtf8(err) : sqliteMessage(m_db), type,
                           sqliteCodeText(sqlite3_extended_errcode(m_db))));
    sqlite3_free(err);
    return false;
}

qint64 PageCacheKiB(qint64 fileBytes)
{
    constexpr qint64 kLeastKiB = 32 * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    const qint64 quarterKiB = pages > 0 && pageBytes > 0 ? qint64(pages) / 4 * pageBytes / 1024 : kLeastKiB;
    // Enough for the customer table and the indexes the forms scan at 300,000 customers (the
    // finder's full scan stops decrypting again between 96 and 128 MiB there), with room for the
    // business records of the customers looked at; those records, the bulk of a large file, are
    // read a customer at a time and gain nothing from being kept whole.
    constexpr qint64 kMostKiB = 256 * 1024;
    const qint64 wholeFileKiB = fileBytes / 1024 + fileBytes / 1024 / 8 + 1024;  // with room to grow
    return std::max(kLeastKiB, std::min({wholeFileKiB, quarterKiB, kMostKiB}));
}

bool SqlCipherDriver::open(const QString &db, const QString &, const QString &password, const QString &, int,
                           const QString &connOpts)
{
    if (isOpen())
        close();
    setLastError(QSqlError());  // an earlier failed attempt is no concern of this one
    const QStringList options = connOpts.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const bool create = options.contains(QLatin1String("KV_CREATE"));
    const bool readOnly = options.contains(QLatin1String("KV_READONLY"));
    const bool plainText = options.contains(QLatin1String("KV_PLAINTEXT"));

    auto fail = [this](const QString &text, const QString &detail = QString()) {
        if (m_db) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        setLastError(QSqlError(text, detail, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    };

    const QFileInfo info(db);
    if (db.isEmpty())
        return fail(QStringLiteral("未指定数据库文件。"));
    if (!info.exists() && !create)
        return fail(QStringLiteral("找不到文件“%1”。").arg(db));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("“%1”不是一个文件。").arg(db));
    // An empty file would open as an empty database with any key: it is not an account set.
    if (info.exists() && info.size() == 0 && !create)
        return fail(QStringLiteral("“%1”不是数据库文件，或数据库密码不对。").arg(db));

    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(db.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite does not say why; a file the user may not read is the usual cause.
        const Failure kind = ::access(QFile::encodeName(db).constData(), R_OK) != 0 ? FailureOfErrno(errno) : Failure::Other;
        const QString text = QStringLiteral("无法打开数据库文件“%1”。").arg(db);
        return fail(kind == Failure::Other ? text : FailureText(kind, text), sqliteMessage(m_db));
    }

    // An account set is never written without a key; plain files are for tools and tests only.
    if (password.isEmpty() && !plainText)
        return fail(QStringLiteral("未提供数据库密码。"));
    if (!password.isEmpty() && KeyAccountSetHandle(m_db, password) != SQLITE_OK)
        return fail(QStringLiteral("无法设置数据库密码。"), sqliteMessage(m_db));

    // Without SQLCipher the key would be ignored and the file written in plain text.
    {
        sqlite3_stmt *stmt = nullptr;
        bool cipher = false;
        if (sqlite3_prepare_v2(m_db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)
            && *sqlite3_column_text(stmt, 0) != '\0')
            cipher = true;
        sqlite3_finalize(stmt);
        if (!cipher)
            return fail(QStringLiteral("数据库加密组件（SQLCipher）未在使用，拒绝打开。"));
    }

    sqlite3_busy_timeout(m_db, 10000);

    // A wrong key or a file of another kind shows only at the first read.
    {
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(m_db);
        sqlite3_free(err);
        if (rc == SQLITE_NOTADB)
            return fail(QStringLiteral("“%1”不是数据库文件，或数据库密码不对。").arg(db), detail);
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("无法读取数据库文件“%1”。").arg(db), detail);
    }

    // One file is the whole account set: rollback journal, never WAL.
    if (!readOnly && !execSimple("PRAGMA journal_mode=DELETE", QSqlError::ConnectionError, QStringLiteral("journal")))
        return fail(lastError().driverText(), lastError().databaseText());
    // A larger page cache only speeds reading up; without it the connection works all the same.
    const QByteArray cacheSize = "PRAGMA cache_size=-" + QByteArray::number(PageCacheKiB(info.size()));
    sqlite3_exec(m_db, cacheSize.constData(), nullptr, nullptr, nullptr);
    RegisterAccountSetFunctions(m_db);

    setOpen(true);
    setOpenError(false);
    noteOpen(this, db, password);
    return true;
}

void SqlCipherDriver::finishStatements()
{
    const auto results = m_results;
    for (SqlCipherResult *result : results)
        result->detach();
    m_results.clear();
}

void SqlCipherDriver::close()
{
    if (!m_db)
        return;
    finishStatements();
    noteClosed(this);
    if (sqlite3_close(m_db) != SQLITE_OK) {
        setLastError(QSqlError(QStringLiteral("Error closing database"), sqliteMessage(m_db), QSqlError::ConnectionError));
        sqlite3_close_v2(m_db);  // releases the file once the last statement is gone
    }
    m_db = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *SqlCipherDriver::createResult() const { return new SqlCipherResult(this); }

bool SqlCipherDriver::beginTransaction()
{
    // IMMEDIATE takes the write lock at once, so a second program instance waits (busy timeout)
    // instead of interleaving its own read-modify-write.
    return isOpen() && execSimple("BEGIN IMMEDIATE", QSqlError::TransactionError, QStringLiteral("Unable to begin transaction"));
}

bool SqlCipherDriver::commitTransaction()
{
    return isOpen() && execSimple("COMMIT", QSqlError::TransactionError, QStringLiteral("Unable to commit transaction"));
}

bool SqlCipherDriver::rollbackTransaction()
{
    // Queries still reading go on with their rows: SQLite keeps pending reads through a rollback.
    return isOpen() && execSimple("ROLLBACK", QSqlError::TransactionError, QStringLiteral("Unable to rollback transaction"));
}

QStringList SqlCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;
    QString sql;
    if (type & QSql::Tables)
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (type & QSql::Views)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
            + QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'");
    if (type & QSql::SystemTables)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION ALL "))
            + QStringLiteral("SELECT 'sqlite_master'");
    if (sql.isEmpty())
        return names;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return names;
}

QSqlRecord SqlCipherDriver::record(const QString &tablename) const
{
    QSqlRecord rec;
    if (!isOpen())
        return rec;
    sqlite3_stmt *stmt = nullptr;
    const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tablename, TableName));
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            const Kind kind = kindOfDecl(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
            QSqlField field(name, metaTypeOf(kind), tablename);
            field.setRequiredStatus(sqlite3_column_int(stmt, 3) ? QSqlField::Required : QSqlField::Optional);
            rec.append(field);
        }
    }
    sqlite3_finalize(stmt);
    return rec;
}

QSqlIndex SqlCipherDriver::primaryIndex(const QString &tablename) const
{
    QSqlIndex index(tablename);
    if (!isOpen())
        return index;
    sqlite3_stmt *stmt = nullptr;
    const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tablename, TableName));
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_int(stmt, 5) > 0) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
                index.append(QSqlField(name, metaTypeOf(kindOfDecl(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)))), tablename));
            }
        }
    }
    sqlite3_finalize(stmt);
    return index;
}

QString SqlCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString id = identifier;
    if (id.startsWith(QLatin1Char('"')) && id.endsWith(QLatin1Char('"')) && id.size() > 1)
        return id;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QVariant SqlCipherDriver::handle() const { return QVariant::fromValue<void *>(m_db); }

namespace {
// A query of the server's driver (QPSQL) keeps its rows in libpq's result: the text of a field
// is read from there, as the server sent it. A forward-only query holds its current row alone.
struct ServerField {
    const char *text = nullptr;
    int size = 0;
};
ServerField serverFieldOf(const QSqlQuery &query, int column)
{
    if (!query.result() || !query.isValid())
        return {};
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0)
        return {};
    const PGresult *result = *static_cast<PGresult *const *>(handle.constData());
    const libpq::Functions *pq = result ? libpq::Load() : nullptr;  // loaded by Qt's driver
    if (!pq || column < 0 || column >= pq->nfields(result))
        return {};
    const int row = pq->ntuples(result) == 1 ? 0 : query.at();
    if (row < 0 || row >= pq->ntuples(result) || pq->getisnull(result, row, column))
        return {};
    return {pq->getvalue(result, row, column), pq->getlength(result, row, column)};
}
}  // namespace

CurrentRow::CurrentRow(const QSqlQuery &query)
    : m_query(&query), m_result(dynamic_cast<const SqlCipherResult *>(query.result()))
{
}

QByteArrayView CurrentRow::text(int column) const
{
    if (!m_result) {
        const ServerField field = serverFieldOf(*m_query, column);
        return field.text ? QByteArrayView(field.text, field.size) : QByteArrayView();
    }
    sqlite3_stmt *stmt = m_result->currentStatement();
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(stmt, column)) : QByteArrayView();
}

qint64 CurrentRow::integer(int column) const
{
    if (!m_result) {
        const ServerField field = serverFieldOf(*m_query, column);
        return field.text ? QByteArray(field.text, field.size).toLongLong() : 0;
    }
    sqlite3_stmt *stmt = m_result->currentStatement();
    if (!stmt || column < 0 || column >= sqlite3_column_count(stmt))
        return 0;
    return sqlite3_column_int64(stmt, column);
}

bool CurrentRow::isNull(int column) const
{
    if (!m_result)
        return m_query->isNull(column);
    sqlite3_stmt *stmt = m_result->currentStatement();
    return !stmt || column < 0 || column >= sqlite3_column_count(stmt) || sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

RowStream::RowStream(QSqlQuery &query) : CurrentRow(query), m_stream(&query) {}

bool RowStream::next()
{
    if (m_result && m_stream->isForwardOnly())
        return const_cast<SqlCipherResult *>(m_result)->nextRow();
    return m_stream->next();
}

QByteArrayView CurrentText(const QSqlQuery &query, int column) { return CurrentRow(query).text(column); }

qint64 CurrentInteger(const QSqlQuery &query, int column) { return CurrentRow(query).integer(column); }

QByteArray SqlCipherKey(const QString &passphrase)
{
    const QByteArray digest = QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Sha256);
    return "x'" + digest.toHex().toUpper() + "'";
}

int KeyAccountSetHandle(sqlite3 *db, const QString &passphrase)
{
    const QByteArray key = SqlCipherKey(passphrase);
    return sqlite3_key(db, key.constData(), int(key.size()));
}

void CacheLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    ::tzset();
}

void registerSqlCipherDriver()
{
    static const bool registered = [] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(kSqlCipherDriverName),
                                        new QSqlDriverCreator<SqlCipherDriver>);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace vl
