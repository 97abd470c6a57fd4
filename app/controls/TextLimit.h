#pragma once
// How long a text the boxes of the forms take: as many characters as the box's column takes (the
// limits declared with the columns, app/data/TableColumns.h), or any length. Nothing is cut
// without a word: a paste (keys, context menu, middle button, drop) that would bring more is
// inserted up to the limit and the user is told once, with kPasteTooLongText; typing simply
// stops at the limit. A text the program puts into the box (a stored value) is shown whole, even
// when it is longer than the limit (written by an earlier version or another tool), so it is
// saved back whole too.
//
// Usage (in a form's constructor, after the box exists):
//   kv::LimitText(Txt_bz, kv::kCustomerTable.textLimit(kv::CustomerColumn::bz));
//   kv::LimitText(cmbZyd, kv::kCustomerTable.textLimit(kv::CustomerColumn::zyd));  // an editable combo box
//   kv::LimitText(Text1, 0);                                                       // any length
#include <QString>

class QWidget;

namespace kv {

// The message after a paste that was cut; %1 is the limit.
inline const QString kPasteTooLongText = QStringLiteral("粘贴的内容超过了可保存的长度（最多 %1 个字符），多出的部分未粘贴。");

// Gives `box` (a one-line text box or an editable combo box; other boxes take any length already)
// the limit of `limit` characters, or any length when `limit` is 0.
void LimitText(QWidget *box, int limit);

// The limit LimitText gave `box`: 0 when it takes any length.
int TextLimitOf(const QWidget *box);

}  // namespace kv
