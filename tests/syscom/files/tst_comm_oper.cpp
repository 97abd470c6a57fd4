// Comm_oper's file utilities and the library's error box.
#include "support/TestSupport.h"
#include "syscom/input/CMdl.h"
#include "syscom/files/Comm_oper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSqlField>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a whole file for byte comparisons. A file that can't be opened gives the marker
// "<missing>", so a missing file never compares equal to an empty one;
// inforReadingMissingFileCreatesIt depends on that difference.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Creates or truncates the file and writes every byte. A failed open or a short write records a
// failure through QVERIFY or QCOMPARE, which return from this helper only and not from the calling
// test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Builds the bytes the information file is expected to hold for ASCII text: a zero byte, then each
// character's code plus 120. For "abc" that gives 00, then 0x61+120 = 0xD9, 0xDA and 0xDB. For
// codes up to 0x7F each result fits in one byte, at most 0xF7.
QByteArray inforBytes(const QString &text)
{
    QByteArray b(1, '\0');
    for (QChar c : text)
        b.append(char(c.unicode() + 120));
    return b;
}

}  // namespace

class TestCommOper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function, so windows left open by one test never reach
    // the next.
    void cleanup()
    {
        kvtest::closeAllWindows();
        kvtest::checkTestEnd();
    }

    // Error box
    void errMsgText_data();
    void errMsgText();
    void errMsgResetsThePointer();

    // INI files
    void iniMissingFileGivesDefault();
    void iniNamesIgnoreCase_data();
    void iniNamesIgnoreCase();
    void iniChineseValueIsExact();
    void iniValuesComeBackExactly_data();
    void iniValuesComeBackExactly();
    void iniValueLengthLimits();
    void iniKeepsOtherLinesAndComments();
    void iniOldGbkFileIsReadAndKept();
    void iniWriteFailsWhereNothingCanBeWritten_data();
    void iniWriteFailsWhereNothingCanBeWritten();
    void iniRefusesLineBreaks_data();
    void iniRefusesLineBreaks();
    void iniReadsOnlySmallRegularFiles_data();
    void iniReadsOnlySmallRegularFiles();

    // Information file
    void inforFileBytes();
    void inforRoundTrip_data();
    void inforRoundTrip();
    void inforReplacesOlderLongerText();
    void inforReadsAtMost120Characters();
    void inforRefusesCharactersOutOfRange_data();
    void inforRefusesCharactersOutOfRange();
    void inforReadingMissingFileCreatesIt();
    void inforReadingErrors();

    // Other files
    void batFileReplacesOldFile();
    void batFileErrorIsReported();
    void binaryFileFromBytes();
    void binaryFileErrors();
    void pictureToFieldAndBack();
    void pictureErrors();
    void sysVersionIsNt();
    void dragMovesWindowUntilRelease();
};

// ---- error box --------------------------------------------------------------------------------

void TestCommOper::errMsgText_data()
{
    QTest::addColumn<QString>("form");  // caption, or null for no form
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("showDescription");
    QTest::addColumn<QString>("text");
    // The expected text starts with "\r". A form line appears only with a form, and the module and
    // procedure lines only when they are non-empty. The extra text always follows its own "\r",
    // even when empty. The description line comes last, and only when showDescription is set. In
    // the "description only" row this leaves just "\r" for the empty extra text, then "\r" and the
    // description line.
    QTest::newRow("all pieces") << QStringLiteral("客户资料") << QStringLiteral("Save") << QStringLiteral("附加")
                                << QStringLiteral("comm_oper-VuSysCom") << true
                                << QStringLiteral("\r窗体名：客户资料\r模块名称：comm_oper-VuSysCom\r过程或函数名：Save\r附加\r错误信息：磁盘已满");
    QTest::newRow("no form, no description") << QString() << QStringLiteral("GetBinaryFileFromByte")
                                             << QStringLiteral("please enter") << QStringLiteral("comm_oper") << false
                                             << QStringLiteral("\r模块名称：comm_oper\r过程或函数名：GetBinaryFileFromByte\rplease enter");
    QTest::newRow("text only") << QString() << QString() << QStringLiteral("数据库连接失败!") << QString() << false
                               << QStringLiteral("\r数据库连接失败!");
    QTest::newRow("description only") << QString() << QString() << QString() << QString() << true
                                      << QStringLiteral("\r\r错误信息：磁盘已满");
}

