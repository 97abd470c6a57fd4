// DoRegedit on the library's registry store, start-up entries mirrored as autostart entries,
// and the about box finding its system-information tool in the same store.
#include "app/main/SystemInfo.h"
#include "app/main/frmabout.h"
#include "support/TestSupport.h"
#include "syscom/registry/DoRegedit.h"
#include "syscom/registry/RegistryStore.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Tests for DoRegedit, which keeps one JSON registry file per root under the test config folder,
// its autostart mirroring and the about box's lookup of a system-information tool. Each slot gets
// fresh temporary folders and a message recorder from init(), with XDG_CONFIG_HOME pointed into
// them, and cleanup() undoes all of it. Failures are checked through the recorded message boxes,
// which carry the text, an icon and the kWarn title, and through the store file's bytes before and
// after. Autostart checks read the machine-root Run value and the .desktop entry that DoRegedit
// writes next to it.
const QString kWarn = QStringLiteral("警告！");

// Returns the sentinel "<missing>" when the file cannot be opened, so a missing file never
// compares equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Succeeds only if the file opens, is truncated and takes every byte, so a short write counts as
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// An executable shell script that writes `marker` when run.
QString writeTool(const QString &path, const QString &marker)
{
    // The marker path sits in single quotes so that spaces and non-ASCII characters in it reach
    // the script unchanged; an empty return means the script could not be written.
    if (!writeFile(path, "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n"))
        return QString();
    // Owner-only read, write and execute is enough for the test process to launch the script.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Reads the named value under DoRegedit::RunKey() in the machine root and returns its text, or the
// "<missing>" sentinel when the lookup does not return Ok, which keeps an absent value apart from
// an empty one.
QString machineRunValue(const QString &name)
{
    vl::RegValue value;
    if (vl::RegistryStore(G_HKEY_LOCAL_MACHINE).value(DoRegedit::RunKey(), name, &value) != vl::RegistryStore::Ok)
        return QStringLiteral("<missing>");
    return value.asText();
}

}  // namespace

// Slots run in declaration order with init() before and cleanup() after each one, so no slot sees
// files, environment or messages left by another.
class TestDoRegedit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysLiveInOneStorePerRoot();
    void failures_data();
    void failures();
    void readingCutsAtZeroAndFitsTheBuffer();
    void damagedStoreIsReportedAndKept();
    void unreadableStoreFileIsRefusedAtOnce_data();
    void unreadableStoreFileIsRefusedAtOnce();

    void autoRun_data();
    void autoRun();
    void autoRunNeedsAPath();
    void autoRunFailuresHaveNoEffect();

    void aboutBoxFindsTheRegisteredTool();

private:
    // Recreated for every slot, so each slot starts with empty registry and xdg folders.
    std::unique_ptr<kvtest::TempFolders> folders;
    // savedPath is filled only by the about-box slot, which restores it through its own scope
    // guard.
    QByteArray savedXdg, savedPath;
    // Owned raw pointer, created in init() and deleted in cleanup(); it collects every message box
    // shown during the slot.
    kvtest::MessageRecorder *messages = nullptr;
};

// XDG_CONFIG_HOME must point at the temporary xdg folder before any DoRegedit call, because
// AutostartEntryPath builds its entries below it.
void TestDoRegedit::init()
{
    folders = std::make_unique<kvtest::TempFolders>();
    savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders->path(QStringLiteral("xdg"))));
    messages = new kvtest::MessageRecorder;
}

// The recorder is deleted and the environment restored before the folders are removed, and windows
// are closed last so dialogs opened by a slot do not outlive it.
void TestDoRegedit::cleanup()
{
    delete messages;
    messages = nullptr;
    if (savedXdg.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedXdg);
    folders.reset();
    kvtest::closeAllWindows();
}

