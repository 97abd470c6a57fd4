#pragma once
// Reading, writing and emptying the input boxes of the customer form whatever their kind (a
// text box of one line or several, a combo box), and picking them out by name prefix.
#include <QString>
#include <QStringList>
#include <QWidgetList>

class QWidget;

namespace kv {

QString boxText(const QWidget *box);
void setBoxText(QWidget *box, const QString &text);

// The text boxes and combo boxes under `root` whose object name starts with one of `prefixes`
// (compared without regard to letter case).
QWidgetList boxesByPrefix(const QWidget *root, const QStringList &prefixes);
// Empties every such box.
void clearBoxes(const QWidget *root, const QStringList &prefixes);
// Locks every such box (read-only, grey 0xE0E0E0; a combo box takes no input) or unlocks it
// (white).
void setBoxesEditable(const QWidget *root, const QStringList &prefixes, bool editable);

// Enter in `box` moves the focus on to `target`, or to the next control (as Tab does) when no
// target is given.
void enterMovesOn(QWidget *box, QWidget *target = nullptr);

}  // namespace kv