void TestCommOper::errMsgText()
{
    QFETCH(QString, form);
    QFETCH(QString, procedure);
    QFETCH(QString, extra);
    QFETCH(QString, module);
    QFETCH(bool, showDescription);
    QFETCH(QString, text);
    kvtest::MessageRecorder messages;
    QWidget window;
    window.setWindowTitle(form);
    // A null caption stands for "no form": the window is then not passed. The caption of a passed
    // window is what appears in the form line.
    vl::ShowErrMsg(procedure, extra, form.isNull() ? nullptr : &window, module, showDescription,
                   QStringLiteral("磁盘已满"));
    // Each call shows exactly one box, with the exclamation icon and an OK button only.
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.last().text, text);
    QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages.last().title, QStringLiteral("警告"));
    QCOMPARE(messages.last().buttons, vl::MsgButtons::Ok);
}

void TestCommOper::errMsgResetsThePointer()
{
    kvtest::MessageRecorder messages;
    // The wait cursor is pushed twice so that ShowErrMsg has to remove every stacked override
    // cursor. Popping only one would leave the second, and both checks below would fail.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QCursor *during = nullptr;
    // The handler answers the box at once and records the override cursor at the moment the box is
    // shown. The first check is therefore about the cursor during the box, and the second about
    // the cursor after it.
    vl::setMsgBoxHandler([&during](const vl::MsgRequest &) {
        during = QApplication::overrideCursor();
        return vl::MsgAnswer::Ok;
    });
    vl::ShowErrMsg(QStringLiteral("p"), QString(), nullptr, QString(), false);
    QVERIFY(during == nullptr);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// ---- INI files --------------------------------------------------------------------------------

void TestCommOper::iniMissingFileGivesDefault()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZtDefault.ini"));
    Comm_oper c;
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QStringLiteral("无")), QStringLiteral("无"));
    // With the default omitted, GetINI gives an empty but non-null string.
    const QString omitted = c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"));
    QVERIFY(!omitted.isNull());
    QCOMPARE(omitted, QString());
    // Reading a missing file never creates it.
    QVERIFY(!QFile::exists(ini));

    // Missing section and missing key give the default as well.
    QVERIFY(c.WriteIni(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QStringLiteral("a.dll")));
    QCOMPARE(c.GetINI(ini, QStringLiteral("Other"), QStringLiteral("Dfile"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Other"), QStringLiteral("d")), QStringLiteral("d"));
    // The entry itself is found here. So the defaults above come from the missing names, not from
    // an unreadable file.
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QStringLiteral("d")), QStringLiteral("a.dll"));
}

void TestCommOper::iniNamesIgnoreCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("as written") << QStringLiteral("VUSOFT") << QStringLiteral("IfDisplayWhenRun");
    QTest::newRow("lower") << QStringLiteral("vusoft") << QStringLiteral("ifdisplaywhenrun");
    QTest::newRow("mixed") << QStringLiteral("VuSoft") << QStringLiteral("IFDISPLAYWHENRUN");
}

void TestCommOper::iniNamesIgnoreCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("IfDisplayWhenRun.ini"));
    Comm_oper c;
    // The entry is written under the uppercase spelling and read back under each row's spelling.
    QVERIFY(c.WriteIni(ini, QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun"), QStringLiteral("1")));
    QCOMPARE(c.GetINI(ini, section, key, QStringLiteral("x")), QStringLiteral("1"));

    // Writing under another spelling replaces the one entry.
    QVERIFY(c.WriteIni(ini, section, key, QStringLiteral("0")));
    QCOMPARE(c.GetINI(ini, QStringLiteral("VUSOFT"), QStringLiteral("IfDisplayWhenRun")), QStringLiteral("0"));
    const QString text = QString::fromUtf8(readBytes(ini));
    // The file holds one '[' and one '='. This shows the second write replaced the entry rather
    // than adding a section or key under the other spelling.
    QCOMPARE(text.count(QLatin1Char('[')), 1);
    QCOMPARE(text.count(QLatin1Char('=')), 1);
}

void TestCommOper::iniChineseValueIsExact()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZtDefault.ini"));
    const QString value = QStringLiteral("/home/用户/数据/账套 一.dll");
    Comm_oper c;
    QVERIFY(c.WriteIni(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), value));
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QString()), value);
    // A new file gets a "[section]" line and a "key=value" line, each ended by "\n". The value is
    // stored as UTF-8 exactly as given, blanks and non-ASCII included.
    QCOMPARE(readBytes(ini), QByteArray("[Sys]\nDfile=") + value.toUtf8() + "\n");
}

