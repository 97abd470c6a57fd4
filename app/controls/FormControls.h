#pragma once
// The controls of a form, each created and named in one line: buttons, labels and text boxes
// with the object names the forms and their tests find them by, and the lock of a form's
// input boxes while it only shows a record.
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace kv {

// A command button. It never acts as the dialog's default button (autoDefault and default
// off): Enter is left to the form, which moves the focus on or runs its own command. A button
// that should take Enter as a dialog's button does turns autoDefault back on.
QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent);

// A label. The label of an input box is made its buddy by makeLineEdit.
QLabel *makeLabel(const char *name, const QString &caption, QWidget *parent);

// A one-line text box. When `label` is given, the box becomes the label's buddy.
QLineEdit *makeLineEdit(const char *name, QWidget *parent, QLabel *label = nullptr);

// A password box: every typed character shows as "*" (the style's own mask is a dot).
QLineEdit *makePasswordEdit(const char *name, QWidget *parent, QLabel *label = nullptr);

// Locks or unlocks the input boxes of `form`: text boxes (of one line or several) whose object
// name starts with "TXT" and combo boxes whose name starts with "CMB" (any letter case).
// Editable boxes are white, locked ones read-only and grey; a locked combo box takes no input
// at all. Other prefixes: SetEditable(form, editable, BoxPrefixes) in app/controls/EditMode.h.
void SetEditable(QWidget *form, bool editable);

}  // namespace kv
