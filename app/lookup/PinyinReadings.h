#pragma once
// The pinyin readings of Chinese characters, from Unicode's Unihan data (every reading the
// dictionaries give, tones dropped, ü written "v"), compiled into the program at build time by
// tools/gen_pinyin_table.py.
#include <QLatin1StringView>
#include <QList>
#include <QStringView>

namespace kv {

// The readings of `c`, the common one first ("单": dan, shan, chan); empty when Unihan gives the
// character no reading (letters, digits, punctuation, a few rare characters).
QList<QLatin1StringView> PinyinReadingsOf(char32_t c);

// True when `letters` (lower case) begins some pinyin syllable: "zh", "zhua", "s" but not "hs".
bool IsPinyinSyllablePrefix(QStringView letters);

}  // namespace kv
