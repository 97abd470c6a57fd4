// EnterCntral's key filters and Enter-as-Tab, and the same filters installed on real text boxes.
#include "support/TestSupport.h"
#include "syscom/input/CMdl.h"
#include "syscom/input/EnterCntral.h"
#include "syscom/input/KeyFilter.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// KeyAsciiOf gives the code used as keyAscii for a character. Only the first character is used, so
// callers pass a single character.
qint16 keyOf(const QString &ch)
{
    return vl::KeyAsciiOf(ch[0]);
}

// Types `text` key by key, as QTest::keyClicks does; characters outside ASCII arrive as the
// text of a key press, as from a keyboard layout that has them.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        // ASCII goes through keyClicks, which sends the matching key. Any other character is sent
        // with Key_unknown, so it reaches the filters only as the event's text.
        if (ch.unicode() < 0x80)
            QTest::keyClicks(widget, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

}  // namespace

class TestInput : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and closes windows left by the widget tests.
    void cleanup() { kvtest::closeAllWindows(); kvtest::checkTestEnd(); }

    void txtLimite_data();
    void txtLimite();
    void numLimite_data();
    void numLimite();
    void numLimiteOverflowIsReported();
    void endataMovesFocusOnEnterOnly();

    void byteLimitOnTypedKeys();
    void byteLimitLetsEnterThroughWhenFull();
    void numFilterOnTypedKeys_data();
    void numFilterOnTypedKeys();
    void pasteIsFilteredCharacterByCharacter_data();
    void pasteIsFilteredCharacterByCharacter();
    void inputMethodTextIsFiltered();
    void deletingAndSettingTextAreNotRefused();
};

void TestInput::txtLimite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passes");
    const QString ten = QStringLiteral("abcdefghij");
    // Limits are in bytes, and a Chinese character counts as two: five Chinese characters fill 10
    // bytes, and 张三李四a makes 4×2+1 = 9. Any key passes while the text is below the limit, even a
    // Chinese one with one byte left. At or over the limit, only backspace (8), Enter (13) and the
    // code of '%' pass.
    QTest::newRow("full: letter") << ten << 10 << int('a') << false;
    QTest::newRow("full: backspace") << ten << 10 << 8 << true;
    QTest::newRow("full: Enter") << ten << 10 << 13 << true;
    QTest::newRow("full: percent is an edit key") << ten << 10 << int('%') << true;
    QTest::newRow("full: Chinese") << ten << 10 << int(keyOf(QStringLiteral("张"))) << false;
    QTest::newRow("full of Chinese: letter") << QStringLiteral("张三李四王") << 10 << int('a') << false;
    QTest::newRow("over full: letter") << QStringLiteral("abcdefghijk") << 10 << int('a') << false;
    QTest::newRow("one byte left: letter") << QStringLiteral("abcdefghi") << 10 << int('a') << true;
    QTest::newRow("one byte left: Chinese passes") << QStringLiteral("abcdefghi") << 10
                                                   << int(keyOf(QStringLiteral("张"))) << true;
    QTest::newRow("9 bytes of Chinese and ASCII") << QStringLiteral("张三李四a") << 10 << int('b') << true;
    QTest::newRow("empty") << QString() << 10 << int('a') << true;
}

void TestInput::txtLimite()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(int, key);
    QFETCH(bool, passes);
    qint16 keyAscii = qint16(key);
    // Txt_limite works on keyAscii in place and sets it to 0 to refuse a key. Its return value is
    // invalid in every row.
    const QVariant result = EnterCntral().Txt_limite(keyAscii, text, qint16(limit));
    QCOMPARE(int(keyAscii), passes ? key : 0);
    QVERIFY(!result.isValid());
}

