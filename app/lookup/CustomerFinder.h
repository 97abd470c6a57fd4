#pragma once
// The quick customer search: customers whose pinyin code, name, address or one of the three
// telephone numbers contains a keyword.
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

    // The customers whose jm, name1, address, tel1, tel2 or tel3 contains `keyword` (letter case
    // aside), in order of their number. A customer whose searched columns are all NULL is never
    // found, not even by an empty keyword.
    Outcome find(const QString &keyword, QList<FoundCustomer> &out);
    // The same rows, held compactly (for the finder's list).
    Outcome find(const QString &keyword, FoundCustomers &out);
    // The numbers of the first `limit` customers that find() gives for `keyword`: enough to
    // tell no match, one match and several apart without reading them all.
    Outcome findIds(const QString &keyword, int limit, QList<qint64> &out);
};

}  // namespace kv
