// The length rule of the text boxes, through real widgets: every way the user brings text into a
// limited box (keys, context menu, drop, typing) keeps it within the limit, and a paste that is
// cut says so once, with its exact text; a text the program puts in is shown whole; a box
// without a limit takes any length (Qt's own 32,767 no longer cuts anything).
#include "app/controls/TextLimit.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kCut = QStringLiteral("粘贴的内容超过了可保存的长度（最多 10 个字符），多出的部分未粘贴。");

// Brings `text` into `box` (the text box itself, or the combo box holding it) the way `how` says.
void bring(QWidget *box, QLineEdit *line, const QString &how, const QString &text)
{
    if (how == QLatin1String("typed")) {
        QTest::keyClicks(box, text);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    if (how == QLatin1String("Ctrl+V")) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("Shift+Insert")) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == QLatin1String("context menu")) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, line->rect().center(), line->mapToGlobal(line->rect().center()));
        QApplication::sendEvent(line, &menuEvent);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");  // the box's own 粘贴
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
                paste = action;
        }
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else if (how == QLatin1String("drop")) {
        // Dragged in from elsewhere and let go at the end of the box.
        QMimeData mime;
        mime.setText(text);
        const QPoint end(line->width() - 2, line->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(line, &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(line, &move);
        QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(line, &drop);
    } else {
        QFAIL("unknown way");
    }
}

}  // namespace

class TestTextLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    void pastesStayWithinTheLimit_data()
    {
        QTest::addColumn<QString>("box");     // "line" or "combo" (editable)
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");  // the box's text; "|" marks the selection's ends
        QTest::addColumn<QString>("text");    // what the user brings in
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("told");
        for (const char *box : {"line", "combo"}) {
            for (const char *how : {"Ctrl+V", "Shift+Insert", "context menu"}) {
                QTest::addRow("%s, %s, too long", box, how) << box << how << "客户" << "一二三四五六七八九十" << "客户一二三四五六七八" << true;
                QTest::addRow("%s, %s, fits", box, how) << box << how << "客户" << "一二三" << "客户一二三" << false;
                QTest::addRow("%s, %s, exactly the room", box, how) << box << how << "客户" << "一二三四五六七八" << "客户一二三四五六七八" << false;
                QTest::addRow("%s, %s, over a selection", box, how) << box << how << "|0123456789|" << "ABCDEFGHIJKL" << "ABCDEFGHIJ" << true;
                QTest::addRow("%s, %s, into a full box", box, how) << box << how << "0123456789" << "X" << "0123456789" << true;
            }
            QTest::addRow("%s, typed beyond the limit", box) << box << "typed" << "01234567" << "abcd" << "01234567ab" << false;
        }
        QTest::newRow("line, drop, too long") << "line" << "drop" << "客户" << "一二三四五六七八九十" << "客户一二三四五六七八" << true;
        QTest::newRow("line, drop, fits") << "line" << "drop" << "客户" << "一二" << "客户一二" << false;
        // A character written as two units (beyond the basic plane) is never split.
        QTest::newRow("line, Ctrl+V, no half character") << "line" << "Ctrl+V" << "012345678" << QStringLiteral("😀😀") << "012345678" << true;
    }

    void pastesStayWithinTheLimit()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(bool, told);
        kvtest::MessageRecorder messages;
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        QWidget *target = nullptr;
        QLineEdit *line = nullptr;
        if (box == QLatin1String("combo")) {
            auto *combo = new QComboBox(&form);
            combo->setEditable(true);
            combo->addItems({QStringLiteral("重要"), QStringLiteral("一般")});
            target = combo;
            line = combo->lineEdit();
        } else {
            line = new QLineEdit(&form);
            target = line;
        }
        layout->addWidget(target);
        kv::LimitText(target, 10);
        QCOMPARE(kv::TextLimitOf(target), 10);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        target->setFocus();
        const qsizetype from = before.indexOf(QLatin1Char('|'));
        line->setText(QString(before).remove(QLatin1Char('|')));
        if (from >= 0)
            line->setSelection(int(from), int(before.lastIndexOf(QLatin1Char('|')) - from - 1));
        else
            line->end(false);

        bring(target, line, how, text);
        QCOMPARE(line->text(), after);
        QCOMPARE(messages.texts(), told ? QStringList{kCut} : QStringList());
        if (told) {
            QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
            QCOMPARE(messages.last().title, QStringLiteral("提示"));
        }
    }

    // A stored text longer than the limit (written by an earlier version or another tool) is
    // shown whole and stays whole while the user edits elsewhere in it.
    void storedTextIsShownWhole()
    {
        kvtest::MessageRecorder messages;
        QLineEdit box;
        kv::LimitText(&box, 10);
        const QString stored(40, QChar(0x5BA2));  // 40 × 客
        box.setText(stored);
        QCOMPARE(box.text(), stored);
        box.show();
        box.setFocus();
        box.end(false);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), stored.left(39));
        QTest::keyClicks(&box, QStringLiteral("x"));  // no room: the box is over its limit
        QCOMPARE(box.text(), stored.left(39));
        QVERIFY(messages.messages.isEmpty());
    }

    // Without a limit a box takes any length: a paste of 100,000 characters arrives whole.
    void boxWithoutLimitTakesAll()
    {
        kvtest::MessageRecorder messages;
        QLineEdit box;
        kv::LimitText(&box, 0);
        QCOMPARE(kv::TextLimitOf(&box), 0);
        box.show();
        box.setFocus();
        const QString big(100000, QLatin1Char('a'));
        QGuiApplication::clipboard()->setText(big);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text().size(), big.size());
        QVERIFY(messages.messages.isEmpty());
    }
};

QTEST_MAIN(TestTextLimit)
#include "test_TextLimit.moc"
