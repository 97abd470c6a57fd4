#include "app/lookup/CustomerFinder.h"

#include "app/lookup/SearchIndex.h"
#include "app/lookup/SearchText.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace kv {

QString ContainsPattern(const QString &keyword)
{
    QString pattern;
    pattern.reserve(keyword.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : keyword) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

namespace {

// The birth date is read as its stored text (yyyy-MM-dd, possibly with a time after it), which
// spares turning 100,000 texts into dates and back.
const QString kSelectRows = QStringLiteral(
    "select ID,number1,name1,jm,address,tel1,tel2,yb,lxr,substr(birthdate,1,10) from Acustom where ID in (");
constexpr int kRowsPerRead = 500;

// No keyword finds every customer with something to search in, in order of number (reminder
// maintenance picks a customer from them all).
const QString kEveryCustomer = QStringLiteral(
    "select ID from Acustom where number1 is not null or jm is not null or name1 is not null"
    " or address is not null or tel1 is not null or tel2 is not null or tel3 is not null order by ID");

// Index keys from `prefix` on: every key that starts with it (all keys are valid text, so all
// sort below the last code point).
QString upperBound(const QString &prefix) { return prefix + QString::fromUcs4(U"\U0010FFFF", 1); }

bool hasAsciiLetter(const QString &text)
{
    for (const QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

// The customers found so far, each with its best rank and its name.
class Ranking
{
public:
    void add(qint64 id, int rank, const QString &name)
    {
        auto found = m_at.constFind(id);
        if (found == m_at.cend()) {
            m_at.insert(id, m_entries.size());
            m_entries.push_back(Entry{id, rank, name, QString()});
        } else if (rank < m_entries[*found].rank) {
            m_entries[*found].rank = rank;
        }
    }
    bool contains(qint64 id) const { return m_at.contains(id); }

    QList<qint64> ordered()
    {
        for (Entry &e : m_entries)
            e.order = NameOrderKey(e.name);
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            if (const int c = a.order.compare(b.order); c != 0)
                return c < 0;
            if (const int c = a.name.compare(b.name); c != 0)
                return c < 0;
            return a.id < b.id;
        });
        QList<qint64> ids;
        ids.reserve(qsizetype(m_entries.size()));
        for (const Entry &e : m_entries)
            ids.append(e.id);
        return ids;
    }

private:
    struct Entry {
        qint64 id;
        int rank;
        QString name;
        QString order;
    };
    std::vector<Entry> m_entries;
    QHash<qint64, size_t> m_at;
};

}  // namespace

Outcome CustomerFinder::rank(const QString &keyword, QList<qint64> &out)
{
    out.clear();
    // Customers saved by another program since the last search get their keys first. A file that
    // cannot be written (read-only) is searched with the keys it has.
    QString ignored;
    UpdateSearchIndex(m_cn, ignored);

    Ranking found;
    // Adds every row of `sql` (ID, name1 first) with `rank`.
    auto addAll = [&](const QString &sql, const QVariantList &values, int rank) {
        QSqlQuery q = m_cn.exec(sql, values);
        if (!q.isActive())
            return false;
        while (q.next())
            found.add(q.value(0).toLongLong(), rank, q.value(1).toString());
        return true;
    };

    const QString typed = keyword.trimmed();
    if (typed.isEmpty()) {
        QSqlQuery q = m_cn.exec(kEveryCustomer);
        if (!q.isActive())
            return fail();
        while (q.next())
            out.append(q.value(0).toLongLong());
        return Outcome::Done;
    }

    if (!addAll(QStringLiteral("select ID,name1 from Acustom where number1=?"), {typed}, ExactCode)
        || !addAll(QStringLiteral("select ID,name1 from Acustom where name1=?"), {typed}, ExactName))
        return fail();

    // Name, pinyin code and code: the index gives the customers with a key in one of the
    // keyword's prefix ranges; the matcher then says whether and where the keyword matches.
    const std::u32string key = SearchKeyOf(typed);
    QSet<qint64> checked;
    for (const QString &prefix : KeywordIndexPrefixes(key)) {
        QSqlQuery q = m_cn.exec(QStringLiteral("select k.custom_id,a.name1,a.jm,a.number1 from CustomerSearchKey k"
                                               " join Acustom a on a.ID=k.custom_id"
                                               " where k.skey>=? and k.skey<? and k.kind=0"),
                                {prefix, upperBound(prefix)});
        if (!q.isActive())
            return fail();
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            if (checked.contains(id))
                continue;
            checked.insert(id);
            const QString name = q.value(1).toString();
            const NamePlace inName = MatchName(SearchUnitsOf(name), key);
            const std::u32string jm = SearchKeyOf(q.value(2).toString());
            const size_t inJm = jm.find(key);
            if (inName == NamePlace::Start || inJm == 0)
                found.add(id, NamePrefix, name);
            else if (inName == NamePlace::Inside || inJm != std::u32string::npos
                     || SearchKeyOf(q.value(3).toString()).find(key) != std::u32string::npos)
                found.add(id, Contains, name);
        }
    }

    // Telephone numbers by their digits.
    if (IsPhoneKeyword(typed)) {
        const QString digits = PhoneDigitsOf(typed);
        if (!digits.isEmpty()
            && !addAll(QStringLiteral("select k.custom_id,a.name1 from CustomerSearchKey k join Acustom a on a.ID=k.custom_id"
                                      " where k.skey>=? and k.skey<? and k.kind=1"),
                       {digits, upperBound(digits)}, Contains))
            return fail();
    }

    // The address as typed, anywhere in it: LIKE ignores the letter case of A to Z; a keyword
    // without those letters is found by a plain substring search, which is faster.
    const bool byLike = hasAsciiLetter(typed);
    if (!addAll(byLike ? QStringLiteral("select ID,name1 from Acustom where address like ? escape '\\'")
                       : QStringLiteral("select ID,name1 from Acustom where instr(address,?)>0"),
                {byLike ? ContainsPattern(typed) : typed}, Contains))
        return fail();

    out = found.ordered();
    return Outcome::Done;
}

