#pragma once
// The lookup lists behind the drop-down boxes: table cssz, one list per type lx (0 to 7), each
// read in order of sl. A name is unique within its list; the same name may stand in two lists.
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vl {
class DbConnection;
}

namespace kv {

inline constexpr int kLookupListCount = 8;

// The caption of list `lx` ("重要度", "友好度", ...); empty outside 0..7.
QString LookupListCaption(int lx);

// The order number typed by the user: the trimmed text must be a plain decimal number (an
// optional sign, digits with an optional decimal point, an optional exponent), e.g. "2",
// "-1", "2.5", ".5", "1e3". Anything else, including an empty text, "1,000", "0x10", "inf"
// and "nan", gives nothing.
std::optional<double> ParseLookupOrder(const QString &text);

// How a stored order is shown: 2 as "2", 2.5 as "2.5"; NULL as "".
QString FormatLookupOrder(const QVariant &sl);

struct LookupEntry {
    qint64 id = 0;
    QString mc;
    QVariant sl;  // a double, or NULL in rows written by other means
};

// Each call works on its own connection to the account set in use, unless the store was made on a
// connection of the caller's (several lists read on one connection). A failure, also a file that
// does not open, is reported by the call's result with errorText().
class LookupStore
{
public:
    LookupStore() = default;
    explicit LookupStore(vl::DbConnection &connection) : m_given(&connection) {}

    // The entries of list `lx`, ordered by sl (equal orders by id). False with errorText().
    bool entries(int lx, QList<LookupEntry> &out);

    enum class Taken { No, Yes, Failed };
    // Whether list `lx` holds `name` (trimmed; names compare without regard to letter case)
    // in a row other than `exceptId` (0: none excluded).
    Taken nameTaken(int lx, const QString &name, qint64 exceptId = 0);

    enum class Saved { Done, Duplicate, Failed };
    // A new entry of list `lx`; the database numbers it (newId, when given, receives the number).
    // The duplicate check and the insert run in one transaction.
    Saved add(int lx, const QString &name, double sl, qint64 *newId = nullptr);
    // Renames and reorders entry `id` of list `lx`; a name used by another entry of the same list
    // is refused, and so is an entry that no longer exists. The entry keeps its list.
    Saved change(qint64 id, int lx, const QString &name, double sl);
    // Removes entry `id`. Rows that use its text elsewhere are left as they are.
    bool remove(qint64 id);

    QString errorText() const { return m_error; }

private:
    bool fail(vl::DbConnection &cn);
    Saved failedSave(vl::DbConnection &cn);
    Taken nameTakenOn(vl::DbConnection &cn, int lx, const QString &name, qint64 exceptId);

    vl::DbConnection *m_given = nullptr;
    QString m_error;
};

}  // namespace kv
