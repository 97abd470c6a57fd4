/*
 * Turns text into search units, each a lower-cased character with its pinyin readings, and uses
 * them both to match a typed keyword against a name and to derive the keys the search index
 * stores. SearchUnitsOf is the one place where normalization, blank removal and lower-casing
 * happen; SearchKeyOf, MatchName, InitialKeysOf and NameOrderKey all work on its output.
 * InitialKeysOf gives the initials written for a name, while KeywordIndexPrefixes gives, for a
 * keyword, the short prefixes to look up before MatchName checks each customer found. The phone
 * helpers compare digits only.
 */
#include "app/lookup/SearchText.h"

#include "app/lookup/PinyinReadings.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace kv {

namespace {

bool isLatinLetter(char32_t c) { return c >= U'a' && c <= U'z'; }

// The distinct initials of a unit: of its readings, or the character itself when it has none.
QList<char32_t> initialsOf(const SearchUnit &unit)
{
    QList<char32_t> out;
    for (const QLatin1StringView reading : unit.readings) {
        // A reading's first letter is its initial, and repeated initials count once: 单 with dan,
        // shan and chan gives d, s, c.
        const char32_t first = char32_t(reading.front().unicode());
        if (!out.contains(first))
            out.append(first);
    }
    // A character with no reading, such as a letter or digit, is its own initial.
    if (out.isEmpty())
        out.append(unit.ch);
    return out;
}

QString fromUcs4(const std::u32string &text) { return QString::fromUcs4(text.data(), qsizetype(text.size())); }

}  // namespace

SearchUnits SearchUnitsOf(const QString &text)
{
    SearchUnits units;
    // NFKC maps full-width letters and digits to ASCII before the readings are looked up and the
    // character is lower-cased.
    const QList<uint> codes = text.normalized(QString::NormalizationForm_KC).toUcs4();
    units.reserve(size_t(codes.size()));
    for (const uint code : codes) {
        // Blanks are dropped, so "ABC 7天" gives the units a, b, c, 7, 天.
        if (QChar::isSpace(code))
            continue;
        units.push_back(SearchUnit{char32_t(QChar::toLower(code)), PinyinReadingsOf(char32_t(code))});
    }
    return units;
}

std::u32string SearchKeyOf(const QString &keyword)
{
    std::u32string key;
    for (const SearchUnit &unit : SearchUnitsOf(keyword))
        key.push_back(unit.ch);
    return key;
}

NamePlace MatchName(const SearchUnits &units, const std::u32string &key)
{
    const size_t n = units.size();
    const size_t m = key.size();
    if (m == 0 || n == 0)
        return NamePlace::None;
    // can[i][j]: the key from j on is matched by the units from i on (the name may go on).
    std::vector<char> can((n + 1) * (m + 1), 0);
    // Cell (i, j) of the flat table. Column m is set for every i, because a fully used key matches
    // whatever units remain; row n stays 0 for j < m, because key is left but no unit is.
    auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
    for (size_t i = 0; i <= n; ++i)
        can[at(i, m)] = 1;
    // Filled from the last unit back, so the row for i + 1 is complete before row i reads it.
    for (size_t i = n; i-- > 0;) {
        const SearchUnit &unit = units[i];
        for (size_t j = m; j-- > 0;) {
            // A one-letter piece equal to the unit's character, or else a piece of k letters that
            // agrees with the first k letters of a reading. For 张三 and "zhsan", unit 0 takes "zh"
            // from zhang, and the rest "san" must then match from 三.
            bool ok = key[j] == unit.ch && can[at(i + 1, j + 1)];
            for (qsizetype r = 0; !ok && r < unit.readings.size(); ++r) {
                const QLatin1StringView reading = unit.readings[r];
                for (size_t k = 1; k <= size_t(reading.size()) && j + k <= m; ++k) {
                    if (key[j + k - 1] != char32_t(reading[qsizetype(k - 1)].unicode()))
                        break;
                    if (can[at(i + 1, j + k)]) {
                        ok = true;
                        break;
                    }
                }
            }
            can[at(i, j)] = ok;
        }
    }
    if (can[at(0, 0)])
        return NamePlace::Start;
    // A match from unit i > 0 is inside the name; i stops before n, where only the empty key
    // matches.
    for (size_t i = 1; i < n; ++i) {
        if (can[at(i, 0)])
            return NamePlace::Inside;
    }
    return NamePlace::None;
}

