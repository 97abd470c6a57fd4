// Self-update: UpdateMe's decisions and messages, the dialog that picks the newer copy, and the
// updater program replacing a real program file.
#include "support/TestSupport.h"
#include "syscom/files/Comm_oper.h"
#include "syscom/registry/Frm_Selfile.h"
#include "syscom/registry/subAutoUpMe.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <dlfcn.h>

namespace {

// File name of the program being updated; it is also the program name `writeSource` records unless
// a test passes another one.
const QString kExe = QStringLiteral("kvclient");

// Returns the file's bytes, or the 9-byte marker "<missing>" when the file cannot be opened.
// Comparing against an absent file therefore fails visibly instead of matching empty content, and
// `updaterMessages` skips the marker so that an absent log yields no messages.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates, and counts a short write as failure so that QVERIFY catches it. The owner-execute bit
// is added only after closing, on top of the file's current permissions. Any failed step returns
// false.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// A program (shell script) that writes `text` into `marker` when run.
QByteArray programWriting(const QString &marker, const QByteArray &text)
{
    // The text is placed unquoted after echo and the marker path is single-quoted. For example,
    // programWriting(".../app/ran", "v2") gives "#!/bin/sh\necho v2 > '.../app/ran'\n". Running it
    // leaves "v2\n" in the marker, which is why tests compare trimmed contents.
    return "#!/bin/sh\necho " + text + " > '" + marker.toUtf8() + "'\n";
}

// Opening ReadWrite means the file must already exist and be writable. Tests move the installed
// program's modification time into the past so that a copy with a later time counts as newer.
bool setTime(const QString &path, const QDateTime &time)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

// A real program of this machine, and the component library (a shared library, no program).
QByteArray machineProgram() { return readAll(QStringLiteral("/usr/bin/true")); }
// Finds the shared library that contains `subAutoUpMe::UpdaterProgram` by asking dladdr about that
// function's address, then reads the whole file. The result serves as a real machine file that is
// not a program.
QByteArray componentLibrary()
{
    Dl_info info{};
    // dladdr returns 0 when the address belongs to no loaded object; dli_fname is checked too
    // before it is used.
    if (::dladdr(reinterpret_cast<void *>(&subAutoUpMe::UpdaterProgram), &info) == 0 || !info.dli_fname)
        return QByteArray("<missing>");
    return readAll(QFile::decodeName(info.dli_fname));
}

// The messages the updater program wrote to its log.
QStringList updaterMessages(const QString &log)
{
    // The log holds one JSON object per line, and only each object's "text" field is collected.
    QStringList texts;
    for (const QByteArray &line : readAll(log).split('\n')) {
        // Blank lines, such as the one after the final newline, are skipped, and so is the
        // "<missing>" marker, so a log that was never written gives an empty list.
        if (!line.trimmed().isEmpty() && line != "<missing>")
            texts << QJsonDocument::fromJson(line).object().value(QLatin1String("text")).toString();
    }
    return texts;
}


}  // namespace

// Every test gets fresh temporary folders from init, with "app" as the program folder and "share"
// as the place where newer copies lie. A message recorder captures the message boxes that the code
// under test raises.
class TestSubAutoUpMe : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void needsPathAndProgramName();
    void nothingNewer_data();
    void nothingNewer();
    void installedProgramMissing();
    void newerCopyIsInstalledByTheUpdater();
    void existingUpdaterIsKeptAndStarted();
    void pickedCopyMustHaveTheProgramsName();
    void pickedCopyIsRemembered();
    void selectionDialog();
    void packagedProgramIsNotReplaced();
    void incompleteOrForeignCopyIsNotOffered_data();
    void incompleteOrForeignCopyIsNotOffered();

    // These tests start the updater program directly, without UpdateMe, and judge it by its exit
    // code, the files it leaves and its log.
    void updaterWaitsForTheProgramToEnd();
    void updaterLeavesARunningProgram();
    void updaterFailuresKeepTheProgram_data();
    void updaterFailuresKeepTheProgram();