Outcome CustomerFinder::findIds(const QString &keyword, int limit, QList<qint64> &out)
{
    const Outcome ranked = rank(keyword, out);
    if (out.size() > limit)
        out.resize(limit);
    return ranked;
}

void FoundCustomers::clear()
{
    m_ids.clear();
    m_ends.clear();
    m_text.clear();
}

void FoundCustomers::append(qint64 id, const QByteArrayView (&fields)[FieldCount])
{
    m_ids.push_back(id);
    for (const QByteArrayView &f : fields) {
        m_text.append(f);
        m_ends.push_back(quint32(m_text.size()));
    }
}

void FoundCustomers::append(const FoundCustomers &other, int row)
{
    m_ids.push_back(other.id(row));
    for (int f = 0; f < FieldCount; ++f) {
        const size_t at = size_t(row) * FieldCount + f;
        m_text.append(QByteArrayView(other.m_text.constData() + other.m_ends[at] - other.length(at), other.length(at)));
        m_ends.push_back(quint32(m_text.size()));
    }
}

Outcome CustomerFinder::readRows(const QList<qint64> &ids, FoundCustomers &out)
{
    out.clear();
    for (qsizetype from = 0; from < ids.size(); from += kRowsPerRead) {
        const qsizetype n = std::min<qsizetype>(kRowsPerRead, ids.size() - from);
        QVariantList values;
        values.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            values << ids[from + i];
        QSqlQuery q = m_cn.exec(kSelectRows + QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                                values);
        if (!q.isActive())
            return fail();
        // Read straight from the statement: no QVariant and no QString per field.
        FoundCustomers chunk;
        QHash<qint64, int> rowOf;
        QByteArrayView fields[FoundCustomers::FieldCount];
        while (q.next()) {
            for (int f = 0; f < FoundCustomers::FieldCount; ++f)
                fields[f] = vl::CurrentText(q, f + 1);
            rowOf.insert(vl::CurrentInteger(q, 0), chunk.size());
            chunk.append(vl::CurrentInteger(q, 0), fields);
        }
        if (q.lastError().isValid())
            return fail(vl::describeError(q.lastError()));
        for (qsizetype i = 0; i < n; ++i) {
            const auto row = rowOf.constFind(ids[from + i]);
            if (row != rowOf.cend())  // a customer deleted meanwhile is left out
                out.append(chunk, *row);
        }
    }
    return Outcome::Done;
}

Outcome CustomerFinder::find(const QString &keyword, FoundCustomers &out)
{
    out.clear();
    QList<qint64> ids;
    if (const Outcome ranked = rank(keyword, ids); ranked != Outcome::Done)
        return ranked;
    return readRows(ids, out);
}

Outcome CustomerFinder::find(const QString &keyword, QList<FoundCustomer> &out)
{
    out.clear();
    FoundCustomers rows;
    if (const Outcome read = find(keyword, rows); read != Outcome::Done)
        return read;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        FoundCustomer c;
        c.id = rows.id(i);
        c.number1 = rows.field(i, FoundCustomers::Number1);
        c.name1 = rows.field(i, FoundCustomers::Name1);
        c.jm = rows.field(i, FoundCustomers::Jm);
        c.address = rows.field(i, FoundCustomers::Address);
        c.tel1 = rows.field(i, FoundCustomers::Tel1);
        c.tel2 = rows.field(i, FoundCustomers::Tel2);
        c.yb = rows.field(i, FoundCustomers::Yb);
        c.lxr = rows.field(i, FoundCustomers::Lxr);
        c.birthDate = rows.field(i, FoundCustomers::BirthDate);
        out.append(std::move(c));
    }
    return Outcome::Done;
}

}  // namespace kv
