#pragma once
// The Enter key of a form, one policy per form: in some controls Enter moves on to the next
// control (as Tab does), in others it confirms (runs the form's command for that control), and
// a form may let a focused button take Enter. Everything else about the key stays as Qt has it.
//
// Usage (in the form's constructor, after the controls exist):
//   kv::EnterKeys::of(this)
//       ->movesOn({txtName, txtOrder})                       // Enter = Tab in these boxes
//       ->confirms(txtPassword, [this] { logIn(); })         // Enter runs the command here
//       ->confirms(cmdSure, [this] { cmdSure->click(); });   // a focused 确定 is pressed
// or, for a dialog whose Enter presses only the focused button and does nothing elsewhere:
//   kv::EnterKeys::of(this)->pressesFocusedButton();
// or presses the focused button, else the dialog's 确定 (the one way to have a default button):
//   kv::EnterKeys::of(this)->pressesFocusedButton(cmdOK);
// Controls made later (a list rebuilt from the database) are added the same way when made.
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace kv {

class EnterKeys : public QObject
{
    Q_OBJECT
public:
    // The policy of `form`, made on the first call (it is a child of the form).
    static EnterKeys *of(QWidget *form);

    // Enter in each of `controls` moves the focus to the next control in tab order.
    EnterKeys *movesOn(std::initializer_list<QWidget *> controls);
    // Enter in `control` runs `action` instead of anything else.
    EnterKeys *confirms(QWidget *control, std::function<void()> action);
    // Enter in `control` runs `action`, then moves the focus on as movesOn does.
    EnterKeys *movesOnAfter(QWidget *control, std::function<void()> action);
    // Enter anywhere else in the form presses the focused button when it is enabled; when no
    // button has the focus it presses `otherwise` (the form's default command), or does nothing
    // when there is none.
    EnterKeys *pressesFocusedButton(QAbstractButton *otherwise = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterKeys(QWidget *form);
    void watch(QWidget *control);
    void setRule(QWidget *control, const std::function<void()> &action);

    QWidget *m_form;
    // A control's rule: an action to run, or an empty one for "moves on".
    QHash<QObject *, std::function<void()>> m_rules;
    bool m_focusedButton = false;
    QPointer<QAbstractButton> m_otherwise;
};

// Enter (13) moves the focus to the next control; the key code is left as it is.
void EnterToTab(int &keyCode);

}  // namespace kv
