/*
 * Drives a record form's modes. set() takes an EditState, rewrites the captions and enabled states
 * of the four buttons, locks or unlocks the input boxes through SetEditable, then emits changed.
 * The boxes are found by walking every child of the form and matching its object name against the
 * BoxPrefixes: text prefixes for line, text, date and number boxes, combo prefixes for combo
 * boxes. A combo box has no read-only state, so it gets a ComboLock event filter kept as a named
 * child, which later calls and IsLocked find again. LeavingAllowed is the close check a form runs
 * before unsaved input would be lost.
 */
#include "app/controls/EditMode.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "syscom/MsgBox.h"

namespace kv {

namespace {

// The Base colour of an editable box; kLockedBack is the grey of a locked one. Both go through
// setBackground, so a Base colour the form set on a box itself is replaced on the first lock or
// unlock.
const QColor kEditableBack(0xFF, 0xFF, 0xFF);
const QColor kLockedBack(0xE0, 0xE0, 0xE0);

// Prefix test that ignores letter case: "txtName" matches the prefix "TXT". An empty prefix list
// matches nothing.
bool startsWithAny(const QString &name, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Only the QPalette::Base role changes. The control's other palette roles are kept.
void setBackground(QWidget *control, const QColor &color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

// Calls `onText` for each text-like box named by boxes.text and `onCombo` for each combo box
// named by boxes.combo.
template <typename OnText, typename OnCombo>
void forEachBox(QWidget *form, const BoxPrefixes &boxes, OnText onText, OnCombo onCombo)
{
    // findChildren searches recursively, so boxes inside nested containers are found. So are the
    // line edits that combo and spin boxes hold inside them, which is why the text callbacks below
    // skip a line edit whose parent is one of those.
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        // A combo box is tested against the combo prefixes only. A combo named "TXT…" is never
        // handed to onText.
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            if (startsWithAny(name, boxes.combo))
                onCombo(combo);
        } else if (startsWithAny(name, boxes.text)) {
            onText(control);
        }
    }
}

// A locked combo box keeps its normal look (a disabled one greys its text out, hard to read) but
// ignores what would change its value or open its list: clicks, the wheel, and every key except
// those that move the focus on or copy.
class ComboLock : public QObject
{
public:
    // The lock is a child of the combo, so it is deleted with it. Its fixed object name is how
    // of() finds it again.
    explicit ComboLock(QComboBox *combo) : QObject(combo)
    {
        setObjectName(QStringLiteral("comboLock"));
        combo->installEventFilter(this);
    }

    static ComboLock *of(QComboBox *combo)
    {
        // Searches direct children only, so a lock that belongs to a combo nested deeper is never
        // picked up. Returns null when this combo was never locked.
        return combo->findChild<ComboLock *>(QStringLiteral("comboLock"), Qt::FindDirectChildrenOnly);
    }

    // Read on every event. An installed lock stays installed and is switched off by setting this
    // to false, not by removing it.
    bool locked = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!locked)
            return false;
        // Returning true swallows the event before the combo sees it.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            // Tab and Backtab move the focus. Return, Enter and Escape pass through to the form's
            // own Enter and close handling.
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                return false;
            default:
                // The platform's copy shortcut passes, so the text can still be copied. Every
                // other key is swallowed, arrows and letters included.
                return !key->matches(QKeySequence::Copy);
            }
        }
        default:
            return false;
        }
    }
};

// A lock is created only when one is first needed. Unlocking a combo that never had a lock
// installs no filter.
void lockCombo(QComboBox *combo, bool locked)
{
    ComboLock *lock = ComboLock::of(combo);
    if (!lock) {
        if (!locked)
            return;
        lock = new ComboLock(combo);
    }
    lock->locked = locked;
}

}  // namespace

// On Yes, save() runs and editing() is asked again. A save that fails and leaves the form in
// Adding or Editing therefore keeps it open. Any answer other than Yes or No keeps it open too.
bool LeavingAllowed(const std::function<bool()> &editing, const std::function<void()> &save)
{
    if (!editing())
        return true;
    switch (vl::MsgBox(QStringLiteral("正在新增或修改的内容尚未保存，是否保存？"), vl::MsgButtons::YesNoCancel,
                       vl::MsgIcon::Question, QStringLiteral("提示"))) {
    case vl::MsgAnswer::No:
        return true;
    case vl::MsgAnswer::Yes:
        save();
        return !editing();
    default:
        return false;
    }
}

// Mirrors what SetEditable changes. A combo counts as locked only when its ComboLock exists and is
// switched on; the other boxes report their read-only flag. Any other widget, or null, counts as
// unlocked.
bool IsLocked(const QWidget *box)
{
    if (auto *combo = qobject_cast<const QComboBox *>(box)) {
        // The const_cast only serves to call findChild; nothing on the combo is changed.
        const ComboLock *lock = ComboLock::of(const_cast<QComboBox *>(combo));
        return lock && lock->locked;
    }
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    if (auto *lines = qobject_cast<const QPlainTextEdit *>(box))
        return lines->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->isReadOnly();
    return false;
}

