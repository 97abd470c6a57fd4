#pragma once
// The customer search behind the quick search, the finder and the birthday filter: a keyword
// finds customers by their code, name (as typed, by full pinyin, initials or both mixed, any
// reading of a character: see SearchText.h), pinyin code, telephone digits or address, best
// matches first.
#include "app/data/Store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

namespace kv {

struct FoundCustomer {
    qint64 id = 0;
    QString number1;  // 编号
    QString name1;    // 名称
    QString jm;       // 简码
    QString address;  // 地址
    QString tel1;     // 电话1
    QString tel2;     // 电话2
    QString yb;       // 邮编
    QString lxr;      // 联系人
    QString birthDate;  // 出生日期 as yyyy-MM-dd; empty when not stored
};

// Found customers held compactly for a list of any length: the stored text of every field of
// every row in one buffer (UTF-8, as read), so 100,000 rows cost three allocations, not one per
// field. A field becomes a QString only when asked for (a view asks for the rows it paints).
class FoundCustomers
{
public:
    enum Field { Number1, Name1, Jm, Address, Tel1, Tel2, Yb, Lxr, BirthDate, FieldCount };

    int size() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.empty(); }
    qint64 id(int row) const { return m_ids[size_t(row)]; }
    QString field(int row, Field f) const
    {
        const size_t at = size_t(row) * FieldCount + f;
        return QString::fromUtf8(m_text.constData() + m_ends[at] - length(at), length(at));
    }
    void clear();
    void append(qint64 id, const QByteArrayView (&fields)[FieldCount]);
    // Appends row `row` of `other`.
    void append(const FoundCustomers &other, int row);

private:
    qsizetype length(size_t at) const { return at == 0 ? m_ends[0] : m_ends[at] - m_ends[at - 1]; }
    std::vector<qint64> m_ids;
    std::vector<quint32> m_ends;  // where each field ends in m_text, FieldCount per row
    QByteArray m_text;
};

// "abc%_\\" -> "%abc\\%\\_\\\\%": a LIKE pattern (escape character '\') that matches any text
// containing `keyword` exactly as typed.
QString ContainsPattern(const QString &keyword);

// A store on the caller's connection (app/data/Store.h).
class CustomerFinder : public Store
{
public:
    using Store::Store;

    // Ranks of a match, best first.
    enum Rank { ExactCode, ExactName, NamePrefix, Contains };

    // The numbers of the customers `keyword` (trimmed) finds, best first:
    //   ExactCode   the code is the keyword (letter case aside);
    //   ExactName   the name is the keyword;
    //   NamePrefix  the name begins with the keyword: as typed, or in pinyin (full, initials or
    //               mixed, blanks and letter case aside), or the pinyin code (jm) begins with it;
    //   Contains    the same inside the name or the pinyin code, the code contains it, a
    //               telephone number (tel1, tel2, tel3, mobile, home) contains its digits
    //               (separators and a leading +86/0086 aside), or the address contains it as typed;
    // within a rank by name (in pinyin order). An empty keyword finds every customer with a code,
    // name, pinyin code, address or telephone number, in order of number. Customers whose search keys are
    // pending (saved by another program) get them first (SearchIndex.h).
    Outcome rank(const QString &keyword, QList<qint64> &out);
    // The rows of rank(), in its order.
    Outcome find(const QString &keyword, QList<FoundCustomer> &out);
    // The same rows, held compactly (for the finder's list).
    Outcome find(const QString &keyword, FoundCustomers &out);
    // The first `limit` numbers of rank(): enough to tell no match, one match and several apart.
    Outcome findIds(const QString &keyword, int limit, QList<qint64> &out);

private:
    Outcome readRows(const QList<qint64> &ids, FoundCustomers &out);
};

}  // namespace kv
