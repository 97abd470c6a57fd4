/*
 * Factory helpers that create a control under its parent, name it from a Latin-1 string and set
 * the defaults the forms rely on. The two-argument SetEditable applies the customer-record
 * prefixes.
 */
#include "app/controls/FormControls.h"

#include "app/controls/EditMode.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace kv {

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Both flags are off, so Enter never presses this button unless the form sends it there.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *makeLabel(const char *name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit *makeLineEdit(const char *name, QWidget *parent, QLabel *label)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (label)
        label->setBuddy(box);
    return box;
}

QLineEdit *makePasswordEdit(const char *name, QWidget *parent, QLabel *label)
{
    QLineEdit *box = makeLineEdit(name, parent, label);
    box->setEchoMode(QLineEdit::Password);
    // The style sheet sets the mask character that password mode shows in place of the style's
    // dot.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

void SetEditable(QWidget *form, bool editable) { SetEditable(form, editable, RecordBoxes()); }

}  // namespace kv