void TestCommOper::iniValuesComeBackExactly_data()
{
    QTest::addColumn<QString>("value");
    // QString(QLatin1String("")) is empty but not null. This row checks that an empty value comes
    // back empty rather than as the default.
    QTest::newRow("empty") << QString(QLatin1String(""));
    QTest::newRow("blanks at the ends") << QStringLiteral("  账套 一 ");
    QTest::newRow("tab at the end") << QStringLiteral("a\t");
    QTest::newRow("in quotation marks") << QStringLiteral("\"quoted\"");
    QTest::newRow("in apostrophes") << QStringLiteral("'single'");
    QTest::newRow("one quotation mark") << QStringLiteral("\"");
    QTest::newRow("quotation mark at one end") << QStringLiteral("say \"hi\"");
    QTest::newRow("equals and semicolon") << QStringLiteral("a=b;c [d]");
}

void TestCommOper::iniValuesComeBackExactly()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("v.ini"));
    Comm_oper c;
    // The reader trims blanks around a value and drops a pair of enclosing quotation marks, as
    // iniKeepsOtherLinesAndComments shows. These rows check that WriteIni stores such values so
    // that they still read back unchanged.
    QVERIFY(c.WriteIni(ini, QStringLiteral("s"), QStringLiteral("k"), value));
    QCOMPARE(c.GetINI(ini, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("default")), value);
}

void TestCommOper::iniValueLengthLimits()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("long.ini"));
    QString value;
    // The letters cycle from a to z, so a cut at a wrong position changes the compared text.
    for (int i = 0; i < 300; ++i)
        value += QChar(u'a' + i % 26);
    Comm_oper c;
    QVERIFY(c.WriteIni(ini, QStringLiteral("s"), QStringLiteral("k"), value));
    // Of 300 characters the file holds the first 256, but GetINI returns only the first 254. These
    // are two separate limits, and the 张 case shows the read limit counts characters.
    QCOMPARE(readBytes(ini), QByteArray("[s]\nk=") + value.left(256).toUtf8() + "\n");
    QCOMPARE(c.GetINI(ini, QStringLiteral("s"), QStringLiteral("k")), value.left(254));

    // Characters, not bytes, and no pair of surrogates cut in two.
    const QString chinese = QString(300, QChar(u'张'));
    QVERIFY(c.WriteIni(ini, QStringLiteral("s"), QStringLiteral("k"), chinese));
    QCOMPARE(c.GetINI(ini, QStringLiteral("s"), QStringLiteral("k")), chinese.left(254));
    // 253 letters plus one emoji make 255 UTF-16 units. The 254-unit read limit falls inside the
    // surrogate pair, so the whole emoji is dropped and 253 letters come back.
    const QString emoji = QString(253, QChar(u'a')) + QStringLiteral("😀");
    QVERIFY(c.WriteIni(ini, QStringLiteral("s"), QStringLiteral("k"), emoji));
    QCOMPARE(c.GetINI(ini, QStringLiteral("s"), QStringLiteral("k")), emoji.left(253));
}