void TestDoRegedit::keysLiveInOneStorePerRoot()
{
    DoRegedit reg;
    QVERIFY(reg.CreateRegKEY(G_HKEY_CURRENT_USER, QStringLiteral("Software\\Kelvanto\\客户")));
    // Only the root that was written gets a file, so the machine root's file must not exist yet.
    QVERIFY(QFile::exists(folders->config() + QStringLiteral("/registry/HKEY_CURRENT_USER.json")));
    QVERIFY(!QFile::exists(folders->config() + QStringLiteral("/registry/HKEY_LOCAL_MACHINE.json")));

    // Names compare without regard to case; the value is set and read back exactly.
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\KELVANTO\\客户"), QStringLiteral("王五's 值")));
    // The trailing backslash and lower-case spelling still reach the key created above.
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, QStringLiteral("software\\kelvanto\\客户\\")),
             QStringLiteral("王五's 值"));
    // Setting a value creates its key; the root has a default value of its own.
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, QStringLiteral("Software\\Neu\\Sub"), QStringLiteral("x")));
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, QString(), QStringLiteral("root")));
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, QString()), QStringLiteral("root"));
    // None of the successful calls above may have shown a message.
    QVERIFY(messages->messages.isEmpty());

    // The keys persist in the file, with the spelling they were created with.
    vl::RegistryStore store(G_HKEY_CURRENT_USER);
    // Creating a nested key also creates its parents, found here under a different spelling.
    QVERIFY(store.keyExists(QStringLiteral("software")));
    QVERIFY(store.keyExists(QStringLiteral("Software\\Kelvanto")));
    // JSON escapes each backslash, so the stored name shows up doubled in the raw file.
    QVERIFY(readAll(vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER)).contains("Software\\\\Kelvanto\\\\客户"));

    // Another root is another store.
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Kelvanto\\客户")), QString());
    // The empty machine store gives an empty value and exactly one warning.
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("注册表键值获取失败！(此键可能不存在)")});
    messages->clear();

    // A key with subkeys stays; once they are gone it can be deleted.
    QVERIFY(!reg.DeleteRegKey(G_HKEY_CURRENT_USER, QStringLiteral("software\\kelvanto")));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("注册表键删除失败！")});
    QVERIFY(reg.DeleteRegKey(G_HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\KELVANTO\\客户")));
    QVERIFY(reg.DeleteRegKey(G_HKEY_CURRENT_USER, QStringLiteral("software\\kelvanto")));
    QVERIFY(!store.keyExists(QStringLiteral("Software\\Kelvanto")));
    QVERIFY(store.keyExists(QStringLiteral("Software\\Neu\\Sub")));
    // The only recorded message is the one from the refused delete of a key that still had a
    // subkey.
    QCOMPARE(messages->texts().size(), 1);
}

void TestDoRegedit::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<quint32>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    const QString get = QStringLiteral("注册表键值获取失败！(此键可能不存在)");
    const quint32 cu = G_HKEY_CURRENT_USER;
    QTest::newRow("read a missing key") << "get" << cu << "Software\\Nothing" << get;
    QTest::newRow("read a key without a default value") << "get" << cu << "Software\\Empty" << get;
    // The doubled backslash leaves an empty segment between the two names, which counts as an
    // empty key name.
    QTest::newRow("read an empty name") << "get" << cu << "Software\\\\Empty" << get;
    QTest::newRow("create an empty name") << "create" << cu << "Software\\\\Kelvanto"
                                          << QStringLiteral("注册表键名创建失败！");
    QTest::newRow("create below a leading backslash") << "create" << cu << "\\Software"
                                                      << QStringLiteral("注册表键名创建失败！");
    QTest::newRow("create a name too long") << "create" << cu << QString(256, u'k') << QStringLiteral("注册表键名创建失败！");
    // A root number that GET_hkey does not map to a known root makes the call fail before any
    // store is touched.
    QTest::newRow("create under no root") << "create" << quint32(0x80000004u) << "Software"
                                          << QStringLiteral("注册表键名创建失败！");
    QTest::newRow("set under no root") << "set" << quint32(0x12345u) << "Software" << QStringLiteral("注册表键值设定失败！");
    QTest::newRow("set an empty name") << "set" << cu << "a\\\\b" << QStringLiteral("注册表键值设定失败！");
    QTest::newRow("delete a missing key") << "delete" << cu << "Software\\Nothing" << QStringLiteral("注册表键删除失败！");
    QTest::newRow("delete the root") << "delete" << cu << "" << QStringLiteral("注册表键删除失败！");
}

