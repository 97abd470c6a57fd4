#pragma once
// A realistic large account set for benchmarks: customers with Chinese names (common surnames
// and given names, so their pinyin codes vary), codes, addresses and telephone numbers, birth
// dates over the whole year (30% with the birthday reminder on), a three-level category tree,
// business records over five years and reminders of the three kinds, some of them today.
//
// The same seed and the same "today" give the same file content. The file is written with the
// program's own schema, key and indexes; rows go into a ".partial" file in one transaction and
// the file is renamed into place only when complete.
#include <QDate>
#include <QString>

#include <functional>

namespace kvbench {

struct BigAccountSetSize {
    int customers = 100000;
    int operations = 1000000;  // business records
    int reminders = 100000;
    quint64 seed = 20240307;
    QDate today = QDate::currentDate();  // reminders and birthdays "today" are relative to it
};

// Search keywords with a known number of hits among the default customers (the quick finder
// searches pinyin code, name, address and the three telephone numbers).
// About one customer in a hundred lives on this street:
inline const QString kKeywordManyHits = QStringLiteral("华兴路");
// The first telephone number of customer number `n` (1-based); it matches that customer alone.
QString uniqueTelephone(int n);

// Writes the account set to `path` (an existing file is replaced only once the new one is
// complete). `progress` receives a line of text now and then. False with `errText` on failure.
bool makeBigAccountSet(const QString &path, const BigAccountSetSize &size, QString &errText,
                       const std::function<void(const QString &)> &progress = {});

}  // namespace kvbench
