#pragma once
// The rows the customer form works on: a customer with its categories, a category, a membership
// of a customer in a category, and a business record.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace kv {

// One row of CustomLb.
struct CategoryRow {
    qint64 id = 0;
    qint64 parentId = 0;  // 0: a top-level category
    QString code;
    QString mc;
};

// A customer filed in a category (ACustomAndClass joined with Acustom).
struct Membership {
    qint64 categoryId = 0;
    qint64 customerId = 0;
    QString name1;
};

// The memberships the main tree shows, in tree order (by category, then customer number), held
// compactly for trees of any size: each customer's name is kept once, as stored (UTF-8), in one
// buffer however many categories the customer is in, and becomes a QString only when asked for
// (the tree asks for the rows it paints).
class MembershipList
{
public:
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    qint64 categoryId(int i) const { return m_rows[size_t(i)].categoryId; }
    qint64 customerId(int i) const { return m_rows[size_t(i)].customerId; }
    QString name(int i) const
    {
        const quint32 n = m_rows[size_t(i)].name;
        const quint32 begin = n == 0 ? 0 : m_nameEnds[n - 1];
        return QString::fromUtf8(m_names.data() + begin, qsizetype(m_nameEnds[n] - begin));
    }

    // Keeps a customer's name; the number returned stands for it in append().
    int addName(QByteArrayView utf8)
    {
        m_names.append(utf8.data(), size_t(utf8.size()));
        m_nameEnds.push_back(quint32(m_names.size()));
        return int(m_nameEnds.size()) - 1;
    }
    void append(qint64 categoryId, qint64 customerId, int name) { m_rows.push_back({categoryId, customerId, quint32(name)}); }
    void append(const Membership &m) { append(m.categoryId, m.customerId, addName(m.name1.toUtf8())); }
    void reserve(int memberships) { m_rows.reserve(size_t(memberships)); }
    void clear()
    {
        m_rows.clear();
        m_nameEnds.clear();
        m_names.clear();
    }

private:
    struct Row {
        qint64 categoryId;
        qint64 customerId;
        quint32 name;  // index into m_nameEnds
    };
    std::vector<Row> m_rows;
    std::vector<quint32> m_nameEnds;  // where each name ends in m_names
    std::string m_names;  // grows by doubling, unlike QByteArray::append of a view
};

// The columns of Acustom that the customer form shows and writes.
struct CustomerRecord {
    qint64 id = 0;
    QString number1, name1, jm, jc, address;
    QString tel1, tel2, tel3, mobile, homeTel, fax, email, yb, lxr, bz;
    QString zyd, myd, yhd, khly, zhpj, qq, msn;
    QDate birthDate;  // null when not stored
    QString birthdayPrompt;  // "Y" or "N"
    bool lunarBirthday = false;  // the birthday is kept by the lunar calendar (birthLunar 'Y')
    qint64 rowVersion = 0;   // the row's version when it was read (kRowVersion)
};

// One row of ACustomOperation.
struct BusinessRecord {
    qint64 id = 0;
    qint64 customerId = 0;
    QDateTime rq;  // invalid when not stored
    QString manager, lx, zyd, myd, yhd, nr;
    QVariant je;   // a number, or null
    QString ywlx, qtjg;
    qint64 rowVersion = 0;  // the row's version when it was read (kRowVersion)
};

}  // namespace kv