QList<IndexKey> InitialKeysOf(const SearchUnits &units)
{
    QList<IndexKey> keys;
    const int n = int(units.size());
    for (int p = 0; p < n; ++p) {
        const int end = std::min(n, p + kIndexedUnits);
        QList<QList<char32_t>> choices;
        for (int t = p; t < end; ++t)
            choices.append(initialsOf(units[size_t(t)]));
        // Every combination, the last unit turning fastest, so that the common readings come first.
        QList<int> pick(choices.size(), 0);
        QSet<QString> seen;
        while (seen.size() < kInitialCombinations) {
            std::u32string key;
            for (qsizetype t = 0; t < choices.size(); ++t)
                key.push_back(choices[t][pick[t]]);
            const QString text = fromUcs4(key);
            if (!seen.contains(text)) {
                seen.insert(text);
                keys.append(IndexKey{text, p});
            }
            qsizetype t = choices.size() - 1;
            // Carry: a digit that reaches its count goes back to 0, and the next digit to the left
            // advances.
            while (t >= 0 && ++pick[t] == choices[t].size())
                pick[t--] = 0;
            if (t < 0)
                break;
        }
    }
    return keys;
}

QStringList KeywordIndexPrefixes(const std::u32string &key)
{
    // When cutting into three pieces yields more than this many ranges, the cut is retried with
    // two pieces, then one; a single piece is returned whatever its count.
    constexpr qsizetype kMostRanges = 24;
    for (int depth = kIndexedUnits; depth >= 1; --depth) {
        QSet<QString> found;
        std::function<void(size_t, int, std::u32string &)> cut = [&](size_t j, int pieces, std::u32string &initials) {
            // A cut ends when the key is used up or depth pieces are taken; the initials gathered
            // so far form one prefix.
            if (j == key.size() || pieces == depth) {
                found.insert(fromUcs4(initials));
                return;
            }
            const char32_t c = key[j];
            const QList<QLatin1StringView> readings = PinyinReadingsOf(c);
            const QList<char32_t> firsts = initialsOf(SearchUnit{c, readings});
            for (const char32_t first : firsts) {
                initials.push_back(first);
                cut(j + 1, pieces + 1, initials);
                initials.pop_back();
            }
            // Only a lower-case Latin letter can begin a longer piece. The piece grows while it
            // still begins a syllable, and its initial is its first letter: "zhs" gives "zhs" (z,
            // h, s) and "zs" (zh, s).
            if (!isLatinLetter(c))
                return;
            // Longer pieces: the beginning of a syllable.
            QString piece{QChar(char16_t(c))};
            for (size_t k = j + 1; k < key.size() && isLatinLetter(key[k]); ++k) {
                piece += QChar(char16_t(key[k]));
                if (!IsPinyinSyllablePrefix(piece))
                    break;
                initials.push_back(c);
                cut(k + 1, pieces + 1, initials);
                initials.pop_back();
            }
        };
        std::u32string initials;
        // For an empty key nothing is found, and the empty list is returned at the first depth.
        if (!key.empty())
            cut(0, 0, initials);
        QStringList prefixes(found.begin(), found.end());
        // After sorting, any text that starts with a kept prefix follows it directly, so comparing
        // with the last kept one drops every covered prefix.
        std::sort(prefixes.begin(), prefixes.end());
        // A prefix covered by a shorter one is dropped ("zs" covers "zsa").
        QStringList kept;
        for (const QString &p : prefixes) {
            if (kept.isEmpty() || !p.startsWith(kept.constLast()))
                kept.append(p);
        }
        if (kept.size() <= kMostRanges || depth == 1)
            return kept;
    }
    return {};
}

QString PhoneDigitsOf(const QString &text)
{
    QString kept;  // digits and plus signs
    // Normalizing first lets full-width digits count.
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            kept += c;
    }
    // The country code is stripped only at the start, after all other characters are gone, and
    // before the remaining plus signs are removed: "+86 138-0000 0000" becomes "+8613800000000",
    // then 13800000000.
    if (kept.startsWith(QLatin1String("+86")))
        kept.remove(0, 3);
    else if (kept.startsWith(QLatin1String("0086")))
        kept.remove(0, 4);
    kept.remove(QLatin1Char('+'));
    return kept;
}

bool IsPhoneKeyword(const QString &keyword)
{
    static const QString separators = QStringLiteral(" -.()+");
    bool digit = false;
    // Any character that is neither a digit, a listed separator nor a space rejects the keyword.
    // At least one digit is needed, so "--" is false.
    for (const QChar c : keyword.normalized(QString::NormalizationForm_KC)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (!separators.contains(c) && !c.isSpace())
            return false;
    }
    return digit;
}

QString NameOrderKey(const QString &name)
{
    QString key;
    // Units are joined by spaces, each as its common reading or as itself: 张三 becomes "zhang san".
    for (const SearchUnit &unit : SearchUnitsOf(name)) {
        if (!key.isEmpty())
            key += QLatin1Char(' ');
        if (unit.readings.isEmpty())
            key += fromUcs4(std::u32string(1, unit.ch));
        else
            key += unit.readings.front();
    }
    return key;
}

}  // namespace kv