// Each row must fail with exactly one warning, give the row's text, and leave the current-user
// file byte for byte as it was.
void TestDoRegedit::failures()
{
    QFETCH(QString, operation);
    QFETCH(quint32, root);
    QFETCH(QString, key);
    QFETCH(QString, message);
    DoRegedit reg;
    // Software\Empty exists but has no default value, which the second "get" row depends on.
    QVERIFY(reg.CreateRegKEY(G_HKEY_CURRENT_USER, QStringLiteral("Software\\Empty")));
    const QByteArray before = readAll(vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER));
    const auto hkey = GET_hkey(root);
    if (operation == QLatin1String("get")) {
        const QString value = reg.GetRegKeyValue(hkey, key);
        QCOMPARE(value, QString());
        // A failed read returns an empty but non-null string.
        QVERIFY(!value.isNull());
    } else if (operation == QLatin1String("create")) {
        QVERIFY(!reg.CreateRegKEY(hkey, key));
    } else if (operation == QLatin1String("set")) {
        QVERIFY(!reg.SetRegKeyValue(hkey, key, QStringLiteral("v")));
    } else {
        QVERIFY(!reg.DeleteRegKey(hkey, key));
    }
    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages->last().title, kWarn);
    QCOMPARE(readAll(vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER)), before);
}

// Values are read into a fixed buffer: text after an embedded zero is dropped and anything longer
// than the buffer is refused.
void TestDoRegedit::readingCutsAtZeroAndFitsTheBuffer()
{
    DoRegedit reg;
    const QString key = QStringLiteral("Software\\Kelvanto");
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, key, QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def")));
    // "abc", zero, "def" is stored whole, yet the read stops at the zero and returns only "abc".
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, key), QStringLiteral("abc"));

    // 255 characters and the terminating zero fill the 256-character buffer; one more does not fit.
    const QString longest(255, u'长');
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, key, longest));
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, key), longest);
    QVERIFY(messages->messages.isEmpty());
    // The 256-character value is still stored; only reading it fails, with the usual read warning.
    QVERIFY(reg.SetRegKeyValue(G_HKEY_CURRENT_USER, key, longest + QLatin1Char('x')));
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, key), QString());
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("注册表键值获取失败！(此键可能不存在)")});
}

// A file that is not valid JSON makes both creating and reading fail, and the file is not
// rewritten.
void TestDoRegedit::damagedStoreIsReportedAndKept()
{
    const QString file = vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(writeFile(file, "{ not json"));
    DoRegedit reg;
    QVERIFY(!reg.CreateRegKEY(G_HKEY_CURRENT_USER, QStringLiteral("Software")));
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, QStringLiteral("Software")), QString());
    const QStringList texts = messages->texts();
    // One message for the refused create and one for the refused read, each followed by the
    // corrupt-file reason.
    QCOMPARE(texts.size(), 2);
    // The reason follows the message on a line of its own; the hint about a missing key is left out.
    const QString reason = QStringLiteral("注册表文件“%1”：内容已损坏").arg(file);
    QVERIFY2(texts[0].startsWith(QStringLiteral("注册表键名创建失败！\r") + reason), qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("注册表键值获取失败！\r") + reason), qPrintable(texts[1]));
    // The damaged bytes are still on disk, so nothing was overwritten or repaired.
    QCOMPARE(readAll(file), QByteArray("{ not json"));
}

// A FIFO, a link to /dev/zero and a folder all give the same reason; the 9 MB file gives a size
// reason instead.
void TestDoRegedit::unreadableStoreFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "不是普通文件";
    QTest::newRow("link to /dev/zero") << "zero" << "不是普通文件";
    QTest::newRow("folder") << "folder" << "不是普通文件";
    QTest::newRow("9 MB file") << "big" << "文件太大";
}

void TestDoRegedit::unreadableStoreFileIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString file = vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    // Each row puts a different kind of object at the store's path; the big file is valid JSON
    // padded with 9 MiB of spaces, so only its size makes it unreadable.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else
        QVERIFY(writeFile(file, "{\"keys\": []}" + QByteArray(9 * 1024 * 1024, ' ')));

    // Neither reading nor writing waits or fills the memory: both say which file is unreadable.
    DoRegedit reg;
    // Reading the store would block on the FIFO and never end on /dev/zero, so the file is refused
    // before any read starts.
    QCOMPARE(reg.GetRegKeyValue(G_HKEY_CURRENT_USER, QStringLiteral("Software")), QString());
    QVERIFY(!reg.CreateRegKEY(G_HKEY_CURRENT_USER, QStringLiteral("Software")));
    // Both messages carry the same reason line, built from the store path and the row's reason.
    const QString why = QStringLiteral("设置文件“%1”无法读取：%2").arg(file, reason);
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("注册表键值获取失败！\r") + why,
                                             QStringLiteral("注册表键名创建失败！\r") + why}));
    // What stands there is left as it was.
    QCOMPARE(QFileInfo(file).isSymLink(), kind == QLatin1String("zero"));
    // The folder also remains in place, so the refused write did not replace it.
    QCOMPARE(QFileInfo(file).isDir(), kind == QLatin1String("folder"));
}

