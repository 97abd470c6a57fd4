#pragma once
// Routines shared by the library's classes: key classification, pinyin initials, the numeric
// key filter and the library-wide error box.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

namespace vl {

// VB's Trim: `text` without its leading and trailing spaces; tabs and other blanks stay. Used
// by the library's own classes; not exported to client programs.
QStringView TrimSpaces(QStringView text);

// True for 8 (backspace) and 37..40 (the arrow keys' codes), false for every other value.
VLSYSCOM_EXPORT bool IsEditKey(int keyAscii);

// The GBK code of one UTF-16 unit read as a signed 16-bit number (lead byte high), or nothing
// when GBK has no code for it (surrogate halves included).
VLSYSCOM_EXPORT std::optional<qint16> GbkCode(QChar ch);

// The key code of a typed character: its code in GBK read as a signed 16-bit number (lead byte
// high), so Chinese characters have negative codes; ASCII characters keep their code. A
// character that GBK cannot encode arrives as "?" (63), as the system's conversion delivers it.
VLSYSCOM_EXPORT qint16 KeyAsciiOf(QChar ch);

// Length of `text` in GBK bytes: two for a double-byte character, one for any other (a
// character GBK cannot encode counts as its one-byte "?").
VLSYSCOM_EXPORT int GbkByteLength(const QString &text);

// Pinyin initial of one character. `ch` is overwritten with the character's GBK code as
// upper-case hexadecimal ("B0A1"; one or two digits for a single-byte character). Returns a
// lower-case letter or " ". An empty `ch` gives " " and stays empty.
VLSYSCOM_EXPORT QString GetPyInitial(QString &ch);
// Pinyin-initials code of a text: digits and ASCII letters pass unchanged, every other
// character gives its initial (or " "). At most the first 32,767 characters are walked.
VLSYSCOM_EXPORT QString GetPyCode(const QString &text);

// The numeric key filter: sets KeyAscii to 0 to refuse the key. `text` is the box's text
// before the key; `maxLength` the most characters, `maxDecimals` the most digits after ".".
// Throws std::overflow_error (what(): "溢出" in UTF-8) when the length left for the integer
// part does not fit in 16 bits; KeyAscii is then left as it was.
VLSYSCOM_EXPORT void LimitNumKey(qint16 &KeyAscii, const QString &text, qint16 maxLength, qint16 maxDecimals);

// The library-wide error box (exclamation icon, title "警告"): the form's caption, module and
// procedure, the extra text and, when `showDescription` is true, "错误信息：" + `description`.
// Puts the mouse pointer back to the arrow first (every override cursor is restored).
VLSYSCOM_EXPORT void ShowErrMsg(const QString &procedure, const QString &extraText, QWidget *form,
                                const QString &module, bool showDescription, const QString &description = QString());

}  // namespace vl