void TestInput::numLimite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QString>("keys");   // each character typed on its own
    QTest::addColumn<QString>("passed");  // the characters that pass

    // 8 characters, 2 decimals.
    QTest::newRow("empty") << QString() << 8 << 2 << QStringLiteral("-5.a") << QStringLiteral("-5");
    QTest::newRow("12345: integer part full") << QStringLiteral("12345") << 8 << 2 << QStringLiteral("0.-")
                                              << QStringLiteral(".");
    QTest::newRow("1234: room for one more") << QStringLiteral("1234") << 8 << 2 << QStringLiteral("5.")
                                             << QStringLiteral("5.");
    QTest::newRow("12.34: decimals full") << QStringLiteral("12.34") << 8 << 2 << QStringLiteral("5.")
                                          << QString();
    QTest::newRow("12.3: one decimal left") << QStringLiteral("12.3") << 8 << 2 << QStringLiteral("4.")
                                            << QStringLiteral("4");
    // "abc" and "0a" are not numbers, so no key passes. "12a", though, is read as 12, so digits
    // still pass.
    QTest::newRow("abc: not a number") << QStringLiteral("abc") << 8 << 2 << QStringLiteral("1.-a")
                                       << QString();
    QTest::newRow("minus sign") << QStringLiteral("-") << 8 << 2 << QStringLiteral("5-.") << QStringLiteral("5.");
    QTest::newRow("blank is empty for the minus") << QStringLiteral("  ") << 8 << 2 << QStringLiteral("-")
                                                   << QStringLiteral("-");
    QTest::newRow("zero") << QStringLiteral("0") << 8 << 2 << QStringLiteral("5.") << QStringLiteral("5.");
    QTest::newRow("-0.") << QStringLiteral("-0.") << 8 << 2 << QStringLiteral("5.") << QStringLiteral("5");
    // Zero-valued numbers still being typed are not refused (0.05 can be typed).
    QTest::newRow("0.0 on the way to 0.05") << QStringLiteral("0.0") << 8 << 2 << QStringLiteral("5")
                                            << QStringLiteral("5");
    QTest::newRow("00") << QStringLiteral("00") << 8 << 2 << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("0a is not a number") << QStringLiteral("0a") << 8 << 2 << QStringLiteral("1.")
                                        << QString();
    QTest::newRow("12a reads 12") << QStringLiteral("12a") << 8 << 2 << QStringLiteral("3") << QStringLiteral("3");
    QTest::newRow("Chinese key") << QStringLiteral("1") << 8 << 2 << QStringLiteral("张，") << QString();
    // Eight characters use the whole length, so no further digit passes.
    QTest::newRow("8 characters: all full") << QStringLiteral("1234.567") << 8 << 2 << QStringLiteral("8")
                                            << QString();
    // No decimals: the whole length is for the integer part; a point is still accepted once.
    QTest::newRow("no decimals: 7 digits") << QStringLiteral("1234567") << 8 << 0 << QStringLiteral("8.")
                                           << QStringLiteral("8.");
    QTest::newRow("no decimals: after the point") << QStringLiteral("12.") << 8 << 0 << QStringLiteral("3")
                                                  << QString();
}

void TestInput::numLimite()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(int, maxDecimals);
    QFETCH(QString, keys);
    QFETCH(QString, passed);
    kvtest::MessageRecorder messages;
    QString actual;
    for (QChar ch : keys) {
        qint16 keyAscii = vl::KeyAsciiOf(ch);
        const qint16 before = keyAscii;
        // The same text is passed each time, since passed keys are not added to it.
        EnterCntral().NUM_limite(keyAscii, text, qint16(maxLength), qint16(maxDecimals));
        // A key either passes unchanged or is set to 0; it is never turned into another key.
        QVERIFY(keyAscii == before || keyAscii == 0);
        if (keyAscii != 0)
            actual += ch;
    }
    QCOMPARE(actual, passed);
    // The edit keys and Enter always pass.
    for (int key : {8, 13, 37, 38, 39, 40}) {
        qint16 keyAscii = qint16(key);
        EnterCntral().NUM_limite(keyAscii, text, qint16(maxLength), qint16(maxDecimals));
        QCOMPARE(int(keyAscii), key);
    }
    QVERIFY(messages.messages.isEmpty());
}