private:
    // With no name this returns the folder itself without a trailing slash, which is also the form
    // handed to SetCurrentPathAndExE.
    QString app(const QString &name = QString()) const
    {
        return folders->path(QStringLiteral("app")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    QString share(const QString &name) const { return folders->path(QStringLiteral("share/")) + name; }
    QString installed() const { return app(kExe); }
    // The updater lives next to the installed program, under the file name that subAutoUpMe itself
    // uses.
    QString updater() const { return app(subAutoUpMe::UpdaterFileName()); }
    // Writes both keys of the source ini in the program folder; the ini names the newer copy and
    // its program name. A failed QVERIFY here returns only from this helper but still marks the
    // test failed.
    void writeSource(const QString &path, const QString &name = kExe)
    {
        Comm_oper ini;
        QVERIFY(ini.WriteIni(app(subAutoUpMe::SourceFileName()), subAutoUpMe::SourceSection(),
                             subAutoUpMe::SourcePathKey(), path));
        QVERIFY(ini.WriteIni(app(subAutoUpMe::SourceFileName()), subAutoUpMe::SourceSection(),
                             subAutoUpMe::SourceNameKey(), name));
    }
    // Runs the updater program of the library in the program folder and waits for it.
    int runUpdater(const QStringList &arguments = {}, int timeoutMs = 60000)
    {
        // The library's own updater is written only if none is there, so a test can place a script
        // there instead. The file is made executable, because QProcess starts it directly.
        if (!QFile::exists(updater()))
            writeFile(updater(), subAutoUpMe::UpdaterProgram(), true);
        QProcess process;
        process.setProgram(updater());
        process.setArguments(arguments);
        // The updater runs with the program folder as its working directory, as it would when
        // started beside the program.
        process.setWorkingDirectory(app());
        process.start();
        // Returns -1 on timeout, -2 on a crash, and otherwise the exit code. Tests expect 0 for a
        // completed update and 1 for a refused one.
        if (!process.waitForFinished(timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // Recreated in init and reset in cleanup, which deletes the temporary folders along with
    // everything the test wrote.
    std::unique_ptr<kvtest::TempFolders> folders;
    // Owned here: it is created in init and deleted in cleanup, so no messages carry over between
    // tests.
    kvtest::MessageRecorder *messages = nullptr;
    QString log;
};

// The log variable is set before any updater can run, so every updater started during the test
// writes its log into this test's folder.
void TestSubAutoUpMe::init()
{
    folders = std::make_unique<kvtest::TempFolders>();
    QVERIFY(QDir().mkpath(app()));
    QVERIFY(QDir().mkpath(folders->path(QStringLiteral("share"))));
    log = folders->path(QStringLiteral("updater.log"));
    qputenv("KELVANTO_UPDATER_LOG", QFile::encodeName(log));
    messages = new kvtest::MessageRecorder;
}

// The recorder goes first, then the log variable and the folders. Windows left open, such as a
// selection dialog after a failed check, are closed last.
void TestSubAutoUpMe::cleanup()
{
    delete messages;
    messages = nullptr;
    qunsetenv("KELVANTO_UPDATER_LOG");
    folders.reset();
    kvtest::closeAllWindows();
}

// Three messages are expected, in this order. The first UpdateMe runs before any path is set. The
// empty program name passed to SetCurrentPathAndExE produces the second. The second UpdateMe still
// fails because the path set through setApp_PATH is only blanks.
void TestSubAutoUpMe::needsPathAndProgramName()
{
    const QString notReady = QStringLiteral("CLASS initialize is failure!\r"
                                            "please enter the current path and the EXE file from SetCurrentPathAndExE method");
    subAutoUpMe update;
    QVERIFY(!update.UpdateMe(true, true, true));
    update.SetCurrentPathAndExE(app(), QString());
    update.setApp_ExE(kExe);
    update.setApp_PATH(QStringLiteral("   "));
    QVERIFY(!update.UpdateMe());
    QCOMPARE(messages->texts(), (QStringList{notReady, QStringLiteral("Current_PATH 和 Current_ExE 参数不能能为空字符串"),
                                             notReady}));
    for (const auto &m : messages->messages) {
        QCOMPARE(m.icon, vl::MsgIcon::Exclamation);
        QCOMPARE(m.title, QStringLiteral("警告！"));
    }
    // A refusal this early does not even write the updater into the program folder.
    QVERIFY(!QFile::exists(updater()));
}

// copyAgeSeconds -1 writes no copy, while setSource can still name that missing copy in the ini.
// The notice appears only when warn is set and a copy exists but is not newer. A copy with the
// same time counts as not newer.
void TestSubAutoUpMe::nothingNewer_data()
{
    QTest::addColumn<int>("copyAgeSeconds");  // how much older the copy is; -1: no copy named
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("setSource");
    QTest::addColumn<QStringList>("expected");
    const QStringList noNews{QStringLiteral("您好！\r本程序尚未出现最新版本，无需更新！")};
    QTest::newRow("no copy named, no warning") << -1 << false << false << QStringList();
    QTest::newRow("no copy named, warning") << -1 << true << false << QStringList();
    QTest::newRow("named copy missing") << -1 << true << true << QStringList();
    QTest::newRow("same time, no warning") << 0 << false << true << QStringList();
    QTest::newRow("same time, warning") << 0 << true << true << noNews;
    QTest::newRow("older copy, warning") << 60 << true << true << noNews;
}

void TestSubAutoUpMe::nothingNewer()
{
    QFETCH(int, copyAgeSeconds);
    QFETCH(bool, warn);
    QFETCH(bool, setSource);
    QFETCH(QStringList, expected);
    const QByteArray program = programWriting(app(QStringLiteral("ran")), "v1");
    QVERIFY(writeFile(installed(), program, true));
    // The installed program is one hour old. In the "older copy" row the copy's time is that minus
    // 60 s, so it is 3660 s old.
    const QDateTime installedTime = QDateTime::currentDateTime().addSecs(-3600);
    QVERIFY(setTime(installed(), installedTime));
    if (copyAgeSeconds >= 0) {
        QVERIFY(writeFile(share(kExe), programWriting(app(QStringLiteral("ran")), "v2"), true));
        QVERIFY(setTime(share(kExe), installedTime.addSecs(-copyAgeSeconds)));
    }
    if (setSource)
        writeSource(share(kExe));

    subAutoUpMe update;
    // The path carries spaces at both ends; the results show that UpdateMe works with it all the
    // same.
    update.SetCurrentPathAndExE(QStringLiteral(" ") + app() + QStringLiteral(" "), kExe);
    QVERIFY(!update.UpdateMe(warn));
    QCOMPARE(messages->texts(), expected);
    if (!expected.isEmpty()) {
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        QCOMPARE(messages->last().title, QStringLiteral("提示"));
    }
    // The updater is ready next to the program, nothing was started or replaced.
    QCOMPARE(readAll(updater()), subAutoUpMe::UpdaterProgram());
    QVERIFY(QFileInfo(updater()).isExecutable());
    QVERIFY(subAutoUpMe::UpdaterProgram().startsWith("\x7F" "ELF"));
    // Gives a wrongly started updater 200 ms in which it would have created its log.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(log));
    QCOMPARE(readAll(installed()), program);
}

// Only the copy exists. The message names the missing installed path, and its title differs from
// the other warnings.
void TestSubAutoUpMe::installedProgramMissing()
{
    QVERIFY(writeFile(share(kExe), "new", true));
    writeSource(share(kExe));
    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    QVERIFY(!update.UpdateMe(true));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("\r模块名称：RavadARU\r过程或函数名：updateme\r'") + installed()
                                            + QStringLiteral("  文件不存在！\rcan't update me!")});
    QCOMPARE(messages->last().title, QStringLiteral("警告"));
}

// The copy is written now, so it is newer than the one-hour-old program. It is also written
// without the execute bit, so the later check shows the updater makes the replaced program
// executable. The pre-existing myRErun.bat must be gone afterwards.
void TestSubAutoUpMe::newerCopyIsInstalledByTheUpdater()
{
    const QString ran = app(QStringLiteral("ran"));
    QVERIFY(writeFile(installed(), programWriting(ran, "v1"), true));
    QVERIFY(setTime(installed(), QDateTime::currentDateTime().addSecs(-3600)));
    const QByteArray newer = programWriting(ran, "v2");
    QVERIFY(writeFile(share(kExe), newer, false));
    writeSource(share(kExe));
    QVERIFY(writeFile(app(QStringLiteral("myRErun.bat")), "old"));

    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    // True means an update was started; the announcement is raised before the updater takes over.
    QVERIFY(update.UpdateMe());
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("此程序已出现新的版本, 请更新后使用")});
    QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
    QCOMPARE(messages->last().title, QStringLiteral("维森软件"));

    // The updater replaces the program, reports success and starts the new program.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 30000);
    QCOMPARE(readAll(ran).trimmed(), QByteArray("v2"));
    QCOMPARE(updaterMessages(log), QStringList{QStringLiteral("更新成功!")});
    QCOMPARE(readAll(installed()), newer);
    QVERIFY(QFileInfo(installed()).isExecutable());
    QVERIFY(!QFile::exists(app(QStringLiteral("myRErun.bat"))));
    // The installed program keeps its copy's time, so only a later build is offered next.
    QCOMPARE(QFileInfo(installed()).lastModified(), QFileInfo(share(kExe)).lastModified());

    // Now the installed program is the newest.
    messages->clear();
    // The installed file now carries the copy's time, and an equal time counts as not newer, so
    // only the usual notice appears.
    QVERIFY(!update.UpdateMe(true));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("您好！\r本程序尚未出现最新版本，无需更新！")});
}

