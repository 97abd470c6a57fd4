/*
 * Routes a form's Enter key through one EnterKeys object per form, a child of that form that of()
 * finds again by its object name. Each watched control has an entry in m_rules: an empty function
 * moves the focus on, and any other function runs in place of Qt's own handling. Once
 * pressesFocusedButton is called, the same object also filters the form itself, so an Enter that
 * no control consumed clicks the focused button or the fallback one.
 */
#include "app/controls/EnterKeys.h"

#include "syscom/input/Focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace kv {

namespace {

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

EnterKeys::EnterKeys(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("enterKeys"));
}

EnterKeys *EnterKeys::of(QWidget *form)
{
    // Repeated calls on one form return the same object, so calls made in different places add to
    // one rule table.
    if (auto *existing = form->findChild<EnterKeys *>(QStringLiteral("enterKeys"), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterKeys(form);
}

void EnterKeys::watch(QWidget *control)
{
    // The filter and the destroyed connection are made once per control. A second rule for the
    // same control only replaces its action.
    if (!m_rules.contains(control)) {
        control->installEventFilter(this);
        // A control deleted before the form (a rebuilt list) leaves no rule behind.
        connect(control, &QObject::destroyed, this, [this](QObject *gone) { m_rules.remove(gone); });
    }
}

void EnterKeys::setRule(QWidget *control, const std::function<void()> &action)
{
    watch(control);
    m_rules.insert(control, action);
    // The text box inside an editable combo box may see the key first.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit()) {
        watch(combo->lineEdit());
        m_rules.insert(combo->lineEdit(), action);
    }
}

EnterKeys *EnterKeys::movesOn(std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls)
        setRule(control, {});
    return this;
}

EnterKeys *EnterKeys::confirms(QWidget *control, std::function<void()> action)
{
    setRule(control, action);
    return this;
}

EnterKeys *EnterKeys::movesOnAfter(QWidget *control, std::function<void()> action)
{
    setRule(control, [action = std::move(action)] {
        action();
        vl::FocusNextControl();
    });
    return this;
}

EnterKeys *EnterKeys::pressesFocusedButton(QAbstractButton *otherwise)
{
    // The form gets its filter on the first call only. Later calls just change the fallback
    // button.
    if (!m_focusedButton)
        m_form->installEventFilter(this);
    m_focusedButton = true;
    // Held in a QPointer, so if the fallback button is deleted, Enter on the form then does
    // nothing.
    m_otherwise = otherwise;
    return this;
}

bool EnterKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnter(event))
        return false;
    if (const auto rule = m_rules.constFind(watched); rule != m_rules.cend()) {
        if (*rule) {
            // Copied before it runs because the action may delete controls, and their destroyed
            // handler removes entries from the table.
            const auto action = *rule;  // the action may rebuild the controls and their rules
            action();
        } else {
            vl::FocusNextControl();
        }
        return true;
    }
    if (watched == m_form && m_focusedButton) {
        // A key the focused control left alone comes up to the form.
        auto *button = qobject_cast<QAbstractButton *>(m_form->focusWidget());
        if (!button)
            button = m_otherwise;
        // A disabled focused button swallows Enter without falling back to m_otherwise.
        if (button && button->isEnabled())
            button->click();
        // Once this policy is on, Enter that reaches the form is always consumed, even when
        // nothing gets clicked.
        return true;
    }
    return false;
}

void EnterToTab(int &keyCode)
{
    if (keyCode == 13)
        vl::FocusNextControl();
}

}  // namespace kv