void TestInput::numLimiteOverflowIsReported()
{
    kvtest::MessageRecorder messages;
    qint16 keyAscii = '5';
    // These limits make the routine overflow. NUM_limite shows that as one "溢出" box, with a
    // full-width '!' in its title, instead of letting the exception out. It leaves the key
    // unchanged.
    EnterCntral().NUM_limite(keyAscii, QStringLiteral("1"), 32767, -1);
    QCOMPARE(int(keyAscii), int('5'));
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("溢出"));
    QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages.last().title, QStringLiteral("警告！"));
    QCOMPARE(messages.last().buttons, vl::MsgButtons::Ok);

    // The routine itself reports by throwing; the limits that fit raise nothing.
    keyAscii = '5';
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, vl::LimitNumKey(keyAscii, QStringLiteral("1"), 10, -32768));
    keyAscii = '5';
    // A length of 32767 with 0 decimals raises nothing, and the key passes.
    vl::LimitNumKey(keyAscii, QStringLiteral("1"), 32767, 0);
    QCOMPARE(int(keyAscii), int('5'));
}

void TestInput::endataMovesFocusOnEnterOnly()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    first->setObjectName(QStringLiteral("first"));
    second->setObjectName(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Focus can be checked only once the window is active, so the test waits for that.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QCOMPARE(QApplication::focusWidget(), first);

    EnterCntral input;
    qint16 key = 9;
    // Key 9 leaves focus where it is, and only 13 moves it to the next widget. Neither call
    // changes the key value.
    input.Endata(key);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(int(key), 9);

    key = 13;
    input.Endata(key);
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(int(key), 13);
}

void TestInput::byteLimitOnTypedKeys()
{
    QLineEdit edit;
    vl::installByteLimit(&edit, 4);
    // "ab" takes 2 bytes. 张 passes with 2 bytes left and fills the limit, and c is refused.
    typeText(&edit, QStringLiteral("ab张c"));
    QCOMPARE(edit.text(), QStringLiteral("ab张"));  // 张 passes with two bytes left
    QTest::keyClicks(&edit, QStringLiteral("%"));   // the code of an edit key passes every limit
    QCOMPARE(edit.text(), QStringLiteral("ab张%"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // The two backspaces remove % and 张, leaving 2 bytes. So x and y fit, and z does not.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("ab"));
    QTest::keyClicks(&edit, QStringLiteral("xyz"));
    QCOMPARE(edit.text(), QStringLiteral("abxy"));

    // Installing again replaces the limit.
    vl::installByteLimit(&edit, 6);
    // With 6 bytes, "abxy" leaves 2: 1 and 2 pass, and 3 is refused.
    QTest::keyClicks(&edit, QStringLiteral("123"));
    QCOMPARE(edit.text(), QStringLiteral("abxy12"));
}

void TestInput::byteLimitLetsEnterThroughWhenFull()
{
    QLineEdit edit(QStringLiteral("abcd"));
    vl::installByteLimit(&edit, 4);
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);
    // Return and keypad Enter both reach the full line edit, each emitting returnPressed once. A
    // letter is still refused.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(returns.size(), 2);
    QTest::keyClick(&edit, Qt::Key_E);
    QCOMPARE(edit.text(), QStringLiteral("abcd"));
}

void TestInput::numFilterOnTypedKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Unlike in numLimite, the text grows with each passed key: the letter, the second point and
    // the third decimal are refused. A point on empty text is refused too, so ".5" shows "5".
    QTest::newRow("sign, point and decimals") << QStringLiteral("-12a.3.45") << QStringLiteral("-12.34");
    QTest::newRow("integer part full") << QStringLiteral("123456") << QStringLiteral("12345");
    QTest::newRow("letters refused") << QStringLiteral("x1y2") << QStringLiteral("12");
    QTest::newRow("point first") << QStringLiteral(".5") << QStringLiteral("5");
    QTest::newRow("0.05") << QStringLiteral("0.05") << QStringLiteral("0.05");
    QTest::newRow("Chinese") << QStringLiteral("1张2") << QStringLiteral("12");
}

