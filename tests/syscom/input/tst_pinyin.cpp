// Key codes, GBK byte lengths and pinyin-initials codes.
#include "syscom/input/CMdl.h"
#include "support/TestSupport.h"
#include "syscom/input/EnterCntral.h"

#include <QTest>

// Checks the GBK-based input helpers in vl: the key code of a character, the GBK byte length of a
// text, which key codes count as edit keys, and the pinyin initials from GetPyInitial, GetPyCode
// and EnterCntral::Get_txt_jm. Each _data slot feeds rows to the slot of the same name, which runs
// once per row. The last two slots walk every UTF-16 unit and an over-long text instead.
// Characters outside GBK are treated as '?', code 63, in every group of rows.
class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so whatever kvtest::checkTestEnd verifies applies to each of
    // them.
    void cleanup() { kvtest::checkTestEnd(); }

    void keyAsciiOf_data();
    void keyAsciiOf();
    void gbkByteLength_data();
    void gbkByteLength();
    void isEditKey_data();
    void isEditKey();
    void pyInitialGivesHexAndInitial_data();
    void pyInitialGivesHexAndInitial();
    void pyCode_data();
    void pyCode();
    void pyCodeAgreesWithPyInitialForEveryCharacter();
    void pyCodeWalksAtMost32767Characters();
};

void TestPinyin::keyAsciiOf_data()
{
    QTest::addColumn<QString>("ch");
    QTest::addColumn<int>("code");
    QTest::newRow("ASCII letter") << QStringLiteral("a") << 97;
    QTest::newRow("digit") << QStringLiteral("7") << 55;
    QTest::newRow("percent") << QStringLiteral("%") << 37;
    // A two-byte GBK code comes back as a signed 16-bit value: qint16(0xB0A1) is 45217 - 65536 =
    // -20319, so any code with the high bit set is negative.
    QTest::newRow("啊 B0A1 is negative") << QStringLiteral("啊") << int(qint16(0xB0A1));
    QTest::newRow("张 D5C5") << QStringLiteral("张") << int(qint16(0xD5C5));
    QTest::newRow("full-width comma A3AC") << QStringLiteral("，") << int(qint16(0xA3AC));
    // The euro sign maps to one byte, so its code is that byte, 128, not a negative double-byte
    // value.
    QTest::newRow("euro is the single byte 80") << QStringLiteral("€") << 128;
    // A character with no GBK code, and a lone surrogate half, both come back as 63, the code of
    // '?'.
    QTest::newRow("Thai letter is not in GBK") << QStringLiteral("ก") << 63;
    QTest::newRow("surrogate half") << QString(QChar(0xD83D)) << 63;
}

void TestPinyin::keyAsciiOf()
{
    QFETCH(QString, ch);
    QFETCH(int, code);
    QCOMPARE(int(vl::KeyAsciiOf(ch[0])), code);
    const auto gbk = vl::GbkCode(ch[0]);
    // GbkCode has a value exactly when the key code is not the '?' fallback; this holds for these
    // rows, none of which is '?' itself.
    QCOMPARE(gbk.has_value(), code != 63);
}

void TestPinyin::gbkByteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ASCII") << QStringLiteral("abc%") << 4;
    QTest::newRow("Chinese") << QStringLiteral("张三") << 4;
    // One byte per ASCII character and two per double-byte GBK character: a(1) + 张(2) + b(1) = 4.
    QTest::newRow("mixed") << QStringLiteral("a张b") << 4;
    QTest::newRow("full-width punctuation") << QStringLiteral("，。") << 4;
    QTest::newRow("outside GBK counts as ?") << QStringLiteral("กa") << 2;
    // The two UTF-16 units of the pair become one '?' byte, not two.
    QTest::newRow("surrogate pair is one ?") << QStringLiteral("😀") << 1;
}

void TestPinyin::gbkByteLength()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(vl::GbkByteLength(text), bytes);
}

void TestPinyin::isEditKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("edit");
    for (int k : {8, 37, 38, 39, 40})
        QTest::addRow("%d", k) << k << true;
    // -20319 is the key code keyAsciiOf gives for 啊, so a double-byte code is not an edit key; 36
    // and 41 sit just outside the accepted 37..40.
    for (int k : {0, 7, 9, 13, 36, 41, 46, 48, 127, -20319})
        QTest::addRow("%d", k) << k << false;
}

void TestPinyin::isEditKey()
{
    QFETCH(int, key);
    QFETCH(bool, edit);
    QCOMPARE(vl::IsEditKey(key), edit);
}

