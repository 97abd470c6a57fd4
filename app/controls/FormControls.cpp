#include "app/controls/FormControls.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTextEdit>

namespace {

const QColor kEditableBack(0xFF, 0xFF, 0xFF);
const QColor kLockedBack(0xE0, 0xE0, 0xE0);

void setBackground(QWidget *control, const QColor &color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

}  // namespace

namespace kv {

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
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
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

void SetEditable(QWidget *form, bool editable)
{
    const QColor &back = editable ? kEditableBack : kLockedBack;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const QString prefix = control->objectName().left(3);
        const bool textPrefix = prefix.compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0;
        if (auto *box = qobject_cast<QLineEdit *>(control); box && textPrefix) {
            box->setReadOnly(!editable);
            setBackground(box, back);
        } else if (auto *lines = qobject_cast<QPlainTextEdit *>(control); lines && textPrefix) {
            // A text box of several lines is locked the same way.
            lines->setReadOnly(!editable);
            setBackground(lines, back);
        } else if (auto *rich = qobject_cast<QTextEdit *>(control); rich && textPrefix) {
            rich->setReadOnly(!editable);
            setBackground(rich, back);
        } else if (auto *combo = qobject_cast<QComboBox *>(control);
                   combo && prefix.compare(QLatin1String("CMB"), Qt::CaseInsensitive) == 0) {
            // A combo box has no read-only state: a locked one takes no input at all.
            if (combo->lineEdit())
                combo->lineEdit()->setReadOnly(!editable);
            combo->setEnabled(editable);
            setBackground(combo, back);
        }
    }
}

}  // namespace kv