void TestCommOper::iniKeepsOtherLinesAndComments()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("configCnn.ini"));
    // The file uses CRLF line ends, blanks around '=', and a quoted value with inner and trailing
    // blanks. It also has comment lines starting with ';' and an empty line between sections.
    writeBytes(ini, "; settings\r\n"
                    "[First]\r\n"
                    "Server = db1 \r\n"
                    "Path = \"/a b/ \" \r\n"
                    "; the user\r\n"
                    "User=sa\r\n"
                    "\r\n"
                    "[Second]\r\n"
                    "a=1\r\n");
    Comm_oper c;
    // Names match regardless of case and values are trimmed. For Path the quotation marks are
    // removed, but the blank inside them is kept.
    QCOMPARE(c.GetINI(ini, QStringLiteral("first"), QStringLiteral("server")), QStringLiteral("db1"));
    QCOMPARE(c.GetINI(ini, QStringLiteral("First"), QStringLiteral("path")), QStringLiteral("/a b/ "));
    // A comment line is never read as a key, even when it is asked for by its exact text.
    QCOMPARE(c.GetINI(ini, QStringLiteral("First"), QStringLiteral("; the user")), QString());
    // The three writes cover three cases. An existing key is replaced in its own line. A new key
    // in an existing section goes after that section's last entry, before the empty line. A new
    // section goes at the end of the file. New lines take the file's CRLF ends, and every other
    // line stays byte for byte.
    QVERIFY(c.WriteIni(ini, QStringLiteral("First"), QStringLiteral("User"), QStringLiteral("李四")));
    QVERIFY(c.WriteIni(ini, QStringLiteral("First"), QStringLiteral("Port"), QStringLiteral("1433")));
    QVERIFY(c.WriteIni(ini, QStringLiteral("Third"), QStringLiteral("b"), QStringLiteral("2")));
    QCOMPARE(QString::fromUtf8(readBytes(ini)), QStringLiteral("; settings\r\n"
                                                               "[First]\r\n"
                                                               "Server = db1 \r\n"
                                                               "Path = \"/a b/ \" \r\n"
                                                               "; the user\r\n"
                                                               "User=李四\r\n"
                                                               "Port=1433\r\n"
                                                               "\r\n"
                                                               "[Second]\r\n"
                                                               "a=1\r\n"
                                                               "[Third]\r\n"
                                                               "b=2\r\n"));
    QCOMPARE(c.GetINI(ini, QStringLiteral("second"), QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(c.GetINI(ini, QStringLiteral("First"), QStringLiteral("user")), QStringLiteral("李四"));
}

void TestCommOper::iniOldGbkFileIsReadAndKept()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("old.ini"));
    QStringEncoder gbk("GBK");
    // The file's bytes are GBK, not UTF-8, so the read below succeeds only if GetINI recognizes
    // that encoding.
    writeBytes(ini, gbk.encode(QStringLiteral("[Sys]\r\nDfile=数据\\账套.dll\r\n")));
    Comm_oper c;
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile")), QStringLiteral("数据\\账套.dll"));
    QVERIFY(c.WriteIni(ini, QStringLiteral("Sys"), QStringLiteral("Other"), QStringLiteral("是")));
    // After a write the whole file is UTF-8. The old GBK entry is converted, its backslash is kept
    // as it is, and the CRLF ends are kept.
    QCOMPARE(QString::fromUtf8(readBytes(ini)), QStringLiteral("[Sys]\r\nDfile=数据\\账套.dll\r\nOther=是\r\n"));
}

void TestCommOper::iniWriteFailsWhereNothingCanBeWritten_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("folder is a file") << QStringLiteral("file");
    QTest::newRow("read-only file system") << QStringLiteral("proc");
    QTest::newRow("read-only folder") << QStringLiteral("readonly");
}

void TestCommOper::iniWriteFailsWhereNothingCanBeWritten()
{
    QFETCH(QString, where);
    QTemporaryDir dir;
    QString ini;
    // Each branch builds a path whose folder can't take a new file. The folder either doesn't
    // exist, is a plain file, lies under /proc, or has no write permission.
    if (where == QLatin1String("missing")) {
        ini = dir.filePath(QStringLiteral("data/ZtDefault.ini"));
    } else if (where == QLatin1String("file")) {
        writeBytes(dir.filePath(QStringLiteral("data")), "x");
        ini = dir.filePath(QStringLiteral("data/ZtDefault.ini"));
    } else if (where == QLatin1String("proc")) {
        ini = QStringLiteral("/proc/kelvanto-test.ini");
    } else {
        // Root ignores folder permission bits, so the read-only folder would take the file.
        if (geteuid() == 0)
            QSKIP("folder permissions do not bind root");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
        // The owner may list and enter the folder but not create files in it.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
        ini = dir.filePath(QStringLiteral("ro/ZtDefault.ini"));
    }
    Comm_oper c;
    // Every case must fail without leaving anything behind: no INI file, and for the missing
    // folder no folder either, because WriteIni creates no parent folders.
    QVERIFY(!c.WriteIni(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QStringLiteral("a.dll")));
    QVERIFY(!QFile::exists(ini));
    if (where == QLatin1String("missing"))
        QVERIFY(!QDir(dir.filePath(QStringLiteral("data"))).exists());
    // After a failed write, reads still give the default.
    QCOMPARE(c.GetINI(ini, QStringLiteral("Sys"), QStringLiteral("Dfile"), QStringLiteral("d")), QStringLiteral("d"));
}