void TestPinyin::pyInitialGivesHexAndInitial_data()
{
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("initial");
    QTest::newRow("啊 first of a") << QStringLiteral("啊") << QStringLiteral("B0A1") << QStringLiteral("a");
    QTest::newRow("寻 D1B0 is y") << QStringLiteral("寻") << QStringLiteral("D1B0") << QStringLiteral("y");
    QTest::newRow("褖 D189 first of y") << QStringLiteral("褖") << QStringLiteral("D189") << QStringLiteral("y");
    QTest::newRow("褕 D188 last of x") << QStringLiteral("褕") << QStringLiteral("D188") << QStringLiteral("x");
    QTest::newRow("座 D7F9 last of z") << QStringLiteral("座") << QStringLiteral("D7F9") << QStringLiteral("z");
    // D8A1 lies past the last z code D7F9, so a character there gets a space instead of an
    // initial.
    QTest::newRow("亍 D8A1 level 2") << QStringLiteral("亍") << QStringLiteral("D8A1") << QStringLiteral(" ");
    // The hex text drops leading zeros: '%' gives 25 and tab gives 9, both with a blank initial.
    QTest::newRow("percent two digits") << QStringLiteral("%") << QStringLiteral("25") << QStringLiteral(" ");
    QTest::newRow("tab one digit") << QStringLiteral("\t") << QStringLiteral("9") << QStringLiteral(" ");
    // One hex digit is compared as text: "C" sorts between "BFA6" and "C0AB".
    QTest::newRow("form feed C") << QStringLiteral("\f") << QStringLiteral("C") << QStringLiteral("k");
    QTest::newRow("outside GBK is ?") << QStringLiteral("ก") << QStringLiteral("3F") << QStringLiteral(" ");
    // An empty argument stays empty and still returns one space, not an empty string.
    QTest::newRow("empty") << QString() << QString() << QStringLiteral(" ");
}

void TestPinyin::pyInitialGivesHexAndInitial()
{
    QFETCH(QString, ch);
    QFETCH(QString, hex);
    QFETCH(QString, initial);
    QString arg = ch;
    // GetPyInitial returns the initial and also overwrites its argument with the hex GBK code, so
    // the copy arg is checked after the call.
    QCOMPARE(vl::GetPyInitial(arg), initial);
    QCOMPARE(arg, hex);
}

void TestPinyin::pyCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("啊") << QStringLiteral("啊") << QStringLiteral("a");
    QTest::newRow("寻 D1B0") << QStringLiteral("寻") << QStringLiteral("y");
    QTest::newRow("迅 D1B8") << QStringLiteral("迅") << QStringLiteral("y");
    QTest::newRow("压 D1B9") << QStringLiteral("压") << QStringLiteral("y");
    QTest::newRow("褕 D188") << QStringLiteral("褕") << QStringLiteral("x");
    QTest::newRow("level-2 亍") << QStringLiteral("亍") << QStringLiteral(" ");
    // Only characters inside the letter ranges get a letter; full-width punctuation and an
    // extension character such as 8140 give a space.
    QTest::newRow("full-width punctuation") << QStringLiteral("，") << QStringLiteral(" ");
    QTest::newRow("extension 丂 8140") << QStringLiteral("丂") << QStringLiteral(" ");
    // ASCII letters and digits pass through unchanged while each Chinese character becomes its
    // initial: 张三ABC12 gives z, s, then ABC12.
    QTest::newRow("mixed") << QStringLiteral("张三ABC12") << QStringLiteral("zsABC12");
    QTest::newRow("space kept as space") << QStringLiteral("王 小") << QStringLiteral("w x");
    QTest::newRow("case unchanged") << QStringLiteral("Abc") << QStringLiteral("Abc");
    QTest::newRow("address") << QStringLiteral("北京市朝阳区") << QStringLiteral("bjscyq");
    QTest::newRow("punctuation") << QStringLiteral("李-四.") << QStringLiteral("l s ");
    QTest::newRow("outside GBK") << QStringLiteral("กข") << QStringLiteral("  ");
    // The result has one character per code point: 王, the emoji pair and 五 give w, space, w.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("王😀五") << QStringLiteral("w w");
}

void TestPinyin::pyCode()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(vl::GetPyCode(text), code);
    // A fresh EnterCntral's Get_txt_jm must give the same code as GetPyCode for every row.
    QCOMPARE(EnterCntral().Get_txt_jm(text), code);
}

// The fast table of GetPyCode must give what the string comparison of GetPyInitial gives.
void TestPinyin::pyCodeAgreesWithPyInitialForEveryCharacter()
{
    int letters = 0;
    for (int u = 0; u < 0x10000; ++u) {
        const QChar ch{char16_t(u)};
        // Surrogates are skipped, and so are ASCII letters and digits, because GetPyCode passes
        // those through unchanged (see pyCode) and they have no initial to compare.
        if (ch.isSurrogate() || (u < 0x80 && QChar::isLetterOrNumber(char32_t(u))))
            continue;
        QString arg(ch);
        const QString expected = vl::GetPyInitial(arg);
        const QString actual = vl::GetPyCode(QString(ch));
        // A mismatch message names the code point as four zero-padded hex digits, the hex
        // GetPyInitial wrote into arg, and both results.
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("U+%1 (%2): %3 instead of %4")
                                 .arg(u, 4, 16, QLatin1Char('0')).arg(arg, actual, expected)));
        // Counts only characters that got a real initial rather than the blank.
        if (expected != QLatin1String(" "))
            ++letters;
    }
    // The level-1 characters (3,755) and the extension characters inside their code ranges.
    QVERIFY2(letters > 3755, qPrintable(QString::number(letters)));
}

void TestPinyin::pyCodeWalksAtMost32767Characters()
{
    // 32767 copies of 张 followed by one 王, so the 王 is character 32768.
    const QString text = QString(32767, QChar(u'张')) + QStringLiteral("王");
    const QString code = vl::GetPyCode(text);
    // The code stops after 32767 characters instead of covering the whole text, so the final 王
    // gets no letter and no w appears.
    QCOMPARE(code.size(), 32767);
    QVERIFY(!code.contains(u'w'));
}

// Generates main(), which creates the application object and runs the private slots in declaration
// order.
QTEST_MAIN(TestPinyin)
#include "tst_pinyin.moc"
