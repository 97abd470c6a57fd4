#include "syscom/input/CMdl.h"

#include "syscom/MsgBox.h"

#include <QApplication>
#include <QStringEncoder>
#include <QWidget>
#include <QtDebug>

#include <array>
#include <memory>
#include <stdexcept>

namespace vl {
namespace {

constexpr qint16 kQuestionMark = 63;  // what the code-page conversion gives for a character it lacks
constexpr qsizetype kMaxWalkedChars = 32767;

// The pinyin-initial ranges of the GBK level-1 characters, as upper-case hexadecimal text.
// Compared as strings, first match wins.
struct InitialRange {
    const char *from;
    const char *to;
    char initial;
};
constexpr std::array<InitialRange, 23> kInitialRanges{{
    {"B0A1", "B0C4", 'a'}, {"B0C5", "B2C0", 'b'}, {"B2C1", "B4ED", 'c'}, {"B4EE", "B6E9", 'd'},
    {"B6EA", "B7A1", 'e'}, {"B7A2", "B8C0", 'f'}, {"B8C1", "B9FD", 'g'}, {"B9FE", "BBF6", 'h'},
    {"BBF7", "BFA5", 'j'}, {"BFA6", "C0AB", 'k'}, {"C0AC", "C2E7", 'l'}, {"C2E8", "C4C2", 'm'},
    {"C4C3", "C5B5", 'n'}, {"C5B6", "C5BD", 'o'}, {"C5BE", "C6D9", 'p'}, {"C6DA", "C8BA", 'q'},
    {"C8BB", "C8F5", 'r'}, {"C8F6", "CBF9", 's'}, {"CBFA", "CDD9", 't'}, {"CDDA", "CEF3", 'w'},
    {"CEF4", "D188", 'x'}, {"D189", "D4D0", 'y'}, {"D4D1", "D7F9", 'z'},
}};

// The code as Hex() writes a 16-bit integer: four digits for a negative (double-byte) code, one
// or two for a single-byte one.
QString hexOfCode(qint16 code)
{
    return QString::number(code < 0 ? int(quint16(code)) : int(code), 16).toUpper();
}

// The initial for a code's hexadecimal text, by string comparison with the table. A one- or
// two-digit text is compared as it stands, so "C" (form feed) lands between "BFA6" and "C0AB".
char initialOfHex(const QString &hex)
{
    for (const InitialRange &r : kInitialRanges) {
        if (hex >= QLatin1String(r.from) && hex <= QLatin1String(r.to))
            return r.initial;
    }
    return ' ';
}

// A double-byte code has four hex digits, like every bound of the table; four-digit upper-case
// hex texts compare as their numbers do.
constexpr quint16 hexValue(const char *hex)
{
    quint16 v = 0;
    for (; *hex; ++hex)
        v = quint16(v * 16 + (*hex <= '9' ? *hex - '0' : *hex - 'A' + 10));
    return v;
}

char initialOfDoubleByte(quint16 code)
{
    for (const InitialRange &r : kInitialRanges) {
        if (code >= hexValue(r.from) && code <= hexValue(r.to))
            return r.initial;
    }
    return ' ';
}

// Every UTF-16 unit's GBK code and pinyin initial, computed once: a name of a hundred
// characters then costs two table reads per character.
struct GbkTables {
    std::array<qint16, 0x10000> code{};
    std::array<bool, 0x10000> encodable{};
    std::array<char, 0x10000> initial{};
};

std::unique_ptr<GbkTables> buildTables()
{
    auto t = std::make_unique<GbkTables>();
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        qWarning("VlSysCom: this Qt has no GBK converter; non-ASCII characters count as \"?\"");

    // Single-byte codes give one or two hex digits; their initials follow the string comparison.
    std::array<char, 256> singleByteInitial{};
    for (int c = 0; c < 256; ++c)
        singleByteInitial[c] = initialOfHex(hexOfCode(qint16(c)));

    char buffer[16];
    for (int u = 0; u < 0x10000; ++u) {
        const QChar ch{char16_t(u)};
        qint16 code = kQuestionMark;
        bool encodable = false;
        if (u < 0x80) {
            code = qint16(u);
            encodable = true;
        } else if (!ch.isSurrogate() && encoder.isValid()) {
            // The converter's error flag does not reset between calls: an unmappable character
            // shows as its substitute "?" instead.
            const char *end = encoder.appendToBuffer(buffer, QStringView(&ch, 1));
            const qsizetype n = end - buffer;
            if (n == 1 && buffer[0] != '?') {
                code = qint16(quint8(buffer[0]));
                encodable = true;
            } else if (n == 2) {
                code = qint16(quint16((quint8(buffer[0]) << 8) | quint8(buffer[1])));
                encodable = true;
            }
        }
        t->code[u] = code;
        t->encodable[u] = encodable;
        t->initial[u] = code >= 0 ? singleByteInitial[code & 0xFF] : initialOfDoubleByte(quint16(code));
    }
    return t;
}

const GbkTables &tables()
{
    static const std::unique_ptr<GbkTables> instance = buildTables();
    return *instance;
}

bool isAsciiAlnum(char16_t u)
{
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Whether the leading number of `text` (as Val reads it: blanks skipped, an optional sign,
// digits with at most one point) has a digit other than 0. Text that is not a number reads 0.
bool leadingNumberIsNonZero(QStringView text)
{
    bool signSeen = false, pointSeen = false, started = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\n' || u == '\r')
            continue;
        if ((u == '-' || u == '+') && !signSeen && !started) {
            signSeen = true;
            continue;
        }
        if (u == '.' && !pointSeen) {
            pointSeen = true;
            started = true;
            continue;
        }
        if (u >= '1' && u <= '9')
            return true;
        if (u != '0')
            return false;
        started = true;
    }
    return false;
}

// A number being typed: an optional minus, digits, at most one point, digits ("", "-", "0.",
// "0.0", "-.").
bool isNumberPrefix(QStringView trimmed)
{
    qsizetype i = 0;
    if (i < trimmed.size() && trimmed[i] == u'-')
        ++i;
    bool pointSeen = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == u'.' && !pointSeen)
            pointSeen = true;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

QStringView TrimSpaces(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

bool IsEditKey(int keyAscii)
{
    return keyAscii == 8 || (keyAscii >= 37 && keyAscii <= 40);
}

std::optional<qint16> GbkCode(QChar ch)
{
    const GbkTables &t = tables();
    if (!t.encodable[ch.unicode()])
        return std::nullopt;
    return t.code[ch.unicode()];
}

qint16 KeyAsciiOf(QChar ch)
{
    return tables().code[ch.unicode()];
}

int GbkByteLength(const QString &text)
{
    const GbkTables &t = tables();
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character outside GBK: one "?"
        bytes += t.code[c.unicode()] < 0 ? 2 : 1;
    }
    return bytes;
}

QString GetPyInitial(QString &ch)
{
    if (ch.isEmpty())
        return QStringLiteral(" ");
    const qint16 code = KeyAsciiOf(ch[0]);  // a surrogate pair is a character GBK lacks: "?"
    ch = hexOfCode(code);
    return QString(QLatin1Char(initialOfHex(ch)));
}

QString GetPyCode(const QString &text)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    const GbkTables &t = tables();
    const qsizetype n = std::min(text.size(), kMaxWalkedChars);
    QString code;
    code.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (isAsciiAlnum(u)) {
            code += QChar(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code += QLatin1Char(' ');  // one character outside GBK
            ++i;
        } else {
            code += QLatin1Char(t.initial[u]);
        }
    }
    return code;
}

void LimitNumKey(qint16 &KeyAscii, const QString &text, qint16 maxLength, qint16 maxDecimals)
{
    if (KeyAscii == 13 || IsEditKey(KeyAscii))
        return;

    const QStringView trimmed = TrimSpaces(text);
    const bool isMinus = KeyAscii == '-';
    const bool isDigit = KeyAscii >= '0' && KeyAscii <= '9';
    const bool isPoint = KeyAscii == 46;

    // A leading minus sign.
    if (trimmed.isEmpty() && isMinus)
        return;
    // The box holds something that is not a number: refuse every further key. A number still
    // being typed ("0.0" on the way to "0.05") reads 0 but is not refused.
    if (!leadingNumberIsNonZero(text) && !isNumberPrefix(trimmed)) {
        KeyAscii = 0;
        return;
    }
    if (!isDigit && !isPoint) {
        KeyAscii = 0;
        return;
    }
    if (isPoint && (text.contains(u'.') || text.isEmpty())) {
        KeyAscii = 0;
        return;
    }
    if (text.size() >= maxLength) {
        KeyAscii = 0;
        return;
    }

    // The integer part is full. The length left for it is 16-bit arithmetic, as the key code is.
    const int integerRoom = int(maxLength) - int(maxDecimals);
    if (integerRoom < -32768 || integerRoom > 32767)
        throw std::overflow_error("溢出");
    const qsizetype point = text.indexOf(u'.') + 1;  // 1-based, 0 when there is none
    if (!isPoint && point == 0 && text.size() >= integerRoom - (maxDecimals > 0 ? 1 : 0)) {
        KeyAscii = 0;
        return;
    }
    // The decimals are full (wherever the caret stands).
    if (point > 0 && text.size() - point >= maxDecimals) {
        KeyAscii = 0;
        return;
    }
}

void ShowErrMsg(const QString &procedure, const QString &extraText, QWidget *form, const QString &module,
                bool showDescription, const QString &description)
{
    // A console program has no pointer to restore.
    while (CanShowWindows() && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    const QChar cr(u'\r');
    QString pieces;
    if (form)
        pieces += QStringLiteral("窗体名：") + form->windowTitle() + cr;
    if (!module.isEmpty())
        pieces += QStringLiteral("模块名称：") + module + cr;
    if (!procedure.isEmpty())
        pieces += QStringLiteral("过程或函数名：") + procedure + cr;
    QString text = cr + pieces + extraText;
    if (showDescription)
        text += cr + QStringLiteral("错误信息：") + description;
    MsgBox(text, MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
}

}  // namespace vl