// The updater here is a script that only writes a marker, so the test sees it started and
// unchanged. The copy is just a shell header; UpdateMe lets it through and leaves the rest to the
// updater.
void TestSubAutoUpMe::existingUpdaterIsKeptAndStarted()
{
    // An updater already in the folder is used as it is.
    const QString started = app(QStringLiteral("started"));
    const QByteArray ownUpdater = programWriting(started, "updater");
    QVERIFY(writeFile(updater(), ownUpdater, true));
    QVERIFY(writeFile(installed(), "old", true));
    QVERIFY(setTime(installed(), QDateTime::currentDateTime().addSecs(-60)));
    QVERIFY(writeFile(share(kExe), "#!/bin/sh\n", true));
    writeSource(share(kExe));

    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    // The second argument false suppresses the announcement.
    QVERIFY(update.UpdateMe(false, false));
    QVERIFY(messages->messages.isEmpty());  // no announcement when not asked
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
    QCOMPARE(readAll(updater()), ownUpdater);

    // An updater that cannot be started: the client is told and goes on running.
    QVERIFY(QFile::setPermissions(updater(), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!update.UpdateMe(false, false));
    QCOMPARE(messages->texts(),
             QStringList{QStringLiteral("\r模块名称：VuSysCom.dll\r过程或函数名：killme\r\r\nkvclient 程序正在运行，"
                                        "请在任务管理器中将其终止运行！\r\n更新失败！\r错误信息：无法启动“")
                         + updater() + QStringLiteral("”")});
}

// The third argument to UpdateMe opens the selection dialog. Each handler registers the next one
// before clicking, so the reopened dialog is caught too. No ini exists, so the first box is empty,
// and the second box shows the previous wrong pick. Both refusals raise warnings; the third dialog
// is cancelled and nothing gets written to the ini.
void TestSubAutoUpMe::pickedCopyMustHaveTheProgramsName()
{
    QVERIFY(writeFile(installed(), "old", true));
    QVERIFY(writeFile(share(QStringLiteral("otherprog")), "other", true));
    const QString sourceIni = app(subAutoUpMe::SourceFileName());

    // A wrong name, then the installed program itself: both refused, the dialog comes back.
    QStringList seen;
    kvtest::onNextModal([&](QWidget *dialog) {
        seen << dialog->findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"))->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"))->setText(share(QStringLiteral("otherprog")));
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
        kvtest::onNextModal([&](QWidget *again) {
            seen << again->findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"))->text();
            again->findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"))->setText(installed());
            again->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
            kvtest::onNextModal([&](QWidget *third) {
                seen << third->objectName();
                third->findChild<QPushButton *>(QStringLiteral("Cmd_cancel"))->click();
            });
        });
    });
    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    QVERIFY(!update.UpdateMe(true, true, true));
    // The last entry is the dialog's object name, which shows that the third modal window was the
    // selection dialog again.
    QCOMPARE(seen, (QStringList{QString(), share(QStringLiteral("otherprog")), QStringLiteral("Frm_Selfile")}));
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("对不起！源程序与目标程序不同，无法更新！"),
                                             QStringLiteral("新程序路径设置错误！\r\n源路径不能和目标路径相同！")}));
    for (const auto &m : messages->messages) {
        QCOMPARE(m.icon, vl::MsgIcon::Exclamation);
        QCOMPARE(m.title, QStringLiteral("警告！"));
    }
    QVERIFY(!QFile::exists(sourceIni));
}