void TestCommOper::iniRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // If written, each row would break the file's structure. The value would split into a new
    // section line, the key would end early at '=', or the section name would end early at ']'.
    // The blank key would have no name. In each case the file would not read back as the same
    // section, key and value.
    QTest::newRow("value with line break") << QStringLiteral("s") << QStringLiteral("k") << QStringLiteral("a\n[x]");
    QTest::newRow("key with =") << QStringLiteral("s") << QStringLiteral("k=1") << QStringLiteral("v");
    QTest::newRow("section with ]") << QStringLiteral("s]x") << QStringLiteral("k") << QStringLiteral("v");
    QTest::newRow("empty key") << QStringLiteral("s") << QStringLiteral(" ") << QStringLiteral("v");
}

void TestCommOper::iniRefusesLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    // The file already holds s/k, so a refused write can be seen to leave the old value and every
    // byte in place.
    writeBytes(ini, "[s]\nk=old\n");
    Comm_oper c;
    QVERIFY(!c.WriteIni(ini, section, key, value));
    QCOMPARE(readBytes(ini), QByteArray("[s]\nk=old\n"));
}

void TestCommOper::iniReadsOnlySmallRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readable");
    // Only the link to a regular file is readable. The link to /dev/zero shows that a link is
    // judged by what it points at.
    QTest::newRow("link to a regular file") << "link" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "device" << false;
    QTest::newRow("64 MB file") << "huge" << false;
    QTest::newRow("folder") << "folder" << false;
}

// Something other than a settings file in the INI's place is answered at once with the default
// (a FIFO must not block, a device or a huge file must not be read into memory) and is never
// written over.
void TestCommOper::iniReadsOnlySmallRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    writeBytes(real, "[s]\nk=v\n");
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(real, ini));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
    } else if (kind == QLatin1String("huge")) {
        writeBytes(ini, "[s]\nk=v\n");
        QFile f(ini);
        QVERIFY(f.resize(64 * 1024 * 1024));  // sparse: costs no disk space
    } else {
        // mkpath makes a folder under the INI's own name.
        QVERIFY(QDir().mkpath(ini));
    }
    // The snapshot is taken before the calls, so the file type, whether it is a link, and its size
    // can be compared afterwards.
    const QFileInfo before(ini);
    Comm_oper c;
    QCOMPARE(c.GetINI(ini, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")),
             readable ? QStringLiteral("v") : QStringLiteral("d"));
    // WriteIni reports success exactly for the readable kind. For the link, the new value goes
    // into the target file and the link stays a link.
    QCOMPARE(c.WriteIni(ini, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("w")), readable);
    const QFileInfo after(ini);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    if (readable) {
        QCOMPARE(readBytes(real), QByteArray("[s]\nk=w\n"));
    } else {
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.size(), before.size());
    }
}

// ---- information file -------------------------------------------------------------------------

void TestCommOper::inforFileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configCnn.ini"));
    Comm_oper c;
    // The writer returns an empty string here. It also does so for refused text, as
    // inforRefusesCharactersOutOfRange shows. The file holds the leading zero byte, then each code
    // plus 120.
    QCOMPARE(c.writeInforToBinaryFile(path, QStringLiteral("abc")), QString());
    QCOMPARE(readBytes(path), QByteArray::fromHex("00D9DADB"));
    QCOMPARE(c.getInforFromBinaryFile(path), QStringLiteral("abc"));

    const QString empty = dir.filePath(QStringLiteral("empty.ini"));
    c.writeInforToBinaryFile(empty, QString());
    // Empty text still gets the leading zero byte, and that reads back as empty text.
    QCOMPARE(readBytes(empty), QByteArray(1, '\0'));
    QCOMPARE(c.getInforFromBinaryFile(empty), QString());
}

