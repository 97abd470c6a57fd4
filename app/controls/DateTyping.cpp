#include "app/controls/DateTyping.h"

#include "syscom/MsgBox.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace kv {

namespace {

class DateTyping : public QObject
{
public:
    explicit DateTyping(QDateTimeEdit *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            m_dateBefore = m_box->date();
            m_typedSection = -1;
        }
        if (event->type() != QEvent::KeyPress || m_forwarding)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const int section = m_box->currentSectionIndex();
        if (section != m_typedSection) {
            m_typedSection = section;
            m_typed.clear();
        }
        if (text.size() == 1 && text.at(0).isDigit()) {
            m_typed += text;
            forward(key);
            m_movedByItself = m_box->currentSectionIndex() != section;
            refuseMissingDay(section);
            return true;
        }
        const bool movedByItself = m_movedByItself;
        m_movedByItself = false;
        if (text != QLatin1String("-") && text != QLatin1String("/") && text != QLatin1String("."))
            return false;
        if (movedByItself)
            return true;  // the box is already on the next part
        // '/' and '.' do what the box's own separator does.
        QKeyEvent dash(QEvent::KeyPress, Qt::Key_Minus, key->modifiers(), QStringLiteral("-"));
        forward(&dash);
        return true;
    }

private:
    void forward(QKeyEvent *key)
    {
        m_forwarding = true;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_box, &copy);
        m_forwarding = false;
    }

    // Qt turns a day the month does not have into its last day ("2027-02-29" becomes the 28th).
    // A whole day typed that did not land is refused instead: the box keeps the date it had and
    // the user is told.
    void refuseMissingDay(int section)
    {
        if (m_box->sectionAt(section) != QDateTimeEdit::DaySection || m_typed.size() < 2)
            return;
        const QDate shown = m_box->date();
        const int day = m_typed.toInt();
        if (day == shown.day())
            return;
        const QString typed = QStringLiteral("%1-%2-%3")
                                  .arg(shown.year(), 4, 10, QLatin1Char('0'))
                                  .arg(shown.month(), 2, 10, QLatin1Char('0'))
                                  .arg(day, 2, 10, QLatin1Char('0'));
        m_box->setDate(m_dateBefore);
        m_typed.clear();
        QPointer<QDateTimeEdit> box = m_box;
        QTimer::singleShot(0, m_box, [box, typed] {
            vl::MsgBox(QStringLiteral("日期[") + typed + QStringLiteral("]不存在！"), vl::MsgButtons::Ok,
                       vl::MsgIcon::Information, QStringLiteral("警告"));
            if (box) {
                box->setFocus(Qt::OtherFocusReason);
                box->setSelectedSection(box->sectionAt(0));
            }
        });
    }

    QDateTimeEdit *m_box;
    QDate m_dateBefore;
    int m_typedSection = -1;  // the part the digits in m_typed went to
    QString m_typed;
    bool m_movedByItself = false;  // the last digit filled its part and the box moved on
    bool m_forwarding = false;
};

}  // namespace

void AcceptTypedDates(QDateTimeEdit *box) { new DateTyping(box); }

}  // namespace kv
