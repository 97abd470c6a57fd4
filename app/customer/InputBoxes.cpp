#include "app/customer/InputBoxes.h"

#include "syscom/Focus.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QKeyEvent>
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
        line->setCursorPosition(0);
    } else if (auto *lines = qobject_cast<QPlainTextEdit *>(box)) {
        lines->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            combo->setCurrentIndex(combo->findText(text));
        }
    }
}

QWidgetList boxesByPrefix(const QWidget *root, const QStringList &prefixes)
{
    QWidgetList boxes;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        for (const QString &prefix : prefixes) {
            if (w->objectName().startsWith(prefix, Qt::CaseInsensitive)) {
                boxes.append(w);
                break;
            }
        }
    }
    return boxes;
}

void clearBoxes(const QWidget *root, const QStringList &prefixes)
{
    for (QWidget *box : boxesByPrefix(root, prefixes))
        setBoxText(box, QString());
}

void setBoxesEditable(const QWidget *root, const QStringList &prefixes, bool editable)
{
    const QColor back = editable ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0);
    for (QWidget *box : boxesByPrefix(root, prefixes)) {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->setReadOnly(!editable);
        else if (auto *lines = qobject_cast<QPlainTextEdit *>(box))
            lines->setReadOnly(!editable);
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setEnabled(editable);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, back);
        box->setPalette(palette);
    }
}

namespace {

class EnterFilter : public QObject
{
public:
    EnterFilter(QObject *parent, QWidget *target) : QObject(parent), m_target(target) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_target)
                    m_target->setFocus(Qt::TabFocusReason);
                else
                    vl::FocusNextControl();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_target;
};

}  // namespace

void enterMovesOn(QWidget *box, QWidget *target)
{
    auto *filter = new EnterFilter(box, target);
    box->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

}  // namespace kv