// The ini names "older", so the dialog opens with that path filled in. The pick then differs from
// the program name only in case and is padded with spaces, yet it is accepted.
void TestSubAutoUpMe::pickedCopyIsRemembered()
{
    // A fake updater shows that the update starts without running the real one.
    const QString started = app(QStringLiteral("started"));
    QVERIFY(writeFile(updater(), programWriting(started, "updater"), true));
    QVERIFY(writeFile(installed(), "old", true));
    QVERIFY(setTime(installed(), QDateTime::currentDateTime().addSecs(-60)));
    QVERIFY(writeFile(share(QStringLiteral("KVClient")), "#!/bin/sh\n", true));  // the name in another case
    QVERIFY(writeFile(share(QStringLiteral("older")), "older", true));
    writeSource(share(QStringLiteral("older")));  // the copy named before is offered

    QString offered;
    kvtest::onNextModal([&](QWidget *dialog) {
        auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"));
        offered = path->text();
        path->setText(QStringLiteral("  ") + share(QStringLiteral("KVClient")) + QStringLiteral(" "));
        dialog->findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
    });
    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    QVERIFY(update.UpdateMe(false, false, true));
    QCOMPARE(offered, share(QStringLiteral("older")));
    QVERIFY(messages->messages.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
    Comm_oper ini;
    const QString sourceIni = app(subAutoUpMe::SourceFileName());
    // Afterwards the ini, read here by literal section and key names, holds the trimmed new path
    // and the program's own name, not the picked file's spelling.
    QCOMPARE(ini.GetINI(sourceIni, QStringLiteral("维森软件"), QStringLiteral("the newest program and it's path")),
             share(QStringLiteral("KVClient")));
    QCOMPARE(ini.GetINI(sourceIni, QStringLiteral("维森软件"), QStringLiteral("the newest program")), kExe);
}

// The scripted file dialog answers in order: the first request is cancelled with nullopt, and the
// second returns the "picked" path. Every request is recorded for the later checks.
void TestSubAutoUpMe::selectionDialog()
{
    kvtest::FileDialogScript files;
    files.answers.push_back(std::nullopt);
    files.answers.push_back(share(QStringLiteral("picked")));
    Frm_Selfile dialog;
    dialog.setSourcePath(QStringLiteral("/start/here"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择最新程序位置"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("选择最新程序位置"));
    auto *label2 = dialog.findChild<QLabel *>(QStringLiteral("Label2"));
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("txt_sourcePro"));
    auto *find = dialog.findChild<QToolButton *>(QStringLiteral("Img_find"));
    auto *sure = dialog.findChild<QPushButton *>(QStringLiteral("Cmd_sure"));
    QCOMPARE(label2->text(), QStringLiteral("位置："));
    QCOMPARE(label2->buddy(), path);
    QCOMPARE(find->toolTip(), QStringLiteral("选择最新程序的路径（如果您不知道最新的程序路径，请与管理员联系）"));
    QCOMPARE(sure->text(), QStringLiteral("  确 定 "));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("Cmd_cancel"))->text(), QStringLiteral("  取 消"));

    // Cancelling the file dialog changes nothing; a chosen file goes into the box.
    find->click();
    // A cancelled file dialog leaves the start path set by setSourcePath in the box.
    QCOMPARE(path->text(), QStringLiteral("/start/here"));
    find->click();
    QCOMPARE(path->text(), share(QStringLiteral("picked")));
    QCOMPARE(files.requests.size(), 2);
    QCOMPARE(files.requests[0].title, QStringLiteral("请选择最新程序的位置"));
    QCOMPARE(files.requests[0].filter, QStringLiteral("可执行文件 (*)|*"));
    QCOMPARE(files.requests[0].fileName, QStringLiteral("/start/here"));
    QCOMPARE(files.requests[1].mode, vl::FileDialogRequest::Open);

    // 确定 with a blank box does nothing; with a missing file it says so and stays open.
    path->setText(QStringLiteral("   "));
    sure->click();
    QVERIFY(messages->messages.isEmpty());
    QVERIFY(dialog.isVisible());
    path->setText(share(QStringLiteral("picked")));
    sure->click();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("您输入的路径错误或文件不存在!")});
    QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages->last().title, QStringLiteral("维森软件"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.ChosenPath(), QString());

    // A folder is no program either; an existing file closes the dialog.
    path->setText(folders->path(QStringLiteral("share")));
    sure->click();
    QCOMPARE(messages->texts().size(), 2);
    QVERIFY(writeFile(share(QStringLiteral("picked")), "x"));
    path->setText(share(QStringLiteral("picked")) + QStringLiteral(" "));
    sure->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ChosenPath(), share(QStringLiteral("picked")));
}