void SetEditable(QWidget *form, bool editable, const BoxPrefixes &boxes)
{
    // One colour applies to every box in this call: white when editable, grey when locked.
    const QColor &back = editable ? kEditableBack : kLockedBack;
    forEachBox(
        form, boxes,
        [&](QWidget *control) {
            if (auto *box = qobject_cast<QLineEdit *>(control)) {
                // The line edit inside a combo or date box belongs to that box.
                if (qobject_cast<QComboBox *>(box->parentWidget()) || qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
                    return;
                box->setReadOnly(!editable);
            } else if (auto *lines = qobject_cast<QPlainTextEdit *>(control)) {
                lines->setReadOnly(!editable);
            } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
                rich->setReadOnly(!editable);
            } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) {
                spin->setReadOnly(!editable);
            } else {
                // Labels, buttons and other widgets whose names match keep both their state and
                // their colour.
                return;
            }
            setBackground(control, back);
        },
        [&](QComboBox *combo) {
            // A combo box has no read-only state: a locked one takes no input at all.
            if (combo->lineEdit())
                combo->lineEdit()->setReadOnly(!editable);
            // Unlocking leaves the filter installed but switched off.
            lockCombo(combo, !editable);
            setBackground(combo, back);
        });
}

// Clears the boxes SetEditable handles, except that spin and date boxes keep their values. Only
// line, plain-text and rich-text boxes are emptied.
void ClearBoxes(QWidget *form, const BoxPrefixes &boxes)
{
    forEachBox(
        form, boxes,
        [](QWidget *control) {
            if (auto *box = qobject_cast<QLineEdit *>(control)) {
                if (!qobject_cast<QComboBox *>(box->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
                    box->clear();
            } else if (auto *lines = qobject_cast<QPlainTextEdit *>(control)) {
                lines->clear();
            } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
                rich->clear();
            }
        },
        [](QComboBox *combo) {
            // Index -1 leaves no current item. An editable combo would still show its typed text,
            // which clearEditText removes.
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
        });
}

// The EditMode is a child of the form and is deleted with it. Nothing is locked or relabelled
// until set() is first called.
EditMode::EditMode(QWidget *form, Buttons buttons, BoxPrefixes boxes)
    : QObject(form), m_form(form), m_buttons(buttons), m_boxes(std::move(boxes))
{
}

// Caption "保存" and subject "客户" give "保存（客户）", with full-width brackets.
QString CommandName(const QString &caption, const QString &subject)
{
    return caption + QStringLiteral("（") + subject + QStringLiteral("）");
}

// Re-applies the current state, so the accessible names change at once rather than at the next
// change of mode.
void EditMode::nameCommandsFor(const QString &subject)
{
    m_subject = subject;
    set(m_state);
}

// Ignored outside Browse, because set() owns the buttons then. set(Browse) enables both buttons,
// so a form calls allow() after it to narrow them.
void EditMode::allow(bool edit, bool remove)
{
    if (!browsing())
        return;
    m_buttons.edit->setEnabled(edit);
    if (m_buttons.remove)
        m_buttons.remove->setEnabled(remove);
}

void EditMode::set(EditState state)
{
    m_state = state;
    const bool browsing = state == EditState::Browse;
    // A disabled button hands its focus on to the next control, which after 保存 is 删除: one
    // more key press there would start a delete. The focus goes to 新增 instead.
    const bool saveHadFocus = m_buttons.save->hasFocus();
    // The captions swap per state: Adding puts 取消 on the add button, and Editing puts 恢复 on the
    // edit button while disabling 新增.
    m_buttons.add->setText(state == EditState::Adding ? kCaptionCancel : kCaptionAdd);
    m_buttons.add->setEnabled(state != EditState::Editing);
    m_buttons.edit->setText(state == EditState::Editing ? kCaptionRevert : kCaptionEdit);
    m_buttons.edit->setEnabled(state != EditState::Adding);
    if (m_buttons.remove)
        m_buttons.remove->setEnabled(browsing);
    m_buttons.save->setEnabled(!browsing);
    SetEditable(m_form, !browsing, m_boxes);
    // Names are written only after nameCommandsFor gave a subject. With an empty subject the names
    // stay as they were.
    if (!m_subject.isEmpty()) {
        // remove may be null, hence the null check inside the loop.
        for (QPushButton *b : {m_buttons.add, m_buttons.edit, m_buttons.save, m_buttons.remove}) {
            if (b)
                b->setAccessibleName(CommandName(b->text(), m_subject));
        }
    }
    // This fires only when save has just lost its enabled state, that is on set(Browse), and only
    // when 新增 can take the focus.
    if (saveHadFocus && !m_buttons.save->isEnabled() && m_buttons.add->isEnabled())
        m_buttons.add->setFocus(Qt::OtherFocusReason);
    // Emitted on every call, even when the state is unchanged.
    Q_EMIT changed(state);
}

}  // namespace kv
