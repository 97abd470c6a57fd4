#pragma once
// The list of numbers a caller hands the dialer: entries separated by ",", each a label, ":" and
// the number ("电话1:010-1234,手机:13900001111").
#include <QList>
#include <QString>

namespace kv {

struct PhoneEntry {
    QString label;
    QString number;

    bool operator==(const PhoneEntry &) const = default;
};

// Every entry in order, also those with an empty number. The number is everything after the
// first ":"; an entry without ":" is a number without a label. An empty list has no entries.
QList<PhoneEntry> ParsePhoneList(const QString &phoneList);

}  // namespace kv
