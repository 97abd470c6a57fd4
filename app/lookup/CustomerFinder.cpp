#include "app/lookup/CustomerFinder.h"

#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QSqlError>
#include <QSqlQuery>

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

// Customers are read in the order of their number: the table is stored in that order, so the
// order costs no sort. The birth date is read as its stored text (yyyy-MM-dd, possibly with a
// time after it), which spares turning 100,000 texts into dates and back.
const QString kSelect = QStringLiteral(
    "select ID,number1,name1,jm,address,tel1,tel2,yb,lxr,substr(birthdate,1,10) from Acustom where ");

// LIKE ignores the letter case of A to Z and nothing else, so a keyword without those letters is
// found by a plain substring search, instr(), which is about twice as fast on a large table.
// Both forms skip NULL columns: a customer whose searched columns are all NULL is never found.
// The customer's code is searched too: the search box offers it ("代码、名称、简码、地址、电话").
const QString kByLike = QStringLiteral(
    "number1 like ?1 escape '\\' or jm like ?1 escape '\\' or name1 like ?1 escape '\\' or address like ?1 escape '\\'"
    " or tel1 like ?1 escape '\\' or tel2 like ?1 escape '\\' or tel3 like ?1 escape '\\'");
const QString kByInstr = QStringLiteral(
    "instr(number1,?1)>0 or instr(jm,?1)>0 or instr(name1,?1)>0 or instr(address,?1)>0"
    " or instr(tel1,?1)>0 or instr(tel2,?1)>0 or instr(tel3,?1)>0");

// No keyword finds every customer: bound as empty text, never as NULL (a server's driver sends a
// null QString as NULL, which matches nothing).
QString nonNull(const QString &keyword) { return keyword.isNull() ? QStringLiteral("") : keyword; }

bool hasAsciiLetter(const QString &text)
{
    for (const QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

// The search condition for `keyword` and the value bound to it.
QString matchCondition(const QString &keyword, QVariant &bound)
{
    const bool byLike = hasAsciiLetter(keyword);
    bound = byLike ? ContainsPattern(keyword) : nonNull(keyword);
    return byLike ? kByLike : kByInstr;
}

}  // namespace

Outcome CustomerFinder::findIds(const QString &keyword, int limit, QList<qint64> &out)
{
    out.clear();
    QVariant bound;
    const QString sql = QStringLiteral("select ID from Acustom where ") + matchCondition(keyword, bound)
                        + QStringLiteral(" order by ID limit %1").arg(limit);
    QSqlQuery q = m_cn.exec(sql, {bound});
    if (!q.isActive())
        return fail();
    while (q.next())
        out.append(q.value(0).toLongLong());
    return Outcome::Done;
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

Outcome CustomerFinder::find(const QString &keyword, FoundCustomers &out)
{
    out.clear();
    const bool byLike = hasAsciiLetter(keyword);
    const QString sql = kSelect + (byLike ? kByLike : kByInstr) + QStringLiteral(" order by ID");
    QSqlQuery q = m_cn.exec(sql, {byLike ? ContainsPattern(keyword) : nonNull(keyword)});
    if (!q.isActive())
        return fail();
    // Read straight from the statement: no QVariant and no QString per field.
    QByteArrayView fields[FoundCustomers::FieldCount];
    while (q.next()) {
        for (int f = 0; f < FoundCustomers::FieldCount; ++f)
            fields[f] = vl::CurrentText(q, f + 1);
        out.append(vl::CurrentInteger(q, 0), fields);
    }
    if (q.lastError().isValid())
        return fail(vl::describeError(q.lastError()));
    return Outcome::Done;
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
