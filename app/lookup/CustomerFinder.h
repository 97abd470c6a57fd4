#pragma once
// The quick customer search: customers whose pinyin code, name, address or one of the three
// telephone numbers contains a keyword.
#include <QList>
#include <QString>

namespace vl {
class DbConnection;
}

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

// "abc%_\\" -> "%abc\\%\\_\\\\%": a LIKE pattern (escape character '\') that matches any text
// containing `keyword` exactly as typed.
QString ContainsPattern(const QString &keyword);

class CustomerFinder
{
public:
    explicit CustomerFinder(vl::DbConnection &connection) : m_cn(connection) {}

    // The customers whose jm, name1, address, tel1, tel2 or tel3 contains `keyword` (letter case
    // aside), in order of their number. A customer whose searched columns are all NULL is never
    // found, not even by an empty keyword. False with errorText() when the query fails.
    bool find(const QString &keyword, QList<FoundCustomer> &out);
    // The numbers of the first `limit` customers that find() gives for `keyword`: enough to
    // tell no match, one match and several apart without reading them all.
    bool findIds(const QString &keyword, int limit, QList<qint64> &out);

    QString errorText() const { return m_error; }

private:
    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
