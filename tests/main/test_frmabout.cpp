// The about box: the version line, and finding and starting the system-information tool.
#include "app/main/SystemInfo.h"
#include "app/main/frmabout.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes an executable shell script `name` into `folder` that creates `marker` with its
// arguments when run.
QString writeTool(const QString &folder, const QString &name, const QString &marker)
{
    // The script goes into folder under the given name and its full path is returned, or an empty
    // string when the file cannot be opened, which every caller checks with isEmpty.
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The shell redirect first creates the marker empty and then echo writes the arguments and a
    // newline into it; the marker path sits in single quotes so blanks in temporary folder names
    // do not split it.
    file.write("#!/bin/sh\necho \"$@\" > '" + marker.toUtf8() + "'\n");
    file.close();
    // Owner execute permission is what lets a PATH search or a direct start run the script.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

class TestFrmabout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void versionLineFromBuildVersion();
    void controls();
    void okCloses();
    void enterPressesFocusedButton();
    void noToolShowsMessage();
    void configuredToolIsStarted();
    void installedToolIsStarted();
    void toolChoice_data();
    void toolChoice();

private:
    // PATH and the tool variable as they were before the test, put back in cleanup.
    QByteArray savedPath;
    QByteArray savedTool;
    // Tells an unset variable from one set to an empty value, so cleanup can unset it rather than
    // leave it set but empty.
    bool hadTool = false;
    QTemporaryDir bin;  // the only folder on PATH during a test
};

void TestFrmabout::init()
{
    // The test object lives through all tests, so bin is shared: files left by an earlier test are
    // removed and PATH points at bin alone, which keeps tools installed on the machine out of
    // every search.
    savedPath = qgetenv("PATH");
    hadTool = qEnvironmentVariableIsSet(kv::kSysInfoVariable);
    savedTool = qgetenv(kv::kSysInfoVariable);
    // Each test starts with no tool configured; the tests that need one set it themselves.
    qunsetenv(kv::kSysInfoVariable);
    QVERIFY(bin.isValid());
    for (const QString &name : QDir(bin.path()).entryList(QDir::Files))
        QFile::remove(bin.filePath(name));
    qputenv("PATH", QFile::encodeName(bin.path()));
    kvtest::checkTestEnd();
}

void TestFrmabout::cleanup()
{
    qputenv("PATH", savedPath);
    if (hadTool)
        qputenv(kv::kSysInfoVariable, savedTool);
    else
        qunsetenv(kv::kSysInfoVariable);
    kvtest::closeAllWindows();
}

void TestFrmabout::versionLineFromBuildVersion()
{
    frmabout dialog;
    // The label joins the build's KV_PROJECT_VERSION with the fixed external number 2.1, and the
    // static VersionLine must give the same string.
    const QString expected = QStringLiteral("内部版本号: ") + QStringLiteral(KV_PROJECT_VERSION) + QStringLiteral("  外部版本号:2.1");
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), expected);
    QCOMPARE(frmabout::VersionLine(), expected);
}

void TestFrmabout::controls()
{
    frmabout dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("关于 "));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Kelvanto"));
    auto *greeting = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Txt_infor"));
    QVERIFY(greeting);
    QVERIFY(greeting->isReadOnly());
    QVERIFY(!greeting->toPlainText().isEmpty());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->text(), QStringLiteral("系统信息(&S)..."));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->text(), QStringLiteral("确定"));
}

void TestFrmabout::okCloses()
{
    frmabout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(!dialog.isVisible());
    // 确定 closes the dialog by accepting, not rejecting.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFrmabout::enterPressesFocusedButton()
{
    kvtest::MessageRecorder messages;  // no tool on PATH
    frmabout dialog;
    dialog.show();
    // Waits for activation rather than exposure, because key clicks reach the focused button only
    // in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *sysInfo = dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
    sysInfo->setFocus();
    // Return on the focused 系统信息 button runs that button instead of closing through 确定; with no
    // tool the message appears and the dialog stays open.
    QTest::keyClick(sysInfo, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("此时系统信息不可用")});
    QVERIFY(dialog.isVisible());

    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFrmabout::noToolShowsMessage()
{
    kvtest::MessageRecorder messages;
    frmabout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("此时系统信息不可用")});
    // The message has only an Ok button, no icon, and the application name as its title.
    QCOMPARE(messages.last().buttons, vl::MsgButtons::Ok);
    QCOMPARE(messages.last().icon, vl::MsgIcon::None);
    QCOMPARE(messages.last().title, QCoreApplication::applicationName());
    QVERIFY(dialog.isVisible());

    // A configured program that does not exist is no tool either.
    messages.clear();
    // A path inside bin that was never written, so the setting names a file that does not exist.
    qputenv(kv::kSysInfoVariable, QFile::encodeName(bin.filePath(QStringLiteral("no-such-tool"))));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("此时系统信息不可用")});
}

