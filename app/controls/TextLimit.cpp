#include "app/controls/TextLimit.h"

#include "syscom/MsgBox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace kv {

namespace {

const char *const kLimitProperty = "kvTextLimit";

// Watches the user's insertions into one box and keeps them within its limit. The box itself
// takes any length (Qt's own limit would cut a stored value silently when the program shows it).
class TextLimiter : public QObject
{
public:
    // `owner`: the editable combo box the text box belongs to, which takes the keys itself and
    // hands them on to the text box past any filter; else the text box.
    TextLimiter(QLineEdit *box, QWidget *owner, int limit) : QObject(box), m_box(box), m_owner(owner), m_limit(limit)
    {
        setObjectName(QStringLiteral("textLimiter"));
        box->installEventFilter(this);
        if (owner != box)
            owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched != m_box && watched != m_owner) || m_box->isReadOnly())
            return false;
        // The combo box hands on keys and typed-in text; the rest reaches the text box itself.
        if (watched != m_box && event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste))
                return pasteCut(QClipboard::Clipboard);
            // A typed character beyond the limit is not taken (as a limited box does).
            const QString text = key->text();
            return !text.isEmpty() && text.at(0).isPrint() && room() < text.size();
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the selection where the system has one.
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            if (!m_box->rect().contains(mouse->position().toPoint()))
                return false;
            m_box->deselect();
            return pasteCut(QClipboard::Selection);
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == m_box || !drop->mimeData()->hasText())
                return false;  // a move inside the box brings nothing new
            const QString text = drop->mimeData()->text();
            if (text.size() <= roomAfterDrop())
                return false;
            m_box->setCursorPosition(m_box->cursorPositionAt(drop->position().toPoint()));
            m_box->deselect();
            insertCut(text);
            drop->acceptProposedAction();
            return true;
        }
        case QEvent::InputMethod: {
            auto *input = static_cast<QInputMethodEvent *>(event);
            const int free = room();
            if (input->commitString().size() <= free)
                return false;
            // The committed text, cut to the room left, goes on to the box in place of the event.
            QInputMethodEvent cut(input->preeditString(), input->attributes());
            cut.setCommitString(fitted(input->commitString(), free), input->replacementStart(),
                                input->replacementLength());
            static_cast<QObject *>(m_box)->event(&cut);
            tell();
            return true;
        }
        case QEvent::ContextMenu:
            return showContextMenu(static_cast<QContextMenuEvent *>(event));
        default:
            return false;
        }
    }

private:
    // Characters the box can still take in place of its selection.
    int room() const
    {
        const qsizetype kept = m_box->text().size() - m_box->selectedText().size();
        return int(std::max<qsizetype>(0, m_limit - kept));
    }
    // A drop lands beside the selection, which stays.
    int roomAfterDrop() const { return int(std::max<qsizetype>(0, m_limit - m_box->text().size())); }

    // At most `count` characters of `text`, never half of a character written as two units.
    static QString fitted(const QString &text, int count)
    {
        if (text.size() <= count)
            return text;
        if (count > 0 && text.at(count - 1).isHighSurrogate())
            --count;
        return text.left(count);
    }

    void tell() const
    {
        vl::MsgBox(kPasteTooLongText.arg(m_limit), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("提示"));
    }

    void insertCut(const QString &text)
    {
        m_box->insert(fitted(text, room()));
        tell();
    }

    // Pastes the clipboard of `mode` up to the limit; true when it did (the event is done), false
    // when the whole text fits and the box pastes it itself.
    bool pasteCut(QClipboard::Mode mode)
    {
        const QString text = QGuiApplication::clipboard()->text(mode);
        if (text.size() <= room())
            return false;
        insertCut(text);
        return true;
    }

    // The box's own menu, its 粘贴 going through the limit.
    bool showContextMenu(QContextMenuEvent *event)
    {
        QMenu *menu = m_box->createStandardContextMenu();
        if (!menu)
            return false;
        const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            if (action->objectName() == QLatin1String("edit-paste") || action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption) {
                disconnect(action, &QAction::triggered, m_box, nullptr);
                connect(action, &QAction::triggered, m_box, [box = QPointer<QLineEdit>(m_box), this] {
                    if (box && !pasteCut(QClipboard::Clipboard))
                        box->paste();
                });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        return true;
    }

    QLineEdit *m_box;
    QWidget *m_owner;
    int m_limit;
};

QLineEdit *textBoxOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line;
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit();
    return nullptr;
}

}  // namespace

void LimitText(QWidget *box, int limit)
{
    QLineEdit *line = textBoxOf(box);
    if (!line)
        return;
    // Qt's own limit (32,767 by default) would cut a paste, and a stored value, without a word.
    line->setMaxLength(std::numeric_limits<int>::max());
    delete line->findChild<TextLimiter *>(QStringLiteral("textLimiter"), Qt::FindDirectChildrenOnly);
    box->setProperty(kLimitProperty, limit);
    if (limit > 0)
        new TextLimiter(line, box, limit);
}

int TextLimitOf(const QWidget *box) { return box->property(kLimitProperty).toInt(); }

}  // namespace kv
