/*
 * Answers pinyin questions from three tables. kChars, sorted by code point, points into kReadings,
 * whose entries index the syllable texts in kSyllables.
 */
#include "app/lookup/PinyinReadings.h"

#include <QSet>
#include <QString>

#include <algorithm>

namespace kv {

namespace {

#include "PinyinTable.inc"

}  // namespace

QList<QLatin1StringView> PinyinReadingsOf(char32_t c)
{
    // The binary search needs kChars in ascending code point order; a character not in it gets an
    // empty list.
    const auto found = std::lower_bound(std::begin(kChars), std::end(kChars), c,
                                        [](const CharReadings &entry, char32_t cp) { return entry.cp < cp; });
    QList<QLatin1StringView> out;
    if (found == std::end(kChars) || found->cp != c)
        return out;
    out.reserve(found->count);
    for (quint32 i = 0; i < found->count; ++i)
        out.append(QLatin1StringView(kSyllables[kReadings[found->first + i]]));
    return out;
}

bool IsPinyinSyllablePrefix(QStringView letters)
{
    // Built once, on the first call: every leading piece of every syllable, so "zhuang" adds "z"
    // through "zhuang". The empty text is never added.
    static const QSet<QString> prefixes = [] {
        QSet<QString> all;
        for (const char *syllable : kSyllables) {
            const QString s = QString::fromLatin1(syllable);
            for (qsizetype n = 1; n <= s.size(); ++n)
                all.insert(s.left(n));
        }
        return all;
    }();
    return prefixes.contains(letters.toString());
}

}  // namespace kv