void TestCommOper::inforRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    QTest::newRow("connection") << QStringLiteral("(local)|vlcustom|sa|p@ss word") << QStringLiteral("(local)|vlcustom|sa|p@ss word");
    // Blanks are stored but trimmed on reading. The file for "  a b  " holds 8 bytes (7 characters
    // plus the leading byte), yet "a b" comes back.
    QTest::newRow("spaces trimmed") << QStringLiteral("  a b  ") << QStringLiteral("a b");
    QTest::newRow("highest ASCII and the euro sign") << QStringLiteral("~\x7f€") << QStringLiteral("~\x7f€");
    QString all;
    // The string holds every printable ASCII character, from 0x21 '!' to 0x7E '~', without the
    // blank.
    for (int c = 0x21; c < 0x7F; ++c)
        all += QChar(char16_t(c));
    QTest::newRow("printable ASCII") << all << all;
}

void TestCommOper::inforRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("infor.ini"));
    Comm_oper c;
    c.writeInforToBinaryFile(path, text);
    // The file holds one byte per character plus the leading zero byte, and this holds for € and
    // 0x7F as well.
    QCOMPARE(readBytes(path).size(), text.size() + 1);
    QCOMPARE(c.getInforFromBinaryFile(path), read);
    // A successful round trip shows no box.
    QVERIFY(messages.messages.isEmpty());
}

// A shorter text written over a longer one leaves nothing of the old one behind: the password
// read back is the one saved last.
void TestCommOper::inforReplacesOlderLongerText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configCnn.ini"));
    Comm_oper c;
    c.writeInforToBinaryFile(path, QStringLiteral("(local)|vlcustom|sa|longpassword"));
    c.writeInforToBinaryFile(path, QStringLiteral("(local)|vlcustom|sa|pw"));
    // Comparing the whole file, not only what is read back, shows it was truncated. The 10 bytes
    // by which the longer text was longer are gone.
    QCOMPARE(readBytes(path), inforBytes(QStringLiteral("(local)|vlcustom|sa|pw")));
    QCOMPARE(c.getInforFromBinaryFile(path), QStringLiteral("(local)|vlcustom|sa|pw"));
}

void TestCommOper::inforReadsAtMost120Characters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("infor.ini"));
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QChar(u'A' + i % 26);
    Comm_oper c;
    c.writeInforToBinaryFile(path, text);
    // All 200 characters are written, 201 bytes with the leading one, but reading stops after 120.
    QCOMPARE(readBytes(path), inforBytes(text));
    QCOMPARE(c.getInforFromBinaryFile(path), text.left(120));
}

void TestCommOper::inforRefusesCharactersOutOfRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << QStringLiteral("sa|张三");
    QTest::newRow("outside GBK") << QStringLiteral("aก");
    QTest::newRow("surrogate pair") << QStringLiteral("a😀");
}

void TestCommOper::inforRefusesCharactersOutOfRange()
{
    QFETCH(QString, text);
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("new.ini"));
    const QString existing = dir.filePath(QStringLiteral("old.ini"));
    Comm_oper c;
    // An existing file holding "old" shows that a refused write leaves it as it was.
    c.writeInforToBinaryFile(existing, QStringLiteral("old"));
    // The writer still returns an empty string when it refuses. The refusal shows only as one "溢出"
    // box per call, and the file is neither created nor changed.
    QCOMPARE(c.writeInforToBinaryFile(missing, text), QString());
    QCOMPARE(c.writeInforToBinaryFile(existing, text), QString());
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(readBytes(existing), inforBytes(QStringLiteral("old")));
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(messages.last().text, QStringLiteral("溢出"));
    QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
    QCOMPARE(messages.last().title, QStringLiteral("警告"));
}

void TestCommOper::inforReadingMissingFileCreatesIt()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configCnn.ini"));
    Comm_oper c;
    // Reading a missing file in an existing folder creates it with no bytes at all, not even the
    // leading zero. It returns empty text without a box.
    QCOMPARE(c.getInforFromBinaryFile(path), QString());
    QVERIFY(QFile::exists(path));
    QCOMPARE(readBytes(path), QByteArray());
    QVERIFY(messages.messages.isEmpty());
}

