#include "syscom/sqlcipher/ImageCheck.h"

#include "syscom/sqlcipher/PlainImage.h"

#include <sqlite3.h>

#include <QHashFunctions>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vl {

namespace {

// ---- values as SQLite stores them in a record ----------------------------------------------

enum class Kind { Null, Integer, Real, Text, Blob };

struct Value {
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    const char *bytes = nullptr;
    int size = 0;
};

enum class Collation { Binary, NoCase, RTrim };

// The class SQLite orders values by first: NULL, numbers, text, blobs.
int classOf(Kind kind)
{
    switch (kind) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Real: return 1;
    case Kind::Text: return 2;
    case Kind::Blob: return 3;
    }
    return 0;
}

int compareBytes(const char *a, int na, const char *b, int nb)
{
    const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
    return c != 0 ? c : na - nb;
}

// SQLite's NOCASE: ASCII letters folded, every other byte as it is.
int compareNoCase(const char *a, int na, const char *b, int nb)
{
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z')
            y = y - 'A' + 'a';
        if (x != y)
            return int(x) - int(y);
    }
    return na - nb;
}

int trimmedSize(const char *s, int n)
{
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

// As SQLite compares two stored values of an index column.
int compareValues(const Value &a, const Value &b, Collation collation)
{
    const int ca = classOf(a.kind);
    const int cb = classOf(b.kind);
    if (ca != cb)
        return ca - cb;
    switch (a.kind) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Real:
        if (a.kind == Kind::Integer && b.kind == Kind::Integer)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        {
            const double x = a.kind == Kind::Integer ? double(a.integer) : a.real;
            const double y = b.kind == Kind::Integer ? double(b.integer) : b.real;
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case Kind::Text:
        switch (collation) {
        case Collation::Binary: return compareBytes(a.bytes, a.size, b.bytes, b.size);
        case Collation::NoCase: return compareNoCase(a.bytes, a.size, b.bytes, b.size);
        case Collation::RTrim:
            return compareBytes(a.bytes, trimmedSize(a.bytes, a.size), b.bytes, trimmedSize(b.bytes, b.size));
        }
        return 0;
    case Kind::Blob: return compareBytes(a.bytes, a.size, b.bytes, b.size);
    }
    return 0;
}

// One hash of a value, the same whether it was read from a table row through SQL or from an index
// entry's bytes: a real that is a whole number may be stored as an integer.
size_t hashValue(const Value &v, size_t seed)
{
    switch (v.kind) {
    case Kind::Null: return qHash(quint64(0x6e756c6c), seed);
    case Kind::Integer: return qHash(quint64(v.integer), seed ^ 1);
    case Kind::Real:
        if (v.real >= -9.2233720368547758e18 && v.real < 9.2233720368547758e18 && v.real == std::floor(v.real))
            return qHash(quint64(qint64(v.real)), seed ^ 1);
        {
            quint64 bits = 0;
            std::memcpy(&bits, &v.real, sizeof bits);
            return qHash(bits, seed ^ 2);
        }
    case Kind::Text: return qHashBits(v.bytes, size_t(v.size), seed ^ 3);
    case Kind::Blob: return qHashBits(v.bytes, size_t(v.size), seed ^ 4);
    }
    return seed;
}

// The hash of an index entry: its key values, then the row's rowid. Entries are added up, so the
// sum of a multiset does not depend on the order the entries are met in.
quint64 hashEntry(const Value *keys, int count, qint64 rowid)
{
    size_t h = 0x4b56;
    for (int i = 0; i < count; ++i)
        h = hashValue(keys[i], h);
    h = qHash(quint64(rowid), h);
    // splitmix64's finaliser, so that the sum mixes every bit
    quint64 z = quint64(h) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

Value valueOf(sqlite3_stmt *stmt, int column)
{
    Value v;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = Kind::Integer;
        v.integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        v.kind = Kind::Real;
        v.real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
        v.kind = Kind::Text;
        v.bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        v.size = sqlite3_column_bytes(stmt, column);
        break;
    case SQLITE_BLOB:
        v.kind = Kind::Blob;
        v.bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        v.size = sqlite3_column_bytes(stmt, column);
        break;
    default: break;
    }
    return v;
}

// ---- what is to be checked -------------------------------------------------------------------

struct IndexColumn {
    QString name;
    Collation collation = Collation::Binary;
    bool descending = false;
};

struct IndexInfo {
    QString name;
    QString table;
    qint64 rootPage = 0;
    bool unique = false;
    QString condition;  // of a partial index; empty otherwise
    std::vector<IndexColumn> columns;
    // What the two sides found.
    quint64 tableSum = 0;
    qint64 tableCount = 0;
    quint64 indexSum = 0;
    qint64 indexCount = 0;
};

struct Schema {
    bool readable = true;  // false: an index this check cannot read; SQLite's integrity check runs
    std::vector<IndexInfo> indexes;
    QStringList tables;    // with indexes, in the order met
};

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_rc == SQLITE_OK; }
    bool next()
    {
        m_rc = sqlite3_step(m_stmt);
        return m_rc == SQLITE_ROW;
    }
    // True when the rows came to their end rather than to an error.
    bool done() const { return m_rc == SQLITE_DONE; }
    sqlite3_stmt *get() const { return m_stmt; }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// The condition of a partial index from its CREATE INDEX statement: what follows "WHERE" after