// The value name is "Reg_" plus the text after the last slash or backslash; the Exec line quotes
// the path and escapes it twice.
void TestDoRegedit::autoRun_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("execLine");
    QTest::newRow("Chinese path with a space")
        << QStringLiteral("/home/用户/客户 管理/vorlandCustom") << QStringLiteral("Reg_vorlandCustom")
        << QStringLiteral("Exec=\"/home/用户/客户 管理/vorlandCustom\"");
    QTest::newRow("Chinese file name") << QStringLiteral("/opt/维森/客户管理") << QStringLiteral("Reg_客户管理")
                                       << QStringLiteral("Exec=\"/opt/维森/客户管理\"");
    QTest::newRow("no folder: the whole text is the name")
        << QStringLiteral("vorlandCustom") << QStringLiteral("Reg_vorlandCustom") << QStringLiteral("Exec=\"vorlandCustom\"");
    // Each backslash of the path appears as four in the Exec line, one escape for the quoted
    // argument and one for the desktop file's string.
    QTest::newRow("Windows path") << QStringLiteral("C:\\Program Files\\vl\\vorland.exe") << QStringLiteral("Reg_vorland.exe")
                                  << QStringLiteral("Exec=\"C:\\\\\\\\Program Files\\\\\\\\vl\\\\\\\\vorland.exe\"");
    // A quote, dollar sign or backtick gets two backslashes in front, and a percent sign is
    // doubled.
    QTest::newRow("characters the shell would expand")
        << QStringLiteral("/opt/a\"b$c`d%e/prog") << QStringLiteral("Reg_prog")
        << QStringLiteral("Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d%%e/prog\"");
}

void TestDoRegedit::autoRun()
{
    QFETCH(QString, file);
    QFETCH(QString, valueName);
    QFETCH(QString, execLine);
    DoRegedit reg;
    reg.SetAutoRun(file);
    QVERIFY(messages->messages.isEmpty());
    // The Run value holds the path exactly as given, without the quoting used in the Exec line.
    QCOMPARE(machineRunValue(valueName), file);

    const QString entry = DoRegedit::AutostartEntryPath(file);
    // The entry file is named "VlSysCom-" plus the value name, inside the autostart folder under
    // XDG_CONFIG_HOME.
    QCOMPARE(entry, folders->path(QStringLiteral("xdg/autostart/VlSysCom-")) + valueName + QStringLiteral(".desktop"));
    const QStringList lines = QString::fromUtf8(readAll(entry)).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(execLine), qPrintable(lines.join(QLatin1Char('|'))));
    // mid(4) drops the four-character "Reg_" prefix, so Name= holds only the file name.
    QVERIFY(lines.contains(QStringLiteral("Name=") + valueName.mid(4)));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    // The external validator must be installed and must accept the entry; a missing tool fails the
    // wait instead of passing.
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate (desktop-file-utils) is needed");
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());

    // The same file again replaces the entry; removing takes away both.
    reg.SetAutoRun(file, true);
    QCOMPARE(machineRunValue(valueName), file);
    reg.SetAutoRun(file, false);
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(machineRunValue(valueName), QStringLiteral("<missing>"));
    QVERIFY(!QFile::exists(entry));
    // Removing deletes only the value; the Run key itself remains.
    QVERIFY(vl::RegistryStore(G_HKEY_LOCAL_MACHINE).keyExists(DoRegedit::RunKey()));
}

// An empty or whitespace-only path is refused with a warning for both adding and removing.
void TestDoRegedit::autoRunNeedsAPath()
{
    DoRegedit reg;
    reg.SetAutoRun(QStringLiteral("   "));
    reg.SetAutoRun(QString(), false);
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("请输入需要开机自动运行的程序路径及名称！"),
                                             QStringLiteral("请输入所要取消的开机自动运行的程序路径及名称！")}));
    for (const auto &m : messages->messages) {
        QCOMPARE(m.icon, vl::MsgIcon::Exclamation);
        QCOMPARE(m.title, kWarn);
    }
    // Neither refused call created the machine store or the autostart folder.
    QVERIFY(!QFile::exists(vl::RegistryStore::FileOf(G_HKEY_LOCAL_MACHINE)));
    QVERIFY(!QFile::exists(folders->path(QStringLiteral("xdg/autostart"))));
}