// Two list files are set up, and only one of them lists the installed program. The refusal message
// names the package taken from that list file's name, without its architecture suffix.
void TestSubAutoUpMe::packagedProgramIsNotReplaced()
{
    // dpkg's database (as dpkg reads it from DPKG_ADMINDIR) lists the installed program.
    const QString admin = folders->path(QStringLiteral("dpkg"));
    QVERIFY(QDir().mkpath(admin + QStringLiteral("/info")));
    QVERIFY(writeFile(admin + QStringLiteral("/info/other.list"), "/.\n/usr\n/usr/bin/other\n"));
    QVERIFY(writeFile(admin + QStringLiteral("/info/kelvanto:amd64.list"),
                      "/.\n" + QFile::encodeName(app()) + "\n" + QFile::encodeName(installed()) + "\n"));
    qputenv("DPKG_ADMINDIR", QFile::encodeName(admin));
    // The guard unsets DPKG_ADMINDIR even when a failed QVERIFY returns early, so later tests see
    // no package database.
    auto restore = qScopeGuard([]() { qunsetenv("DPKG_ADMINDIR"); });

    QVERIFY(writeFile(installed(), "packaged program", true));
    QVERIFY(setTime(installed(), QDateTime::currentDateTime().addSecs(-60)));
    QVERIFY(writeFile(share(kExe), "#!/bin/sh\n", true));
    writeSource(share(kExe));
    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    QVERIFY(!update.UpdateMe(true, true));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("此程序已出现新的版本，但它由软件包“kelvanto”安装，不能在此自动更新。\r"
                                                           "请用软件包管理器安装新版本。")});
    QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
    QCOMPARE(messages->last().title, QStringLiteral("维森软件"));
    // A packaged program is refused before the updater is written, and the file keeps its content.
    QVERIFY(!QFile::exists(updater()));
    QCOMPARE(readAll(installed()), QByteArray("packaged program"));

    // Without a newer copy nothing is said but the usual.
    messages->clear();
    // Two minutes old is older than the program's one minute, so only the usual notice appears and
    // no package notice.
    QVERIFY(setTime(share(kExe), QDateTime::currentDateTime().addSecs(-120)));
    QVERIFY(!update.UpdateMe(true, true));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("您好！\r本程序尚未出现最新版本，无需更新！")});

    // A file of no package is replaced as usual.
    qputenv("DPKG_ADMINDIR", QFile::encodeName(folders->path(QStringLiteral("no-dpkg"))));
    messages->clear();
    QVERIFY(writeFile(updater(), programWriting(app(QStringLiteral("started")), "updater"), true));
    QVERIFY(setTime(share(kExe), QDateTime::currentDateTime()));
    QVERIFY(update.UpdateMe(false, false));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(app(QStringLiteral("started"))), 20000);
}

