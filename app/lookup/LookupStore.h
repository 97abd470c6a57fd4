#pragma once
// The lookup lists behind the drop-down boxes: table cssz, one list per type lx (0 to 7), each
// read in order of sl. A name is unique within its list; the same name may stand in two lists.
#include "app/data/Store.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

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

// A store on the caller's connection (app/data/Store.h); several lists can be read on one.
class LookupStore : public Store
{
public:
    using Store::Store;

    // The entries of list `lx`, ordered by sl (equal orders by id).
    Outcome entries(int lx, QList<LookupEntry> &out);

    // Whether list `lx` may take `name` (trimmed; names compare without regard to letter case):
    // Duplicate when a row other than `exceptId` (0: none excluded) holds it, else Done.
    Outcome checkName(int lx, const QString &name, qint64 exceptId = 0);

    // A new entry of list `lx`; the database numbers it (newId, when given, receives the number).
    // Duplicate when the list holds the name; the check and the insert run in one transaction.
    Outcome add(int lx, const QString &name, double sl, qint64 *newId = nullptr);
    // Renames and reorders entry `id` of list `lx`: Duplicate when another entry of the list
    // holds the name, Gone when the entry no longer exists. The entry keeps its list.
    Outcome change(qint64 id, int lx, const QString &name, double sl);
    // Removes entry `id`. Rows that use its text elsewhere are left as they are.
    Outcome remove(qint64 id);
};

}  // namespace kv
