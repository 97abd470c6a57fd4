/*
 * Attaches a key rule to a QLineEdit. eventFilter judges each typed key before the box sees it.
 * checkEdit judges afterwards any edit that no judged key made (paste, input method, drop),
 * character by character, and corrects the text through a queued call. m_keyEdit tells checkEdit
 * that the current edit was already judged, and m_lastText holds the text before the edit for
 * comparison.
 */
#include "syscom/input/KeyFilter.h"

#include "syscom/input/CMdl.h"
#include "syscom/input/EnterCntral.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <optional>

namespace vl {
namespace {

// A filter decides on one key code against the box's text before the key (0 = refused).
using KeyRule = std::function<void(qint16 &keyAscii, const QString &textBefore)>;

// The key code of a key press, or nothing when the key types no character (arrows, Delete,
// shortcuts with Ctrl or Alt) or several at once (those are judged as an edit).
std::optional<qint16> keyAsciiOfEvent(const QKeyEvent *event)
{
    // With Ctrl, Alt or Meta held, the key is not judged and passes to the box.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_Backspace: return qint16(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return qint16(13);
    default: break;
    }
    const QString text = event->text();
    // Control characters and DEL type nothing; a lone surrogate is excluded here and handled only
    // as a full pair below.
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F && !text[0].isSurrogate())
        return KeyAsciiOf(text[0]);
    if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return KeyAsciiOf(text[0]);  // a character outside GBK: "?"
    return std::nullopt;
}

class KeyFilter : public QObject
{
public:
    // Parented to the box, so the filter is deleted together with it.
    KeyFilter(QLineEdit *edit, KeyRule rule, const QString &name)
        : QObject(edit), m_edit(edit), m_rule(std::move(rule)), m_lastText(edit->text())
    {
        setObjectName(name);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &KeyFilter::checkEdit);
        // m_lastText follows every change except while a correction is queued; until then it keeps
        // the corrected text set in checkEdit.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!m_correctionPending)
                m_lastText = text;
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Cleared at each press so a key that is not judged leaves no stale flag.
            m_keyEdit = false;
            const std::optional<qint16> code = keyAsciiOfEvent(static_cast<QKeyEvent *>(event));
            if (!code)
                return false;
            qint16 keyAscii = *code;
            m_rule(keyAscii, m_edit->text());
            // Returning true consumes the event, so the box never receives the refused key.
            if (keyAscii == 0)
                return true;
            m_keyEdit = true;  // the edit this key makes has been judged already
            return false;
        }
        // These events can change the text without a judged key press, so the flag is cleared and
        // checkEdit will judge the edit.
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            m_keyEdit = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    // An edit that no judged key made: judge each inserted character as if typed, in order.
    void checkEdit(const QString &newText)
    {
        if (m_keyEdit) {
            m_keyEdit = false;
            return;
        }
        const QString &old = m_lastText;
        // Common prefix and suffix of the old and new text. Example: old "12", new "1ab2" gives
        // prefix 1 and suffix 1, so inserted is "ab".
        qsizetype prefix = 0;
        while (prefix < old.size() && prefix < newText.size() && old[prefix] == newText[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The bound stops the suffix from overlapping the prefix when the same character repeats.
        while (suffix < old.size() - prefix && suffix < newText.size() - prefix
               && old[old.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
            ++suffix;
        const QString inserted = newText.mid(prefix, newText.size() - prefix - suffix);
        if (inserted.isEmpty())
            return;  // only deleted

        const QString head = old.left(prefix);
        const QString tail = old.right(suffix);
        QString accepted;
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            qsizetype len = 1;
            if (inserted[i].isHighSurrogate() && i + 1 < inserted.size() && inserted[i + 1].isLowSurrogate())
                len = 2;
            qint16 keyAscii = KeyAsciiOf(inserted[i]);
            // Each character is judged against the text as if the characters accepted so far had
            // been typed in place.
            m_rule(keyAscii, head + accepted + tail);
            if (keyAscii != 0)
                accepted += inserted.mid(i, len);
            // Steps past the low half of a surrogate pair.
            i += len - 1;
        }
        if (accepted == inserted)
            return;

        // The edit is still being finished: correct the text once it is done.
        const QString corrected = head + accepted + tail;
        const int cursor = int(head.size() + accepted.size());
        // Set before the correction is applied, so a later edit is compared with the corrected
        // text.
        m_lastText = corrected;
        m_correctionPending = true;
        // Queued, so setText runs only after the box has finished the current edit and its
        // textEdited signal.
        QMetaObject::invokeMethod(
            this,
            [this, corrected, cursor]() {
                m_correctionPending = false;
                if (!m_edit)
                    return;
                m_edit->setText(corrected);
                // Puts the caret just after the last accepted character.
                m_edit->setCursorPosition(cursor);
            },
            Qt::QueuedConnection);
    }

    QPointer<QLineEdit> m_edit;
    KeyRule m_rule;
    QString m_lastText;
    bool m_keyEdit = false;
    bool m_correctionPending = false;
};

void install(QLineEdit *edit, const QString &name, KeyRule rule)
{
    if (!edit)
        return;
    // Deletes an earlier filter of the same name on this box, so installing twice does not stack
    // filters. Deleting null does nothing.
    delete edit->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    new KeyFilter(edit, std::move(rule), name);
}

}  // namespace

void installByteLimit(QLineEdit *edit, qint16 maxBytes)
{
    // The byte limit and the numeric filter have different names, so both can be on one box and
    // each judges every key.
    install(edit, QStringLiteral("vlByteLimit"), [maxBytes](qint16 &keyAscii, const QString &text) {
        EnterCntral().Txt_limite(keyAscii, text, maxBytes);
    });
}

void installNumFilter(QLineEdit *edit, qint16 maxLength, qint16 maxDecimals)
{
    install(edit, QStringLiteral("vlNumFilter"), [maxLength, maxDecimals](qint16 &keyAscii, const QString &text) {
        EnterCntral().NUM_limite(keyAscii, text, maxLength, maxDecimals);
    });
}

}  // namespace vl