void TestCommOper::inforReadingErrors()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    Comm_oper c;
    // When the folder is missing, the file can't be created. One box appears, naming the file,
    // with the information icon. Its title ends in an ASCII '!', unlike the error boxes in this
    // file.
    QCOMPARE(c.getInforFromBinaryFile(dir.filePath(QStringLiteral("missing/configCnn.ini"))), QString());
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("configCnn.ini")), qPrintable(messages.last().text));
    QCOMPARE(messages.last().icon, vl::MsgIcon::Information);
    QCOMPARE(messages.last().title, QStringLiteral("警告!"));

    // A byte that the writer never writes.
    const QString bad = dir.filePath(QStringLiteral("bad.ini"));
    // The bytes are the leading zero, the byte for 'a', then 0x05. The whole text is refused, so
    // not even "a" comes back.
    writeBytes(bad, QByteArray("\0\xd9\x05", 3));
    QCOMPARE(c.getInforFromBinaryFile(bad), QString());
    QCOMPARE(messages.messages.size(), 2);
    QCOMPARE(messages.last().title, QStringLiteral("警告!"));
    // Neither failed read created the missing folder.
    QVERIFY(!QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

// ---- other files ------------------------------------------------------------------------------

void TestCommOper::batFileReplacesOldFile()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("update.bat"));
    // The old content is longer and has two lines, so any leftover would show.
    writeBytes(path, "an older and much longer command\r\nsecond line\r\n");
    Comm_oper c;
    // Each call replaces the whole file with the command as UTF-8 plus one CRLF.
    c.CreateBatFile(QStringLiteral("copy 新.exe old.exe"), path);
    QCOMPARE(readBytes(path), QStringLiteral("copy 新.exe old.exe\r\n").toUtf8());
    c.CreateBatFile(QStringLiteral("x"), path);
    QCOMPARE(readBytes(path), QByteArray("x\r\n"));
    QVERIFY(messages.messages.isEmpty());
}

void TestCommOper::batFileErrorIsReported()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    Comm_oper c;
    c.CreateBatFile(QStringLiteral("x"), dir.filePath(QStringLiteral("missing/update.bat")));
    QCOMPARE(messages.messages.size(), 1);
    // The box uses the ShowErrMsg format. It has no form, module VuSysCom and procedure
    // CreateBatFile, then empty extra text and a description after the last label.
    QVERIFY2(messages.last().text.startsWith(QStringLiteral("\r模块名称：VuSysCom\r过程或函数名：CreateBatFile\r\r错误信息：")),
             qPrintable(messages.last().text));
    QCOMPARE(messages.last().title, QStringLiteral("警告"));
    QCOMPARE(messages.last().icon, vl::MsgIcon::Exclamation);
}

void TestCommOper::binaryFileFromBytes()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("uPdateME"));
    Comm_oper c;
    // The literal is split after "\x7f" so that 'E' is not read as another hex digit. The length 6
    // keeps the zero byte and the byte after it.
    QVERIFY(c.GetBinaryFileFromByte(QByteArray("\x7f" "ELF\0\1", 6), path));
    QCOMPARE(readBytes(path), QByteArray("\x7f" "ELF\0\1", 6));
    // The bytes replace the file: nothing of an older, longer file stays behind them.
    QVERIFY(c.GetBinaryFileFromByte(QByteArray("12"), path));
    QCOMPARE(readBytes(path), QByteArray("12"));
    QVERIFY(messages.messages.isEmpty());
}

void TestCommOper::binaryFileErrors()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    Comm_oper c;
    // An empty path is refused before any file work. The call returns false and shows a box with
    // module comm_oper, extra text asking for a file, and no description.
    QVERIFY(!c.GetBinaryFileFromByte(QByteArray("x"), QString()));
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("\r模块名称：comm_oper\r过程或函数名：GetBinaryFileFromByte\r"
                                                  "please enter the file that you want to get from binary array !"));
    QCOMPARE(messages.last().title, QStringLiteral("警告"));

    // A path in a missing folder fails on writing. This box has module comm_oper-VuSysCom and a
    // description line.
    QVERIFY(!c.GetBinaryFileFromByte(QByteArray("x"), dir.filePath(QStringLiteral("missing/uPdateME"))));
    QCOMPARE(messages.messages.size(), 2);
    QVERIFY2(messages.last().text.startsWith(
                 QStringLiteral("\r模块名称：comm_oper-VuSysCom\r过程或函数名：GetBinaryFileFromByte\r\r错误信息：")),
             qPrintable(messages.last().text));
}

