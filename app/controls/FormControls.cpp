#include "app/controls/FormControls.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>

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

void SetEditable(QWidget *form, bool editable)
{
    const QColor &back = editable ? kEditableBack : kLockedBack;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const QString prefix = control->objectName().left(3);
        if (auto *box = qobject_cast<QLineEdit *>(control);
            box && prefix.compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0) {
            box->setReadOnly(!editable);
            setBackground(box, back);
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
