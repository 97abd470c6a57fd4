#pragma once
// Reading and writing the input boxes of the customer form whatever their kind (a text box of
// one line or several, a combo box). Locking and emptying them: kv::EditMode.
#include <QString>

class QWidget;

namespace kv {

QString boxText(const QWidget *box);
void setBoxText(QWidget *box, const QString &text);

}  // namespace kv
