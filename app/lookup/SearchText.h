#pragma once
// How a typed keyword meets a customer's name: the one matcher behind the quick search, the
// finder and the birthday filter.
//
// A name is a row of units, one per character but blanks: a Chinese character stands for itself
// and for each of its pinyin readings (PinyinReadings.h), any other character for itself, letters
// in lower case. A keyword (blanks dropped, any case) matches the units from some unit on when it
// can be cut into pieces, one per unit in turn, each piece the unit's character or the beginning
// of one of its readings: 张三 is matched by "zhangsan", "zs", "zhsan", "张s", "z三"; 单 by "d" and
// "s"; "ABC 7天" by "abc7t". Matching from the first unit is a prefix match, from any later unit
// a match inside the name.
//
// The search index (SearchIndex.h) stores for each name the initials of its units from each unit
// on (the first three units only, every combination of readings up to a cap), so that a keyword
// is looked up by a few prefix ranges (KeywordIndexPrefixes) and the customers found are then
// checked with MatchName.
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kv {

struct SearchUnit {
    char32_t ch = 0;                  // the character, letters in lower case
    QList<QLatin1StringView> readings;  // its pinyin readings, the common one first
};
using SearchUnits = std::vector<SearchUnit>;

// The units of `text` (any case, full-width letters and digits as their ASCII forms, blanks dropped).
SearchUnits SearchUnitsOf(const QString &text);
// A keyword as the matcher compares it: the characters of SearchUnitsOf.
std::u32string SearchKeyOf(const QString &keyword);

enum class NamePlace { None, Inside, Start };
// Where `key` (SearchKeyOf) matches `units`: from the first unit (Start), from a later one
// (Inside), or not at all. An empty key matches nothing.
NamePlace MatchName(const SearchUnits &units, const std::u32string &key);

// The index keys of a text: for each unit, the initials of that unit and the next two (each
// combination of readings, the common readings first, at most kInitialCombinations per unit),
// as {key, unit position}. Keys of one position are distinct.
inline constexpr int kIndexedUnits = 3;
inline constexpr int kInitialCombinations = 8;
struct IndexKey {
    QString key;
    int position = 0;
};
QList<IndexKey> InitialKeysOf(const SearchUnits &units);

// The prefixes of index keys that every text `key` matches must have a key starting with: the
// initials of the first pieces of each way of cutting `key` (none of them a prefix of another).
// Empty for an empty key.
QStringList KeywordIndexPrefixes(const std::u32string &key);

// The digits of a telephone number as the search compares them: everything but digits dropped,
// and a leading +86 or 0086 (China's calling code) too. "+86 138-0000 0000" gives 13800000000.
QString PhoneDigitsOf(const QString &text);
// True when `keyword` is a telephone number or a part of one: digits with blanks, dashes, dots,
// brackets or a leading plus only.
bool IsPhoneKeyword(const QString &keyword);

// The order of names within a rank: by pinyin (the common reading of each character), then by
// the name itself.
QString NameOrderKey(const QString &name);

}  // namespace kv
