#pragma once
// Routines shared by the library's classes: key classification, pinyin initials, the numeric
// key filter and the library-wide error box.
#include "syscom/VlSysComExport.h"

#include <QString>

class QWidget;

namespace vl {

// True for 8 (backspace) and 37..40 (the arrow keys' codes), false for every other value.
VLSYSCOM_EXPORT bool IsEditKey(int keyAscii);

// The key code of a typed character: its code in GBK read as a signed 16-bit number (lead byte
// high), so Chinese characters have negative codes; ASCII characters keep their code.
VLSYSCOM_EXPORT qint16 KeyAsciiOf(QChar ch);

// Pinyin initial of one character. `ch` is overwritten with the character's GBK code as
// upper-case hexadecimal ("B0A1"). Returns a lower-case letter or " ".
VLSYSCOM_EXPORT QString GetPyInitial(QString &ch);
// Pinyin-initials code of a text: digits and ASCII letters pass unchanged, every other
// character gives its initial (or " ").
VLSYSCOM_EXPORT QString GetPyCode(const QString &text);

// The numeric key filter: sets KeyAscii to 0 to refuse the key. `text` is the box's text
// before the key; `maxLength` the most characters, `maxDecimals` the most digits after ".".
VLSYSCOM_EXPORT void LimitNumKey(qint16 &KeyAscii, const QString &text, qint16 maxLength, qint16 maxDecimals);

// The library-wide error box (exclamation icon, title "警告"): the form's caption, module and
// procedure, the extra text and, when `showDescription` is true, "错误信息：" + `description`.
VLSYSCOM_EXPORT void ShowErrMsg(const QString &procedure, const QString &extraText, QWidget *form,
                                const QString &module, bool showDescription, const QString &description = QString());

}  // namespace vl