// Failures in SetAutoRun show no message; the Run value and the autostart entry succeed or fail on
// their own.
void TestDoRegedit::autoRunFailuresHaveNoEffect()
{
    DoRegedit reg;
    const QString program = QStringLiteral("/opt/kv/vorlandCustom");
    // The autostart folder cannot be made: the start-up entry is still kept.
    QVERIFY(writeFile(folders->path(QStringLiteral("xdg")), "a file, not a folder"));
    reg.SetAutoRun(program);
    QCOMPARE(machineRunValue(QStringLiteral("Reg_vorlandCustom")), program);
    QVERIFY(!QFileInfo(DoRegedit::AutostartEntryPath(program)).exists());

    // A store that cannot be read is left alone, and no autostart entry appears.
    QVERIFY(QFile::remove(folders->path(QStringLiteral("xdg"))));
    const QString file = vl::RegistryStore::FileOf(G_HKEY_LOCAL_MACHINE);
    QVERIFY(writeFile(file, "[broken"));
    reg.SetAutoRun(QStringLiteral("/opt/other/prog"));
    reg.SetAutoRun(program, false);
    // Neither the blocked folder nor the unreadable store produced a message box.
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(readAll(file), QByteArray("[broken"));
    // With the Run value refused, no autostart entry is written for the new program.
    QVERIFY(!QFileInfo::exists(DoRegedit::AutostartEntryPath(QStringLiteral("/opt/other/prog"))));
}

// The tool is looked up in this order: its own key's path value, then the shared-tools folder; the
// test proves the order by adding entries one at a time.
void TestDoRegedit::aboutBoxFindsTheRegisteredTool()
{
    // Nothing on the search path, no tool named by the environment.
    QTemporaryDir emptyBin;
    // PATH now names only an empty folder, so nothing can be found through the search path.
    savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    const QByteArray savedTool = qgetenv(kv::kSysInfoVariable);
    qunsetenv(kv::kSysInfoVariable);
    // The guard restores PATH and the tool variable on every exit, including a failed QVERIFY.
    auto restore = qScopeGuard([&]() {
        qputenv("PATH", savedPath);
        if (!savedTool.isEmpty())
            qputenv(kv::kSysInfoVariable, savedTool);
    });

    const QString marker = folders->path(QStringLiteral("started"));
    const QString tool = writeTool(folders->path(QStringLiteral("系统 信息")), marker);
    QVERIFY(!tool.isEmpty());
    // With an empty store, an empty PATH and no variable set, no tool is registered yet.
    QVERIFY(!kv::RegisteredSystemInfoTool().isValid());

    // The folder of the shared tools holds MSINFO32.
    QVERIFY(QDir().mkpath(folders->path(QStringLiteral("msinfo"))));
    const QString msinfo32 = writeTool(folders->path(QStringLiteral("msinfo/MSINFO32")), marker);
    vl::RegistryStore machine(G_HKEY_LOCAL_MACHINE);
    QCOMPARE(machine.setValue(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
                              vl::RegValue::fromText(folders->path(QStringLiteral("msinfo")))),
             vl::RegistryStore::Ok);
    // The shared-tools folder value plus the file name found inside it gives the MSINFO32 script.
    QCOMPARE(kv::FindSystemInfoTool().program, msinfo32);

    // The tool's own entry comes first; a double word names no program.
    const QString own = QStringLiteral("software\\microsoft\\shared tools\\msinfo");
    // A DWord under the tool's own key names no program, so the lookup falls back to the
    // shared-tools folder.
    QCOMPARE(machine.setValue(own, QStringLiteral("PATH"), vl::RegValue::fromDWord(0x1F)), vl::RegistryStore::Ok);
    QCOMPARE(kv::FindSystemInfoTool().program, msinfo32);
    // The key is spelled in lower case here and still matches, because key names compare without
    // case.
    QCOMPARE(machine.setValue(own, QStringLiteral("path"), vl::RegValue::fromText(tool)), vl::RegistryStore::Ok);
    QCOMPARE(kv::FindSystemInfoTool().program, tool);

    // Clicking the system-information button starts the registered script, whose space and
    // non-ASCII name must pass through unchanged.
    frmabout dialog;
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
    QVERIFY(messages->messages.isEmpty());
    // The script runs on its own, so the test polls for up to 20 seconds until the marker file
    // appears.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
}

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestDoRegedit)
#include "tst_doregedit.moc"
