#pragma once
// Key filters for text boxes: the byte-length limit and the numeric filter of EnterCntral,
// applied to every key typed into a QLineEdit.
//
// A typed character reaches the filter as its key code (KeyAsciiOf; Backspace 8, Enter 13);
// the box's text before the key is what the filter judges, and a refused key is swallowed.
// Text that arrives another way (pasting, an input method, dropping) is judged the same way,
// one character after the other, and the characters the filter refuses are taken out again
// right after the edit.
#include "syscom/VlSysComExport.h"

#include <QtGlobal>

class QLineEdit;

namespace vl {

// Refuses every key but Enter and the edit keys once the box holds `maxBytes` GBK bytes.
VLSYSCOM_EXPORT void installByteLimit(QLineEdit *edit, qint16 maxBytes);
// Lets only a number of at most `maxLength` characters and `maxDecimals` digits after the point
// be typed (EnterCntral::NUM_limite).
VLSYSCOM_EXPORT void installNumFilter(QLineEdit *edit, qint16 maxLength, qint16 maxDecimals);

}  // namespace vl