// A copy of sleep runs under the installed program's name for 1.5 s while the updater is run
// directly. The copy has another file name and no execute bit; the ini names its path, and the
// program name defaults to kExe.
void TestSubAutoUpMe::updaterWaitsForTheProgramToEnd()
{
    // The installed program is a real program that is still running for a moment.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), installed()));
    QProcess client;
    const QDateTime clientStart = QDateTime::currentDateTime();
    client.start(installed(), {QStringLiteral("1.5")});
    QVERIFY(client.waitForStarted());
    const QString ran = app(QStringLiteral("ran"));
    const QByteArray newer = programWriting(ran, "v2");
    QVERIFY(writeFile(share(QStringLiteral("build-output")), newer));
    writeSource(share(QStringLiteral("build-output")));

    QCOMPARE(runUpdater(), 0);
    // The file was replaced only once the program had ended (its status changed then; its
    // modification time is the copy's).
    QVERIFY(QFileInfo(installed()).metadataChangeTime() >= clientStart.addMSecs(1400));
    QVERIFY(client.waitForFinished(5000));
    QCOMPARE(readAll(installed()), newer);
    QVERIFY(QFileInfo(installed()).isExecutable());
    QCOMPARE(updaterMessages(log), QStringList{QStringLiteral("更新成功!")});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 20000);
    // The folder is listed with hidden files included. A temporary file or backup left by the
    // updater would appear here, as would a leftover rerun file.
    QCOMPARE(QDir(app()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{kExe, subAutoUpMe::SourceFileName(), QStringLiteral("ran"), subAutoUpMe::UpdaterFileName()}));
}

