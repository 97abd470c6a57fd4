/*
 * Splits the caller's list at every comma with no trimming, so spaces around labels and numbers
 * stay as they are.
 */
#include "app/dialer/PhoneList.h"

#include <QStringList>

namespace kv {

QList<PhoneEntry> ParsePhoneList(const QString &phoneList)
{
    QList<PhoneEntry> entries;
    if (phoneList.isEmpty())
        return entries;
    for (const QString &entry : phoneList.split(QLatin1Char(','))) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Without a colon the whole piece is the number, so ",," yields entries with empty label
        // and number.
        if (colon < 0)
            entries.append({QString(), entry});
        else
            entries.append({entry.left(colon), entry.mid(colon + 1)});
    }
    return entries;
}

}  // namespace kv