void TestCommOper::pictureToFieldAndBack()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    // The explicit length keeps the zero bytes inside the header.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeBytes(picture, bytes);
    QSqlField field(QStringLiteral("photo"), QMetaType(QMetaType::QByteArray));
    // The older value in the field shows that SavePicToDb replaces it with the whole file.
    field.setValue(QByteArray("an older picture"));
    Comm_oper c;
    QVERIFY(c.SavePicToDb(field, picture));
    QCOMPARE(field.value().toByteArray(), bytes);

    const QString out = dir.filePath(QStringLiteral("out.png"));
    // The 100 bytes already in the output file show that GetpicFromdb truncates it to the field's
    // bytes.
    writeBytes(out, QByteArray(100, 'x'));
    QVERIFY(c.GetpicFromdb(field, out));
    QCOMPARE(readBytes(out), bytes);
    QVERIFY(messages.messages.isEmpty());
}

void TestCommOper::pictureErrors()
{
    kvtest::MessageRecorder messages;
    QTemporaryDir dir;
    QSqlField field(QStringLiteral("photo"), QMetaType(QMetaType::QByteArray));
    field.setValue(QByteArray("kept"));
    Comm_oper c;
    // A null path and a path to no file fail the same way. The call returns false, the field value
    // is unchanged, and one box appears under procedure SavePicToDb_err.
    for (const QString &missing : {QString(), dir.filePath(QStringLiteral("none.png"))}) {
        // The messages are cleared on each pass, so the count is per case.
        messages.clear();
        QVERIFY(!c.SavePicToDb(field, missing));
        QCOMPARE(field.value().toByteArray(), QByteArray("kept"));
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY2(messages.last().text.startsWith(
                     QStringLiteral("\r模块名称：comm_oper\r过程或函数名：SavePicToDb_err\r\r错误信息：")),
                 qPrintable(messages.last().text));
    }

    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    writeBytes(picture, "new");
    // A read-only field can't take the new bytes, so SavePicToDb returns false and shows one box.
    field.setReadOnly(true);
    messages.clear();
    QVERIFY(!c.SavePicToDb(field, picture));
    QCOMPARE(messages.messages.size(), 1);

    messages.clear();
    // Writing the field into a missing folder fails with one box under procedure GetpicFromdb.
    QVERIFY(!c.GetpicFromdb(field, dir.filePath(QStringLiteral("missing/out.png"))));
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.last().text.startsWith(
                 QStringLiteral("\r模块名称：comm_oper\r过程或函数名：GetpicFromdb\r\r错误信息：")),
             qPrintable(messages.last().text));
    QCOMPARE(messages.last().title, QStringLiteral("警告"));
}

void TestCommOper::sysVersionIsNt()
{
    QCOMPARE(Comm_oper().Get_sysVersion(), Sys_Nt);
}

// The offscreen platform cannot move windows itself: the window follows the mouse.
void TestCommOper::dragMovesWindowUntilRelease()
{
    kvtest::MessageRecorder messages;
    QWidget window(nullptr, Qt::FramelessWindowHint);
    auto *label = new QLabel(QStringLiteral("选择最新程序位置"), &window);
    window.resize(200, 100);
    window.move(100, 100);
    window.show();
    // The start position is read only once the window is exposed, so it is the position the window
    // really has.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();

    Comm_oper c;
    // A null widget is accepted and shows no box, as the final check shows.
    c.MoveNOTILE(nullptr);  // nothing to move

    const QPoint pressAt = label->mapToGlobal(QPoint(5, 5));
    // The cursor is put on the label before MoveNOTILE(label) is called, and the drag is measured
    // from that point. Each move places the window at start plus the mouse's offset from pressAt,
    // not from the previous move.
    QCursor::setPos(pressAt);
    c.MoveNOTILE(label);
    // Sends a mouse event straight to the label, with its local position derived from the global
    // one. The left button is the event's button, and buttons is the state held.
    const auto sendMouse = [label](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(label->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(label, &event);
    };
    sendMouse(QEvent::MouseMove, pressAt + QPoint(30, 20), Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(30, 20));
    sendMouse(QEvent::MouseMove, pressAt + QPoint(-10, 5), Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(-10, 5));
    // After the release, further moves with the button held no longer move the window.
    sendMouse(QEvent::MouseButtonRelease, pressAt + QPoint(-10, 5), Qt::NoButton);
    sendMouse(QEvent::MouseMove, pressAt + QPoint(50, 50), Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(-10, 5));
    QVERIFY(messages.messages.isEmpty());
}

// QTEST_MAIN builds the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestCommOper)
#include "tst_comm_oper.moc"