// The program runs for 60 s, longer than the updater waits. The updater must give up with exit
// code 1 before runUpdater's own 60 s limit ends, and leave the program both running and
// unchanged.
void TestSubAutoUpMe::updaterLeavesARunningProgram()
{
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), installed()));
    const QByteArray old = readAll(installed());
    QProcess client;
    client.start(installed(), {QStringLiteral("60")});
    QVERIFY(client.waitForStarted());
    // Kills the sleeping program even if a check fails, so no process outlives the test.
    auto stop = qScopeGuard([&]() {
        client.kill();
        client.waitForFinished();
    });
    QVERIFY(writeFile(share(kExe), "#!/bin/sh\n"));
    writeSource(share(kExe));

    QCOMPARE(runUpdater(), 1);
    QCOMPARE(client.state(), QProcess::Running);
    QCOMPARE(readAll(installed()), old);
    QCOMPARE(updaterMessages(log),
             QStringList{QStringLiteral("更新失败！原因如下：\r程序“") + installed()
                         + QStringLiteral("”仍在运行\r旧程序尚在运行！请关闭之\r请您务必使用 'unload me' and 'end ' 方法！ ")});
}

// sourcePath is relative to the temporary root, and an empty one writes no ini. program, when set,
// is passed to the updater as the name of the program to update. In the last row the ini names the
// library's file while the updater is told to update kvclient.
void TestSubAutoUpMe::updaterFailuresKeepTheProgram_data()
{
    QTest::addColumn<QString>("sourcePath");  // "" : no source file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");  // of share/kvclient: "text", "half" (a program cut in half), "library"
    QTest::addColumn<QString>("program");  // the program file the client names, if any
    QTest::addColumn<QString>("reason");
    QTest::newRow("no source file") << QString() << QString() << "text" << QString()
                                    << QStringLiteral("中没有最新程序的位置和名称");
    QTest::newRow("copy missing") << QStringLiteral("share/gone") << kExe << "text" << QString()
                                  << QStringLiteral("找不到最新程序");
    QTest::newRow("name with a folder") << QStringLiteral("share/kvclient") << QStringLiteral("../kvclient") << "text"
                                        << QString() << QStringLiteral("程序文件名“../kvclient”无效");
    QTest::newRow("copy is the program") << QStringLiteral("app/kvclient") << kExe << "text" << QString()
                                         << QStringLiteral("源路径不能和目标路径相同");
    QTest::newRow("copy is no program") << QStringLiteral("share/kvclient") << kExe << "text" << QString()
                                        << QStringLiteral("不是本机可执行的程序");
    QTest::newRow("half-copied program") << QStringLiteral("share/kvclient") << kExe << "half" << QString()
                                         << QStringLiteral("文件不完整");
    QTest::newRow("the library as the program") << QStringLiteral("share/kvclient") << kExe << "library" << QString()
                                                << QStringLiteral("不是可执行程序（可能是程序库）");
    QTest::newRow("source names another file") << QStringLiteral("share/kvclient") << QStringLiteral("libVlSysCom.so.2")
                                               << "library" << kExe
                                               << QStringLiteral("“libVlSysCom.so.2”不是要更新的程序“kvclient”");
}