void TestFrmabout::configuredToolIsStarted()
{
    // The configured tool lives outside bin, so only the variable can lead to it; the hardinfo
    // script on PATH writes a different marker.
    QTemporaryDir elsewhere;  // not on PATH
    const QString marker = elsewhere.filePath(QStringLiteral("started"));
    const QString tool = writeTool(elsewhere.path(), QStringLiteral("my-info"), marker);
    QVERIFY(!tool.isEmpty());
    // A tool of the known list on PATH loses against the configured one.
    QVERIFY(!writeTool(bin.path(), QStringLiteral("hardinfo"), bin.filePath(QStringLiteral("wrong"))).isEmpty());
    qputenv(kv::kSysInfoVariable, QFile::encodeName(tool));

    kvtest::MessageRecorder messages;
    frmabout dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();

    QVERIFY(messages.messages.isEmpty());
    // The tool runs detached; wait for its file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
    // The PATH tool was never started, since its marker is missing.
    QVERIFY(!QFile::exists(bin.filePath(QStringLiteral("wrong"))));
    QVERIFY(dialog.isVisible());
}

void TestFrmabout::installedToolIsStarted()
{
    QTemporaryDir out;
    const QString marker = out.filePath(QStringLiteral("started"));
    QVERIFY(!writeTool(bin.path(), QStringLiteral("gnome-control-center"), marker).isEmpty());

    kvtest::MessageRecorder messages;
    frmabout dialog;
    // The dialog need not be shown for the button's click to start the tool.
    dialog.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();

    QVERIFY(messages.messages.isEmpty());
    // Waits for a size above zero and not just for the file, because the redirect creates the
    // marker empty before echo writes to it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 20000);
    // Opened on its "about this computer" page.
    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The tool's only argument, trimmed of echo's newline, is info-overview.
    QCOMPARE(file.readAll().trimmed(), QByteArray("info-overview"));
}

void TestFrmabout::toolChoice_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("chosen");
    // With nothing installed and nothing configured no tool is chosen, so isValid is false and
    // program is empty.
    QTest::newRow("nothing") << QStringList() << QString() << QString();
    // hardinfo wins although it is written after gnome-system-monitor, so the choice follows a
    // fixed preference, not the order of installation.
    QTest::newRow("profiler before monitor")
        << QStringList{QStringLiteral("gnome-system-monitor"), QStringLiteral("hardinfo")} << QString()
        << QStringLiteral("hardinfo");
    QTest::newRow("only the monitor") << QStringList{QStringLiteral("gnome-system-monitor")} << QString()
                                      << QStringLiteral("gnome-system-monitor");
    // A configured plain name is searched for like the known tools and wins over hardinfo.
    QTest::newRow("configured by name") << QStringList{QStringLiteral("hardinfo"), QStringLiteral("mine")}
                                        << QStringLiteral("mine") << QStringLiteral("mine");
    // A configured name that is not found falls back to the known list, here lshw-gtk.
    QTest::newRow("configured but missing") << QStringList{QStringLiteral("lshw-gtk")} << QStringLiteral("absent")
                                            << QStringLiteral("lshw-gtk");
    // A setting of only blanks counts as none, so kinfocenter from the list is chosen.
    QTest::newRow("blank setting ignored") << QStringList{QStringLiteral("kinfocenter")} << QStringLiteral("  ")
                                           << QStringLiteral("kinfocenter");
}

void TestFrmabout::toolChoice()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, configured);
    QFETCH(QString, chosen);
    for (const QString &name : installed)
        QVERIFY(!writeTool(bin.path(), name, bin.filePath(QStringLiteral("unused"))).isEmpty());
    // A null value leaves the variable unset; the blank row sets it to two spaces.
    if (!configured.isNull())
        qputenv(kv::kSysInfoVariable, configured.toUtf8());

    // The same answer from the PATH of the environment and from an explicit search list.
    for (const QStringList &paths : {QStringList(), QStringList{bin.path()}}) {
        const kv::SystemInfoTool tool = kv::FindSystemInfoTool(paths);
        QCOMPARE(tool.isValid(), !chosen.isEmpty());
        // The chosen program comes back as its full path inside bin.
        QCOMPARE(tool.program, chosen.isEmpty() ? QString() : bin.filePath(chosen));
    }
}

QTEST_MAIN(TestFrmabout)
#include "test_frmabout.moc"