void TestInput::numFilterOnTypedKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit edit;
    vl::installNumFilter(&edit, 8, 2);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), shown);
}

void TestInput::pasteIsFilteredCharacterByCharacter_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("bytes: fits") << false << QStringLiteral("ab") << QStringLiteral("cd") << QStringLiteral("abcd");
    // Pasted text is filtered one character at a time against the text as it grows. With 6 bytes
    // and "abcd", 张 fits in the last 2 bytes and 三 is refused.
    QTest::newRow("bytes: cut at the limit") << false << QStringLiteral("abcd") << QStringLiteral("张三")
                                             << QStringLiteral("abcd张");
    QTest::newRow("number: letters left out") << true << QString() << QStringLiteral("12a34")
                                              << QStringLiteral("1234");
    // From "2.3.456", the characters 2, the point, 3 and 4 pass. The second point, 5 and 6 are
    // refused.
    QTest::newRow("number: second point and third decimal") << true << QStringLiteral("1")
                                                            << QStringLiteral("2.3.456")
                                                            << QStringLiteral("12.34");
    QTest::newRow("number: nothing fits") << true << QStringLiteral("12.34") << QStringLiteral("5")
                                          << QStringLiteral("12.34");
}

void TestInput::pasteIsFilteredCharacterByCharacter()
{
    QFETCH(bool, numeric);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QLineEdit edit(before);
    if (numeric)
        vl::installNumFilter(&edit, 8, 2);
    else
        vl::installByteLimit(&edit, 6);
    // The cursor is put at the end, so the pasted text is appended.
    edit.end(false);
    QGuiApplication::clipboard()->setText(pasted);
    // The row means something only if the platform clipboard really holds the text.
    QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
    QSignalSpy changes(&edit, &QLineEdit::textChanged);
    edit.paste();
    // Delivers any events still queued after the paste before the checks.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(edit.text(), after);
    // The last textChanged signal carries the filtered text.
    QCOMPARE(changes.last().at(0).toString(), after);
    // The cursor ends after the kept text, not where the full paste would have put it.
    QCOMPARE(edit.cursorPosition(), int(after.size()));
}

void TestInput::inputMethodTextIsFiltered()
{
    QLineEdit edit(QStringLiteral("ab"));
    vl::installByteLimit(&edit, 4);
    edit.end(false);
    // Preedit text is sent first, as while composing; the text that ends up in the box comes from
    // the committed string.
    QInputMethodEvent preedit(QStringLiteral("zhang"), {});
    QApplication::sendEvent(&edit, &preedit);
    QInputMethodEvent commit;
    // With 2 bytes left, only 张 of the committed 张三李 fits.
    commit.setCommitString(QStringLiteral("张三李"));
    QApplication::sendEvent(&edit, &commit);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(edit.text(), QStringLiteral("ab张"));
}

void TestInput::deletingAndSettingTextAreNotRefused()
{
    QLineEdit edit(QStringLiteral("12.34"));
    vl::installNumFilter(&edit, 8, 2);
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_Delete);  // "1.34"
    edit.home(false);
    QTest::keyClick(&edit, Qt::Key_Delete);  // ".34": deleting is never refused
    QCoreApplication::sendPostedEvents();
    QCOMPARE(edit.text(), QStringLiteral(".34"));

    // Text set by the program is the program's business.
    edit.setText(QStringLiteral("abc"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    // "abc" is not a number, so the filter refuses every key typed into it.
    QTest::keyClicks(&edit, QStringLiteral("1"));
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    // Deleting the selection leaves the text empty, where a digit passes again.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QStringLiteral("7"));
    QCOMPARE(edit.text(), QStringLiteral("7"));
}

QTEST_MAIN(TestInput)
#include "tst_input.moc"
