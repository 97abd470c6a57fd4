/*
 * Reads and writes a box's text through one interface, whichever of the three supported kinds the
 * box is. Any other widget reads as an empty string and ignores writes.
 */
#include "app/customer/InputBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {

QString boxText(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (auto *lines = qobject_cast<const QPlainTextEdit *>(box))
        return lines->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    return QString();
}

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        // Puts the cursor back at the start so that a long value shows from its beginning.
        line->setCursorPosition(0);
    } else if (auto *lines = qobject_cast<QPlainTextEdit *>(box)) {
        lines->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // A non-editable combo can only select an existing item; text that matches no item
            // gives findText -1, which leaves no item selected.
            combo->setCurrentIndex(combo->findText(text));
        }
    }
}

}  // namespace kv