// the column list. Empty when the statement does not read that way.
QString conditionOf(const QString &sql)
{
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    int depth = 0;
    QChar quote;
    qsizetype close = -1;
    for (qsizetype i = open; i < sql.size() && close < 0; ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            close = i;
        }
    }
    static const QRegularExpression where(QStringLiteral("^\\s*where\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const auto m = where.match(sql.mid(close + 1));
    return close > 0 && m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// True when `table` is an ordinary table whose rows are read by rowid.
bool hasPlainRowid(sqlite3 *db, const QString &table)
{
    Statement columns(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (columns.next()) {
        const QString name = columns.text(1).toLower();
        if (name == QLatin1String("rowid") || name == QLatin1String("_rowid_") || name == QLatin1String("oid"))
            return false;
    }
    return Statement(db, QStringLiteral("SELECT rowid FROM %1").arg(quoted(table))).ok();
}

Schema readSchema(sqlite3 *db)
{
    Schema schema;
    {
        Statement encoding(db, QStringLiteral("PRAGMA encoding"));
        if (!encoding.next() || encoding.text(0) != QLatin1String("UTF-8"))
            schema.readable = false;
    }
    Statement indexes(db, QStringLiteral("SELECT name, tbl_name, rootpage, sql FROM sqlite_master WHERE type='index'"));
    while (schema.readable && indexes.next()) {
        IndexInfo index;
        index.name = indexes.text(0);
        index.table = indexes.text(1);
        index.rootPage = indexes.integer(2);
        const QString sql = indexes.text(3);
        if (!schema.tables.contains(index.table)) {
            if (!hasPlainRowid(db, index.table)) {
                schema.readable = false;
                break;
            }
            schema.tables << index.table;
        }
        Statement list(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(index.table)));
        bool partial = false;
        while (list.next()) {
            if (list.text(1) == index.name) {
                index.unique = list.integer(2) != 0;
                partial = list.integer(4) != 0;
            }
        }
        if (partial) {
            index.condition = conditionOf(sql);
            if (index.condition.isEmpty())
                schema.readable = false;
        }
        Statement columns(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(index.name)));
        while (columns.next()) {
            if (columns.integer(5) == 0)
                continue;  // the rowid that ends every entry
            const QString collation = columns.text(4).toUpper();
            IndexColumn column;
            column.name = columns.text(2);
            column.descending = columns.integer(3) != 0;
            column.collation = collation == QLatin1String("NOCASE") ? Collation::NoCase
                               : collation == QLatin1String("RTRIM") ? Collation::RTrim
                                                                     : Collation::Binary;
            if (columns.integer(1) < 0
                || (collation != QLatin1String("BINARY") && collation != QLatin1String("NOCASE")
                    && collation != QLatin1String("RTRIM")))
                schema.readable = false;  // an expression, or a collation of its own
            index.columns.push_back(column);
        }
        if (index.columns.empty() || index.rootPage < 2)
            schema.readable = false;
        schema.indexes.push_back(std::move(index));
    }
    if (!indexes.done() && schema.readable)
        schema.readable = false;
    return schema;
}

// ---- reading an index's b-tree from its pages ----------------------------------------------

quint32 be16(const unsigned char *p) { return quint32(p[0]) << 8 | p[1]; }
quint32 be32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// A varint at `p` (at most `left` bytes); returns its length, 0 when it runs past the end.
int varint(const unsigned char *p, qint64 left, quint64 &value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (i >= left)
            return 0;
        if (i == 8) {
            value = (value << 8) | p[i];
            return 9;
        }
        value = (value << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

class IndexReader
{
public:
    IndexReader(const PlainImage &image, int pageSize, IndexInfo &index, const std::atomic<bool> &stop)
        : m_data(reinterpret_cast<const unsigned char *>(image.data())), m_pageSize(pageSize),
          m_pageCount(image.size() / pageSize), m_index(index), m_stop(stop),
          m_visited(size_t(m_pageCount + 1), false)
    {
        const int reserve = m_data[20];
        m_usable = pageSize - reserve;
        m_maxLocal = (m_usable - 12) * 64 / 255 - 23;
        m_minLocal = (m_usable - 12) * 32 / 255 - 23;
        m_keys.resize(index.columns.size() + 1);
        m_previous.resize(index.columns.size() + 1);
    }

    // Reads every entry in order; false with `page` and `detail` set when the index is damaged.
    bool read(qint64 &page, QString &detail)
    {
        if (!walk(m_index.rootPage, 0)) {
            page = m_badPage;
            detail = m_detail;
            return false;
        }
        return true;
    }

private:
    bool bad(qint64 page, const QString &what)
    {
        m_badPage = page;
        m_detail = QStringLiteral("索引 %1 的第 %2 页%3").arg(m_index.name).arg(page).arg(what);
        return false;
    }

    bool walk(qint64 page, int depth)
    {
        if (m_stop.load(std::memory_order_relaxed))
            return true;  // another part of the check has failed already
        if (page < 1 || page > m_pageCount || depth > 40 || m_visited[size_t(page)])
            return bad(page, QStringLiteral("在索引中出现了不止一次，或不在文件中。"));
        m_visited[size_t(page)] = true;
        const unsigned char *p = m_data + (page - 1) * m_pageSize;
        const int header = page == 1 ? 100 : 0;
        const int type = p[header];
        if (type != 0x02 && type != 0x0a)
            return bad(page, QStringLiteral("不是索引页。"));
        const bool interior = type == 0x02;
        const int cells = int(be16(p + header + 3));
        const int pointers = header + (interior ? 12 : 8);
        if (pointers + 2 * cells > m_usable)
            return bad(page, QStringLiteral("的单元数不对。"));
        for (int i = 0; i < cells; ++i) {
            const int offset = int(be16(p + pointers + 2 * i));
            if (offset < pointers + 2 * cells || offset >= m_usable)
                return bad(page, QStringLiteral("的单元位置越界。"));
            const unsigned char *cell = p + offset;
            qint64 left = m_usable - offset;
            if (interior) {
                if (left < 4 || !walk(be32(cell), depth + 1))
                    return left < 4 ? bad(page, QStringLiteral("的单元越界。")) : false;
                cell += 4;
                left -= 4;
            }
            if (!entry(page, cell, left))
                return false;
        }
        return !interior || walk(be32(p + header + 8), depth + 1);
    }

    // The payload of the cell at `cell`, gathered from its overflow pages when it has them.
    bool payload(qint64 page, const unsigned char *cell, qint64 left, const unsigned char *&bytes, qint64 &size)
    {
        quint64 total = 0;
        const int n = varint(cell, left, total);
        if (n == 0 || total > quint64(m_pageCount) * quint64(m_usable))
            return bad(page, QStringLiteral("的单元长度不对。"));
        cell += n;
        left -= n;
        size = qint64(total);
        qint64 local = size;
        if (size > m_maxLocal) {
            const qint64 k = m_minLocal + (size - m_minLocal) % (m_usable - 4);
            local = k <= m_maxLocal ? k : m_minLocal;
        }
        if (local + (local < size ? 4 : 0) > left)
            return bad(page, QStringLiteral("的单元越界。"));
        if (local == size) {
            bytes = cell;
            return true;
        }
        // The previous entry may still point into the other buffer.
        std::string &buffer = m_buffers[m_nextBuffer];
        m_nextBuffer ^= 1;
        buffer.assign(reinterpret_cast<const char *>(cell), size_t(local));
        qint64 next = be32(cell + local);
        while (qint64(buffer.size()) < size) {
            if (next < 1 || next > m_pageCount || m_visited[size_t(next)])
                return bad(page, QStringLiteral("的溢出页链断了。"));
            m_visited[size_t(next)] = true;
            const unsigned char *overflow = m_data + (next - 1) * m_pageSize;
            const qint64 part = std::min<qint64>(m_usable - 4, size - qint64(buffer.size()));
            buffer.append(reinterpret_cast<const char *>(overflow + 4), size_t(part));
            next = be32(overflow);
        }
        bytes = reinterpret_cast<const unsigned char *>(buffer.data());
        return true;
    }

    bool entry(qint64 page, const unsigned char *cell, qint64 left)
    {
        const unsigned char *bytes = nullptr;
        qint64 size = 0;
        if (!payload(page, cell, left, bytes, size))
            return false;
        // The record: its header's length, the fields' serial types, then their bodies.
        quint64 headerSize = 0;
        int n = varint(bytes, size, headerSize);
        if (n == 0 || qint64(headerSize) > size || qint64(headerSize) < n)
            return bad(page, QStringLiteral("的记录头不对。"));
        qint64 at = n;
        qint64 body = qint64(headerSize);
        const size_t fields = m_keys.size();
        for (size_t i = 0; i < fields; ++i) {
            quint64 type = 0;
            n = at < qint64(headerSize) ? varint(bytes + at, qint64(headerSize) - at, type) : 0;
            if (n == 0)
                return bad(page, QStringLiteral("的记录字段数不对。"));
            at += n;
            Value &v = m_keys[i];
            v = Value();
            qint64 width = 0;
            if (type == 0) {
                v.kind = Kind::Null;
            } else if (type <= 6 || type == 8 || type == 9) {
                static const int widths[] = {0, 1, 2, 3, 4, 6, 8};
                width = type <= 6 ? widths[type] : 0;
                if (body + width > size)
                    return bad(page, QStringLiteral("的记录越界。"));
                qint64 x = 0;
                if (width > 0) {
                    x = static_cast<signed char>(bytes[body]);
                    for (qint64 k = 1; k < width; ++k)
                        x = (x << 8) | bytes[body + k];
                }
                v.kind = Kind::Integer;
                v.integer = type == 8 ? 0 : type == 9 ? 1 : x;
            } else if (type == 7) {
                width = 8;
                if (body + width > size)
                    return bad(page, QStringLiteral("的记录越界。"));
                quint64 bits = 0;
                for (int k = 0; k < 8; ++k)
                    bits = (bits << 8) | bytes[body + k];
                v.kind = Kind::Real;
                std::memcpy(&v.real, &bits, sizeof bits);
            } else if (type >= 12) {
                width = qint64((type - 12) / 2);
                if (body + width > size)
                    return bad(page, QStringLiteral("的记录越界。"));
                v.kind = type % 2 ? Kind::Text : Kind::Blob;
                v.bytes = reinterpret_cast<const char *>(bytes + body);
                v.size = int(width);
            } else {
                return bad(page, QStringLiteral("的记录字段类型不对。"));
            }
            body += width;
        }
        const Value &rowid = m_keys.back();
        if (at != qint64(headerSize) || rowid.kind != Kind::Integer)
            return bad(page, QStringLiteral("的记录字段数不对。"));
        const int keyCount = int(m_index.columns.size());
        if (m_index.indexCount > 0 && !ascending(keyCount))
            return bad(page, QStringLiteral("中第 %1 项的顺序不对。").arg(m_index.indexCount + 1));
        m_index.indexSum += hashEntry(m_keys.data(), keyCount, rowid.integer);
        ++m_index.indexCount;
        std::swap(m_keys, m_previous);
        return true;
    }

    // True when the entry just read follows the previous one: greater in the index's order (the
    // rowid deciding between equal keys), and with a key of its own in a unique index.
    bool ascending(int keyCount) const
    {
        bool hasNull = false;
        for (int i = 0; i < keyCount; ++i) {
            const IndexColumn &column = m_index.columns[size_t(i)];
            int c = compareValues(m_previous[size_t(i)], m_keys[size_t(i)], column.collation);
            if (column.descending)
                c = -c;
            if (m_keys[size_t(i)].kind == Kind::Null)
                hasNull = true;
            if (c < 0)
                return true;
            if (c > 0)
                return false;
        }
        // Equal keys: the rowid decides, unless the index is unique.
        if (m_index.unique && !hasNull)
            return false;
        return m_previous.back().integer < m_keys.back().integer;
    }

    const unsigned char *m_data;
    int m_pageSize;
    qint64 m_pageCount;
    int m_usable = 0;
    qint64 m_maxLocal = 0;
    qint64 m_minLocal = 0;
    IndexInfo &m_index;
    const std::atomic<bool> &m_stop;
    std::vector<bool> m_visited;
    std::vector<Value> m_keys;
    std::vector<Value> m_previous;
    std::string m_buffers[2];
    int m_nextBuffer = 0;
    qint64 m_badPage = 0;
    QString m_detail;
};

// ---- how much work each part is -------------------------------------------------------------

// Microseconds of work per page, measured on a large account set: SQLite's quick check per page
// of the file, reading a table through SQL and reading an index here per leaf page.
constexpr double kQuickCheckCost = 0.5;
constexpr double kTableCost = 4;
constexpr double kIndexCost = 5;

// About how many leaf pages the b-tree at `root` has, from its interior pages only (every leaf
// of a b-tree is equally deep). Only a guide for sharing the work: pages that do not read as a
// b-tree count as nothing here and are reported by the check itself.
qint64 leafPages(const PlainImage &image, int pageSize, qint64 root, qint64 &budget)
{
    const qint64 pageCount = image.size() / pageSize;
    if (root < 1 || root > pageCount || --budget < 0)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(image.data()) + (root - 1) * pageSize;
    const int header = root == 1 ? 100 : 0;
    const int type = p[header];
    if (type == 0x0a || type == 0x0d)
        return 1;
    if (type != 0x02 && type != 0x05)
        return 0;
    const int cells = int(be16(p + header + 3));
    if (header + 12 + 2 * cells > pageSize)
        return 0;
    const auto child = [&](int i) -> qint64 {
        if (i == cells)
            return be32(p + header + 8);
        const int offset = int(be16(p + header + 12 + 2 * i));
        return offset + 4 <= pageSize ? be32(p + offset) : 0;
    };
    const qint64 first = child(0);
    if (first >= 1 && first <= pageCount) {
        const int childType = reinterpret_cast<const unsigned char *>(image.data())[(first - 1) * pageSize];
        if (childType == 0x0a || childType == 0x0d)
            return cells + 1;
    }
    qint64 leaves = 0;
    for (int i = 0; i <= cells; ++i)
        leaves += leafPages(image, pageSize, child(i), budget);
    return leaves;
}

// ---- the entries a table's rows make -------------------------------------------------------

// The rows of a table with rowids from `first` to `last`: a share of a table read by one thread.
struct RowRange {
    QString table;
    qint64 first = 0;
    qint64 last = 0;
};

// Reads the rows of `range` one by one and adds up, for each index of their table, the entries
// the rows make (under `sums`, as other threads read other rows of the table).
bool addTableEntries(sqlite3 *db, const RowRange &range, const std::vector<IndexInfo *> &indexes, std::mutex &sums,
                     const std::atomic<bool> &stop, QString &detail)
{
    QStringList columns{QStringLiteral("rowid")};
    std::vector<std::vector<int>> keyColumns;
    std::vector<int> conditionColumn;
    for (IndexInfo *index : indexes) {
        std::vector<int> keys;
        for (const IndexColumn &column : index->columns) {
            const QString name = quoted(column.name);
            qsizetype at = columns.indexOf(name);
            if (at < 0) {
                at = columns.size();
                columns << name;
            }
            keys.push_back(int(at));
        }
        keyColumns.push_back(std::move(keys));
        if (index->condition.isEmpty()) {
            conditionColumn.push_back(-1);
        } else {
            conditionColumn.push_back(int(columns.size()));
            columns << QStringLiteral("CASE WHEN (%1) THEN 1 ELSE 0 END").arg(index->condition);
        }
    }
    // NOT INDEXED: the rows themselves, never an index that happens to hold the columns.
    Statement rows(db, QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN %3 AND %4")
                           .arg(columns.join(QLatin1Char(',')), quoted(range.table))
                           .arg(range.first)
                           .arg(range.last));
    if (!rows.ok()) {
        detail = QStringLiteral("无法读取表 %1：%2").arg(range.table, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    std::vector<quint64> sum(indexes.size(), 0);
    std::vector<qint64> count(indexes.size(), 0);
    std::vector<Value> keys;
    qint64 row = 0;
    while (rows.next()) {
        if ((++row & 0xfff) == 0 && stop.load(std::memory_order_relaxed))
            return true;
        const qint64 rowid = sqlite3_column_int64(rows.get(), 0);
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (conditionColumn[i] >= 0 && sqlite3_column_int(rows.get(), conditionColumn[i]) == 0)
                continue;
            keys.clear();
            for (const int column : keyColumns[i])
                keys.push_back(valueOf(rows.get(), column));
            sum[i] += hashEntry(keys.data(), int(keys.size()), rowid);
            ++count[i];
        }
    }
    {
        std::lock_guard lock(sums);
        for (size_t i = 0; i < indexes.size(); ++i) {
            indexes[i]->tableSum += sum[i];
            indexes[i]->tableCount += count[i];
        }
    }
    if (!rows.done()) {
        detail = QStringLiteral("读取表 %1 时出错：%2").arg(range.table, QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

// The first page number a message of SQLite's checks names ("Page 7: ...", "On tree page 7 cell
// 2: ..."), or 0.
qint64 pageNamedIn(const QString &message)
{
    static const QRegularExpression page(QStringLiteral("[Pp]age (\\d+)"));
    const auto m = page.match(message);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// Runs a check pragma ("PRAGMA quick_check(1)"); false with the result set when it finds damage.
bool pragmaCheck(sqlite3 *db, const char *pragma, ImageCheckResult &result)
{
    Statement check(db, QString::fromLatin1(pragma));
    if (check.next() && check.text(0) == QLatin1String("ok"))
        return true;
    result.detail = check.ok() && sqlite3_column_text(check.get(), 0) ? check.text(0) : QString::fromUtf8(sqlite3_errmsg(db));
    result.page = pageNamedIn(result.detail);
    return false;
}

struct Connection {
    explicit Connection(const PlainImage &image, QString &errText) : db(image.open(errText)) {}
    ~Connection() { sqlite3_close(db); }
    sqlite3 *db;
};

}  // namespace

ImageCheckResult CheckPlainImage(const PlainImage &image, int pageSize, const std::function<void(int, int)> &partDone)
{
    ImageCheckResult result;
    QString errText;
    Connection main(image, errText);
    if (!main.db) {
        result.detail = errText;
        return result;
    }
    Schema schema = readSchema(main.db);
    if (!schema.readable) {
        result.whole = pragmaCheck(main.db, "PRAGMA integrity_check(1)", result);
        return result;
    }

    // The parts of the check, taken in turn by two threads, longest first (each one's length
    // guessed from the pages it reads); the first failure stops the rest.
    struct Part {
        double cost;
        std::function<bool(sqlite3 *, ImageCheckResult &)> run;
    };
    std::vector<Part> parts;
    const qint64 pageCount = image.size() / pageSize;
    qint64 budget = pageCount;
    parts.push_back({kQuickCheckCost * double(pageCount),
                     [](sqlite3 *db, ImageCheckResult &r) { return pragmaCheck(db, "PRAGMA quick_check(1)", r); }});
    std::atomic<bool> stop{false};
    for (IndexInfo &index : schema.indexes) {
        const double cost = kIndexCost * double(leafPages(image, pageSize, index.rootPage, budget));
        parts.push_back({cost, [&image, pageSize, &index, &stop](sqlite3 *, ImageCheckResult &r) {
                             return IndexReader(image, pageSize, index, stop).read(r.page, r.detail);
                         }});
    }
    std::vector<std::vector<IndexInfo *>> byTable(size_t(schema.tables.size()));
    for (IndexInfo &index : schema.indexes)
        byTable[size_t(schema.tables.indexOf(index.table))].push_back(&index);
    std::vector<double> tableCosts;
    double total = 0;
    for (const Part &part : parts)
        total += part.cost;
    for (const QString &table : schema.tables) {
        Statement root(main.db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type='table' AND name=?1"));
        sqlite3_bind_text(root.get(), 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        tableCosts.push_back(root.next() ? kTableCost * double(leafPages(image, pageSize, root.integer(0), budget)) : 0);
        total += tableCosts.back();
    }
    // A large table is read in shares of its rowids, so that both threads end about together.
    std::mutex sums;
    std::vector<RowRange> ranges;
    for (qsizetype t = 0; t < schema.tables.size(); ++t) {
        const double cost = tableCosts[size_t(t)];
        const int shares = int(std::clamp(std::ceil(cost / std::max(total / 12, 1.0)), 1.0, 16.0));
        qint64 lowest = 0;
        qint64 highest = 0;
        {
            Statement bounds(main.db, QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(quoted(schema.tables[t])));
            if (bounds.next()) {
                lowest = bounds.integer(0);
                highest = bounds.integer(1);
            }
        }
        const double width = (double(highest) - double(lowest)) / shares;
        for (int i = 0; i < shares; ++i) {
            // The first and the last share reach to the ends of the rowids.
            const qint64 first = i == 0 ? std::numeric_limits<qint64>::min() : lowest + qint64(width * i);
            const qint64 last = i == shares - 1 ? std::numeric_limits<qint64>::max() : lowest + qint64(width * (i + 1)) - 1;
            ranges.push_back({schema.tables[t], first, last});
            parts.push_back({cost / shares, [&, t, range = ranges.size() - 1](sqlite3 *db, ImageCheckResult &r) {
                                 return addTableEntries(db, ranges[range], byTable[size_t(t)], sums, stop, r.detail);
                             }});
        }
    }
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.cost > b.cost; });
    std::mutex mutex;
    size_t next = 0;
    size_t finished = 0;
    bool failed = false;
    const auto work = [&](sqlite3 *db, bool reports) {
        for (;;) {
            size_t part = 0;
            {
                std::lock_guard lock(mutex);
                if (failed || next >= parts.size())
                    return;
                part = next++;
            }
            ImageCheckResult found;
            if (!parts[part].run(db, found)) {
                std::lock_guard lock(mutex);
                if (!failed)
                    result = found;
                failed = true;
                stop = true;
                return;
            }
            size_t done = 0;
            {
                std::lock_guard lock(mutex);
                done = ++finished;
            }
            if (reports && partDone)
                partDone(int(done), int(parts.size()));
        }
    };
    std::thread helper([&] {
        QString ignored;
        Connection own(image, ignored);
        if (own.db)
            work(own.db, false);
    });
    work(main.db, true);
    helper.join();
    if (failed)
        return result;

    for (const IndexInfo &index : schema.indexes) {
        if (index.indexCount != index.tableCount) {
            result.detail = QStringLiteral("索引 %1 有 %2 项，而表 %3 应在其中有 %4 项。")
                                .arg(index.name)
                                .arg(index.indexCount)
                                .arg(index.table)
                                .arg(index.tableCount);
            return result;
        }
        if (index.indexSum != index.tableSum) {
            result.detail = QStringLiteral("索引 %1 的内容与表 %2 的行不符。").arg(index.name, index.table);
            return result;
        }
    }
    result.whole = true;
    return result;
}

}  // namespace vl
