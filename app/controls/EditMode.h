#pragma once
// The editing machinery of a form that shows one record and edits it in place: the mode
// (browsing, adding, editing), the paired button captions, which command is enabled in which
// mode, and the lock and clearing of the input boxes, found by the prefix of their object names.
//
// Usage (in a form's constructor, after the buttons and boxes exist):
//   m_mode = new kv::EditMode(this, {Cmd_add, Cmd_edit, Cmd_saveuser, Cmd_delete});
//   // customer boxes "TXT…"/"CMB…" by default; the business records: {"BTXT", "BCMB"}
//   connect(m_mode, &kv::EditMode::changed, this, [this](kv::EditState s) { list->setEnabled(s == kv::EditState::Browse); });
//   m_mode->set(kv::EditState::Browse);
// then in the handlers: m_mode->set(kv::EditState::Adding), m_mode->clearBoxes(), m_mode->state().
//
//   state     add button        edit button       save   delete  boxes
//   Browse    "新增" enabled     "修改" enabled*    off    on*     locked (grey 0xE0E0E0)
//   Adding    "取消" enabled     "修改" disabled    on     off     editable (white)
//   Editing   "新增" disabled    "恢复" enabled     on     off     editable (white)
//   * while browsing the form says with allow() whether the record shown (if any) may be edited
//     and deleted; set(Browse) allows both.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QWidget;

namespace kv {

inline const QString kCaptionAdd = QStringLiteral("新增");
inline const QString kCaptionCancel = QStringLiteral("取消");
inline const QString kCaptionEdit = QStringLiteral("修改");
inline const QString kCaptionRevert = QStringLiteral("恢复");

// The name prefixes of a record's input boxes: text boxes (one line or several) and combo boxes.
struct BoxPrefixes {
    QStringList text{QStringLiteral("TXT")};
    QStringList combo{QStringLiteral("CMB")};
};
// The boxes of the customer record ("TXT…", "CMB…").
inline BoxPrefixes RecordBoxes() { return {}; }
// The boxes of a business record ("BTXT…", "BCMB…").
inline BoxPrefixes BusinessRecordBoxes() { return {{QStringLiteral("BTXT")}, {QStringLiteral("BCMB")}}; }

// Locks or unlocks the boxes of `form` whose object name starts with one of the prefixes (any
// letter case): text boxes of one line or several, date and number boxes, combo boxes. Editable
// boxes are white; locked ones are read-only and grey (0xE0E0E0); a locked combo box takes no
// input at all but stays enabled, so its text reads as well as a locked text box's.
void SetEditable(QWidget *form, bool editable, const BoxPrefixes &boxes);
// Whether SetEditable locked `box`.
bool IsLocked(const QWidget *box);
// Empties the same boxes: text removed, combo boxes without a current item.
void ClearBoxes(QWidget *form, const BoxPrefixes &boxes);

enum class EditState { Browse, Adding, Editing };

class EditMode : public QObject
{
    Q_OBJECT
public:
    struct Buttons {
        QPushButton *add = nullptr;     // "新增" / "取消"
        QPushButton *edit = nullptr;    // "修改" / "恢复"
        QPushButton *save = nullptr;    // "保存"
        QPushButton *remove = nullptr;  // "删除"; may be missing
    };

    EditMode(QWidget *form, Buttons buttons, BoxPrefixes boxes = RecordBoxes());

    // Captions, enabled commands and the boxes' lock of `state` (see the table above); then
    // changed(state), where the form adds what is its own (a list that must not change, ...).
    void set(EditState state);
    EditState state() const { return m_state; }
    // While browsing: whether 修改 and 删除 are offered for what the form shows (a record chosen
    // or none). Does nothing while a record is added or edited.
    void allow(bool edit, bool remove);
    bool browsing() const { return m_state == EditState::Browse; }

    // Where a form has two rows of the same commands (the customer and its business records),
    // the buttons' accessible names say whose they are: "新增（客户）", "取消（客户）", following
    // the captions of each mode.
    void nameCommandsFor(const QString &subject);

    void clearBoxes() const { ClearBoxes(m_form, m_boxes); }
    const BoxPrefixes &boxes() const { return m_boxes; }

Q_SIGNALS:
    void changed(kv::EditState state);

private:
    QWidget *m_form;
    Buttons m_buttons;
    BoxPrefixes m_boxes;
    EditState m_state = EditState::Browse;
    QString m_subject;
};

// The accessible name of a command of `subject`'s row: "保存（客户）".
QString CommandName(const QString &caption, const QString &subject);

// Escape, 关闭 and the close box of a form while a record is being added or edited (`editing`
// says whether one is): asks whether to save the typing (是: `save` runs, and the form may close
// only when nothing is being edited afterwards, so a refused or failed save keeps it open with
// its message shown), throw it away (否) or go back to it (取消). True when the form may close;
// without asking while nothing is being edited.
bool LeavingAllowed(const std::function<bool()> &editing, const std::function<void()> &save);

}  // namespace kv