void TestSubAutoUpMe::updaterFailuresKeepTheProgram()
{
    QFETCH(QString, sourcePath);
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, program);
    QFETCH(QString, reason);
    QVERIFY(writeFile(installed(), "installed program", true));
    QByteArray newer = "newer program";
    if (content == QLatin1String("half"))
        newer = machineProgram().left(machineProgram().size() / 2);
    else if (content == QLatin1String("library"))
        newer = componentLibrary();
    // The "<missing>" marker is 9 bytes, so this also proves that /usr/bin/true or the library
    // could be read. For "half", a file of N bytes is cut to its first N / 2 bytes.
    QVERIFY(newer.size() > 10);
    QVERIFY(writeFile(share(kExe), newer, true));
    if (!sourcePath.isEmpty())
        writeSource(folders->path(sourcePath), name);

    // Every row must be refused with exit code 1, leaving both the installed program and the copy
    // byte-for-byte unchanged.
    QCOMPARE(runUpdater(program.isEmpty() ? QStringList() : QStringList{program}), 1);
    QCOMPARE(readAll(installed()), QByteArray("installed program"));
    QCOMPARE(readAll(share(kExe)), newer);
    const QStringList texts = updaterMessages(log);
    // Exactly one log message is expected, with the common prefix and the row's reason somewhere
    // in it. The message is printed if the check fails.
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(QStringLiteral("更新失败！原因如下：\r")) && texts[0].contains(reason), qPrintable(texts[0]));
    // A kvclient in the temporary root would mean that the "../kvclient" name led the updater
    // outside the program folder.
    QVERIFY(!QFile::exists(folders->path(QStringLiteral("kvclient"))));
}

// A cut or library copy is refused by UpdateMe itself, with %1 replaced by the copy's path. A
// whole machine program under another name gets the "source differs" warning instead.
void TestSubAutoUpMe::incompleteOrForeignCopyIsNotOffered_data()
{
    QTest::addColumn<QString>("content");  // "half": a program cut in half; "library"; "program": a whole one
    QTest::addColumn<QString>("name");     // the file the source names
    QTest::addColumn<QString>("message");
    QTest::newRow("half-copied program") << "half" << kExe
                                         << QStringLiteral("新版本“%1”不完整（文件不完整），暂不更新。");
    QTest::newRow("the library") << "library" << kExe
                                 << QStringLiteral("新版本“%1”不完整（不是可执行程序（可能是程序库）），暂不更新。");
    QTest::newRow("another file named") << "program" << QStringLiteral("libVlSysCom.so.2")
                                        << QStringLiteral("对不起！源程序与目标程序不同，无法更新！");
}

void TestSubAutoUpMe::incompleteOrForeignCopyIsNotOffered()
{
    QFETCH(QString, content);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The client goes on running with its program: the updater is not even started.
    const QString started = app(QStringLiteral("started"));
    // A marker-writing script stands in for the updater. The marker still missing after 300 ms
    // shows that no updater was started.
    QVERIFY(writeFile(updater(), programWriting(started, "updater"), true));
    QVERIFY(writeFile(installed(), "old", true));
    QVERIFY(setTime(installed(), QDateTime::currentDateTime().addSecs(-60)));
    const QByteArray newer = content == QLatin1String("half")      ? machineProgram().left(machineProgram().size() / 2)
                             : content == QLatin1String("library") ? componentLibrary()
                                                                   : machineProgram();
    QVERIFY(writeFile(share(kExe), newer, true));
    writeSource(share(kExe), name);

    subAutoUpMe update;
    update.SetCurrentPathAndExE(app(), kExe);
    QVERIFY(!update.UpdateMe(false, false));
    // The "another file named" message has no %1, so it is compared as it stands.
    QCOMPARE(messages->texts(), QStringList{message.arg(share(kExe))});
    QCOMPARE(messages->last().icon, vl::MsgIcon::Exclamation);
    QCOMPARE(messages->last().title, QStringLiteral("警告！"));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(started));
    QCOMPARE(readAll(installed()), QByteArray("old"));
}

QTEST_MAIN(TestSubAutoUpMe)
#include "tst_subautoupme.moc"
