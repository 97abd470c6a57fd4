// The Debian packages as a user gets them: their files, the desktop entry, the dependencies, and
// the launcher giving each user a program folder of their own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QXmlStreamReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kOut = QStringLiteral(KV_PACKAGE_DIR);
const QString kRoot = kOut + QStringLiteral("/root-kelvanto");
const QString kLibRoot = kOut + QStringLiteral("/root-libvlsyscom2");
const QString kDevRoot = kOut + QStringLiteral("/root-kelvanto-dev");
const QString kAllRoot = kOut + QStringLiteral("/root-all");
// The multiarch folder of the library, as installed ("usr/lib/x86_64-linux-gnu").
const QString kLibDir = QStringLiteral("usr/lib/" KV_TRIPLET);

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs a command (with `environment` added) and returns its standard output; `ok` tells
// whether it ended with code 0.
QByteArray run(const QString &program, const QStringList &args, bool *ok = nullptr, const QStringList &environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(program, args);
    const bool done = p.waitForFinished(120000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

QString packageFile(const QString &name)
{
    const QStringList found =
        QDir(kOut).entryList({name + QStringLiteral("_") + QStringLiteral(KV_VERSION) + QStringLiteral("_*.deb")});
    return found.size() == 1 ? kOut + QLatin1Char('/') + found.first() : QString();
}

// A package of this name is known to apt or installed here.
bool packageExists(const QString &name)
{
    bool ok = false;
    run(QStringLiteral("apt-cache"), {QStringLiteral("show"), QStringLiteral("--no-all-versions"), name}, &ok);
    if (ok)
        return true;
    const QByteArray status = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name});
    return status.contains("install ok installed");
}

}  // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private slots:
    void programAndDevelopmentPackages();
    void installedProgramsUseThePackagedLibrary();
    void developmentPackageBuildsAClient();
    void desktopEntryAndIcons();
    void dependenciesExistInDebian();
    void debianPolicyFiles();
    void lintianFindsNoErrors();
    void appStreamMetadata();
    void accountSetFilesHaveTheirMimeType_data();
    void accountSetFilesHaveTheirMimeType();
    void launcherGivesEachUserAProgramFolder();
    void environmentOverridesKeepTheirMeaning();

private:
    // Starts the unpacked launcher with `environment` added to a clean one; true when the
    // program is still running after the account set appeared (it waits in its first dialog).
    bool startAndStop(const QStringList &environment, const QString &seeded, QString *libraryLoaded = nullptr);
};

void TestPackage::programAndDevelopmentPackages()
{
    QVERIFY2(!packageFile(QStringLiteral("kelvanto")).isEmpty(), qPrintable(QDir(kOut).entryList().join(u' ')));
    QVERIFY(!packageFile(QStringLiteral("kelvanto-dev")).isEmpty());
    QVERIFY(!packageFile(QStringLiteral("libvlsyscom2")).isEmpty());

    // The program package: launcher, program, account-set maker, template account set.
    for (const QString &program : {QStringLiteral("usr/bin/kelvanto"), QStringLiteral("usr/lib/kelvanto/vorlandCustom"),
                                   QStringLiteral("usr/lib/kelvanto/mkaccountset")})
        QVERIFY2(QFileInfo(kRoot + QLatin1Char('/') + program).isExecutable(), qPrintable(program));
    const QFileInfo delivered(kRoot + QStringLiteral("/usr/share/kelvanto/data/vlcustom.dll"));
    QVERIFY(delivered.size() > 0);
    // Debian's standard 0644 for a data file of root: nobody else may change the template.
    QCOMPARE(delivered.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QVERIFY(!readAll(delivered.filePath()).startsWith("SQLite format 3"));  // encrypted
    QVERIFY(!QFileInfo::exists(kRoot + QStringLiteral("/usr/include")));
    QVERIFY(QDir(kRoot + QStringLiteral("/usr/lib")).entryList({QStringLiteral("libVlSysCom*")}, QDir::Files | QDir::System).isEmpty());
    QVERIFY(!QFileInfo::exists(kRoot + QLatin1Char('/') + kLibDir));

    // The library package: the library under its soname in the multiarch folder, nothing else
    // than its documents.
    QVERIFY(QFileInfo(kLibRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so.2")).isFile());
    QVERIFY(!QFileInfo::exists(kLibRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so")));
    QVERIFY(!QFileInfo::exists(kLibRoot + QStringLiteral("/usr/bin")));

    // The development package: headers, link name, pkg-config file; no second copy of the library.
    QVERIFY(QFileInfo(kDevRoot + QStringLiteral("/usr/include/VlSysCom/syscom/registry/DoRegedit.h")).isFile());
    QVERIFY(QFileInfo(kDevRoot + QStringLiteral("/usr/include/VlSysCom/syscom/VlSysComExport.h")).isFile());
    QCOMPARE(QFileInfo(kDevRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so")).symLinkTarget(),
             kDevRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so.2"));
    const QByteArray pc = readAll(kDevRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/pkgconfig/VlSysCom.pc"));
    QVERIFY2(pc.contains("prefix=/usr\n") && pc.contains("-lVlSysCom"), pc.constData());
    QVERIFY(!QFileInfo::exists(kDevRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so.2")));
}

void TestPackage::installedProgramsUseThePackagedLibrary()
{
    // Nothing points back into the build tree.
    for (const QString &file : {QStringLiteral("usr/lib/kelvanto/vorlandCustom"), QStringLiteral("usr/lib/kelvanto/mkaccountset"),
                                kLibDir + QStringLiteral("/libVlSysCom.so.2")}) {
        bool ok = false;
        const QByteArray dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), kAllRoot + QLatin1Char('/') + file}, &ok);
        QVERIFY(ok);
        QVERIFY2(!dynamic.contains(QFile::encodeName(QDir::rootPath() + QStringLiteral("work"))) && !dynamic.contains("/build"),
                 dynamic.constData());
        // Only a path from the program's own folder (lintian refuses any other search path).
        if (file.contains(QLatin1String("kelvanto/")))
            QVERIFY2(dynamic.contains("[$ORIGIN/../" KV_TRIPLET "]"), dynamic.constData());
        else
            QVERIFY2(!dynamic.contains("RPATH") && !dynamic.contains("RUNPATH"), dynamic.constData());
    }
}

void TestPackage::developmentPackageBuildsAClient()
{
    // A client program of the library, compiled with the flags of the pkg-config file.
    const QString root = kOut + QStringLiteral("/root-all");
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("client.cpp"));
    QVERIFY(writeFile(source, "#include <syscom/registry/DoRegedit.h>\n#include <syscom/registry/subAutoUpMe.h>\n#include <cstdio>\n"
                              "int main() { std::printf(\"%lld %s\\n\", (long long)subAutoUpMe::UpdaterProgram().size(),\n"
                              "  qPrintable(DoRegedit::RunValueName(QStringLiteral(\"/opt/x/prog\")))); }\n"));
    // The pkg-config file names installed paths (/usr/...): they are looked up in the unpacked
    // tree; the Qt modules it requires come from this machine.
    const QStringList pc{QStringLiteral("PKG_CONFIG_PATH=") + root + QLatin1Char('/') + kLibDir + QStringLiteral("/pkgconfig")};
    const auto query = [&](const QStringList &args) {
        bool ok = false;
        const QByteArray answer = run(QStringLiteral("pkg-config"), args, &ok, pc).trimmed();
        return ok ? QString::fromUtf8(answer) : QStringLiteral("<failed>");
    };
    const QString includes = query({QStringLiteral("--variable=includedir"), QStringLiteral("VlSysCom")});
    const QString libs = query({QStringLiteral("--variable=libdir"), QStringLiteral("VlSysCom")});
    QCOMPARE(includes, QStringLiteral("/usr/include/VlSysCom"));
    QCOMPARE(libs, QLatin1Char('/') + kLibDir);
    QVERIFY(query({QStringLiteral("--libs"), QStringLiteral("VlSysCom")}).contains(QStringLiteral("-lVlSysCom")));
    const QStringList qtModules = query({QStringLiteral("--print-requires"), QStringLiteral("VlSysCom")}).split(QLatin1Char('\n'));
    QVERIFY(qtModules.contains(QStringLiteral("Qt6Widgets")));
    const QString qtFlags = query(QStringList{QStringLiteral("--cflags"), QStringLiteral("--libs")} + qtModules);

    const QString client = work.filePath(QStringLiteral("client"));
    QStringList args{QStringLiteral("-std=c++20"), QStringLiteral("-fPIC"), QStringLiteral("-I") + root + includes,
                     source, QStringLiteral("-o"), client, QStringLiteral("-L") + root + libs, QStringLiteral("-lVlSysCom")};
    args << qtFlags.simplified().split(QLatin1Char(' '));
    QProcess compiler;
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(QStringLiteral("c++"), args);
    QVERIFY(compiler.waitForFinished(300000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAll().constData());

    bool ok = false;
    const QByteArray output = run(client, {}, &ok, {QStringLiteral("LD_LIBRARY_PATH=") + root + QLatin1Char('/') + kLibDir});
    QVERIFY2(ok, output.constData());
    const QList<QByteArray> words = output.trimmed().split(' ');
    QCOMPARE(words.size(), 2);
    QVERIFY(words[0].toLongLong() > 10000);  // the updater program travels inside the library
    QCOMPARE(words[1], QByteArray("Reg_prog"));
}

void TestPackage::desktopEntryAndIcons()
{
    const QString entry = kRoot + QStringLiteral("/usr/share/applications/kelvanto.desktop");
    bool ok = false;
    const QByteArray report = run(QStringLiteral("desktop-file-validate"), {entry}, &ok);
    QVERIFY2(ok && report.trimmed().isEmpty(), report.constData());
    const QStringList lines = QString::fromUtf8(readAll(entry)).split(QLatin1Char('\n'));
    // A file handed over by the desktop (a double-clicked account set) goes to the program.
    QVERIFY(lines.contains(QStringLiteral("Exec=kelvanto %f")));
    QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-kelvanto-accountset;")));
    QVERIFY(lines.contains(QStringLiteral("Icon=kelvanto")));
    QVERIFY(lines.contains(QStringLiteral("Categories=Office;")));
    QVERIFY(lines.contains(QStringLiteral("Name=Kelvanto 客户管理")));
    QVERIFY(lines.contains(QStringLiteral("Name[zh_CN]=Kelvanto 客户管理")));
    QVERIFY(lines.contains(QStringLiteral("Name[en]=Kelvanto Customer Management")));
    QVERIFY(!lines.filter(QRegularExpression(QStringLiteral("^GenericName="))).isEmpty());

    // A scalable icon for large views and software centres.
    QXmlStreamReader svg(readAll(kRoot + QStringLiteral("/usr/share/icons/hicolor/scalable/apps/kelvanto.svg")));
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), QStringLiteral("svg"));
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));

    for (const int size : {16, 24, 32, 48, 64, 128}) {
        const QString icon = kRoot + QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/kelvanto.png").arg(size);
        const QImage image(icon);
        QVERIFY2(!image.isNull(), qPrintable(icon));
        QCOMPARE(image.size(), QSize(size, size));
    }
}

void TestPackage::dependenciesExistInDebian()
{
    // The relations (Depends, Recommends) of both packages.
    QStringList relations;
    for (const QString &package : {QStringLiteral("kelvanto"), QStringLiteral("libvlsyscom2"), QStringLiteral("kelvanto-dev")}) {
        for (const QString &field : {QStringLiteral("Depends"), QStringLiteral("Recommends")}) {
            bool ok = false;
            relations << QString::fromUtf8(
                run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), packageFile(package), field}, &ok)).trimmed();
            QVERIFY(ok);
        }
    }
    QStringList names;
    for (const QString &group : relations.join(QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // One of the alternatives must exist; the project's own package is not in Debian.
        bool found = false;
        for (const QString &alternative : group.split(QLatin1Char('|'))) {
            const QString name = alternative.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
            names << name;
            found = found || name == QLatin1String("libvlsyscom2") || packageExists(name);
        }
        QVERIFY2(found, qPrintable(group));
    }
    for (const QString &needed : {QStringLiteral("libqt6widgets6"), QStringLiteral("libqt6sql6"),
                                  QStringLiteral("libsqlcipher0"), QStringLiteral("qt6-qpa-plugins"),
                                  QStringLiteral("qt6-translations-l10n"), QStringLiteral("fonts-wqy-zenhei"),
                                  QStringLiteral("qt6-base-dev"), QStringLiteral("libvlsyscom2"),
                                  QStringLiteral("libqt6sql6-odbc")})
        QVERIFY2(names.contains(needed), qPrintable(names.join(u' ')));
}

void TestPackage::debianPolicyFiles()
{
    // Every package carries its copyright file (machine-readable) and its changelog, compressed.
    for (const QString &package : {QStringLiteral("kelvanto"), QStringLiteral("libvlsyscom2"), QStringLiteral("kelvanto-dev")}) {
        const QString doc = kOut + QStringLiteral("/root-") + package + QStringLiteral("/usr/share/doc/") + package;
        QVERIFY2(readAll(doc + QStringLiteral("/copyright"))
                     .startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
                 qPrintable(package));
        bool ok = false;
        const QByteArray changelog = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), doc + QStringLiteral("/changelog.gz")}, &ok);
        QVERIFY2(ok, qPrintable(package));
        QVERIFY2(changelog.startsWith("kelvanto (" KV_VERSION ") "), changelog.constData());
    }

    // The library package is named after the library's soname and tells client packages what
    // to depend on; ldconfig runs through dpkg's trigger.
    bool ok = false;
    const QByteArray dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), kLibRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so.2")}, &ok);
    QVERIFY(ok);
    QVERIFY2(dynamic.contains("Library soname: [libVlSysCom.so.2]"), dynamic.constData());
    const QString control = kOut + QStringLiteral("/control-libvlsyscom2");
    QDir(control).removeRecursively();
    run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), packageFile(QStringLiteral("libvlsyscom2")), control}, &ok);
    QVERIFY(ok);
    QCOMPARE(readAll(control + QStringLiteral("/shlibs")).trimmed(), QByteArray("libVlSysCom 2 libvlsyscom2 (>= " KV_VERSION ")"));
    QCOMPARE(readAll(control + QStringLiteral("/triggers")).trimmed(), QByteArray("activate-noawait ldconfig"));

    // Manual pages of both commands.
    for (const QString &command : {QStringLiteral("kelvanto"), QStringLiteral("mkaccountset")}) {
        const QByteArray page = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), kRoot + QStringLiteral("/usr/share/man/man1/") + command + QStringLiteral(".1.gz")}, &ok);
        QVERIFY2(ok && page.startsWith(".TH " + command.toUpper().toLatin1() + " 1 "), qPrintable(command));
    }
}

void TestPackage::lintianFindsNoErrors()
{
    // Debian's package checker: no error, and none of the warnings a user would notice.
    QProcess lintian;
    lintian.start(QStringLiteral("lintian"), {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), packageFile(QStringLiteral("kelvanto")),
                                              packageFile(QStringLiteral("libvlsyscom2")), packageFile(QStringLiteral("kelvanto-dev"))});
    QVERIFY2(lintian.waitForStarted(), "lintian is missing (scripts/setup.sh installs it)");
    QVERIFY(lintian.waitForFinished(600000));
    const QStringList lines = QString::fromUtf8(lintian.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QStringList noticed = lines.filter(QRegularExpression(
        QStringLiteral("package-name-doesnt-match-sonames|no-manual-page|non-standard-(file|dir)-perm|"
                       "pkg-config-unavailable-for-cross-compilation|extended-description-line-too-long|desktop-entry|appstream")));
    QVERIFY2(noticed.isEmpty(), qPrintable(noticed.join(QLatin1Char('\n'))));
}

void TestPackage::appStreamMetadata()
{
    const QString metainfo = kRoot + QStringLiteral("/usr/share/metainfo/invalid.kelvanto.Kelvanto.metainfo.xml");
    bool ok = false;
    const QByteArray report = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}, &ok);
    QVERIFY2(ok, report.constData());
    const QByteArray text = readAll(metainfo);
    QVERIFY(text.contains("<launchable type=\"desktop-id\">kelvanto.desktop</launchable>"));
    QVERIFY(text.contains("<release version=\"" KV_VERSION "\""));
}

void TestPackage::accountSetFilesHaveTheirMimeType_data()
{
    // The type goes by the program's own file names (an encrypted account set has no magic);
    // other files named *.dll stay what they are.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accountSet");
    QTest::newRow("delivered") << QStringLiteral("vlcustom.dll") << true;
    QTest::newRow("backup, suggested name") << QStringLiteral("帐本2026年12月13日备份") << true;
    QTest::newRow("backup, with .dll") << QStringLiteral("帐本2026年12月13日备份.DLL") << true;
    QTest::newRow("before clearing") << QStringLiteral("客户管理数据备份_bak20261213093000.dll") << true;
    QTest::newRow("a Windows library") << QStringLiteral("kernel32.dll") << false;
    QTest::newRow("a text") << QStringLiteral("帐本.txt") << false;
}

void TestPackage::accountSetFilesHaveTheirMimeType()
{
    QFETCH(QString, name);
    QFETCH(bool, accountSet);
    // The test runs with the unpacked package among its data folders (XDG_DATA_DIRS).
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QCOMPARE(type.name() == QLatin1String("application/x-kelvanto-accountset"), accountSet);
}

bool TestPackage::startAndStop(const QStringList &environment, const QString &seeded, QString *libraryLoaded)
{
    QProcess launcher;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    launcher.setProcessEnvironment(env);
    launcher.start(kAllRoot + QStringLiteral("/usr/bin/kelvanto"));
    if (!launcher.waitForStarted())
        return false;
    // The launcher hands over to the program (same process); it then waits for the user.
    if (!QTest::qWaitFor([&]() { return QFileInfo::exists(seeded) || launcher.state() != QProcess::Running; }, 20000))
        qWarning("no account set after 20 s");
    QTest::qWait(1500);
    const bool running = launcher.state() == QProcess::Running;
    if (running && libraryLoaded) {
        const QByteArray maps = readAll(QStringLiteral("/proc/%1/maps").arg(launcher.processId()));
        const QByteArray library = QFile::encodeName(kAllRoot + QLatin1Char('/') + kLibDir + QStringLiteral("/libVlSysCom.so.2"));
        *libraryLoaded = maps.contains(library) ? QStringLiteral("packaged") : QString::fromUtf8(maps);
    }
    launcher.terminate();
    if (!launcher.waitForFinished(10000)) {
        launcher.kill();
        launcher.waitForFinished();
    }
    if (!running)
        qWarning("%s", launcher.readAllStandardError().constData());
    return running;
}

void TestPackage::launcherGivesEachUserAProgramFolder()
{
    QTemporaryDir tmp;
    const QByteArray delivered = readAll(kRoot + QStringLiteral("/usr/share/kelvanto/data/vlcustom.dll"));
    const QString first = tmp.filePath(QStringLiteral("home1"));
    const QString seeded = first + QStringLiteral("/.local/share/Kelvanto/data/vlcustom.dll");
    QVERIFY(QDir().mkpath(first));

    // First start: the delivered account set is copied, writable by its owner only.
    QString library;
    QVERIFY(startAndStop({QStringLiteral("HOME=") + first}, seeded, &library));
    QCOMPARE(library, QStringLiteral("packaged"));
    QCOMPARE(readAll(seeded), delivered);
    QCOMPARE(QFileInfo(seeded).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QDir(QFileInfo(seeded).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vlcustom.dll")});
    // The program folder and its data folder are the user's alone, whatever the umask.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    for (const QString &folder : {first + QStringLiteral("/.local/share/Kelvanto"), QFileInfo(seeded).absolutePath()})
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());

    // A second start leaves the user's account set as it is.
    QVERIFY(writeFile(seeded, "the user's customers"));
    QVERIFY(startAndStop({QStringLiteral("HOME=") + first}, seeded));
    QCOMPARE(readAll(seeded), QByteArray("the user's customers"));

    // Another user gets an account set of their own.
    const QString second = tmp.filePath(QStringLiteral("home2"));
    QVERIFY(QDir().mkpath(second));
    const QString secondSeeded = second + QStringLiteral("/.local/share/Kelvanto/data/vlcustom.dll");
    QVERIFY(startAndStop({QStringLiteral("HOME=") + second}, secondSeeded));
    QCOMPARE(readAll(secondSeeded), delivered);
    QCOMPARE(readAll(seeded), QByteArray("the user's customers"));
}

void TestPackage::environmentOverridesKeepTheirMeaning()
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));

    // XDG_DATA_HOME moves the per-user folder.
    const QString data = tmp.filePath(QStringLiteral("data"));
    const QString seeded = data + QStringLiteral("/Kelvanto/data/vlcustom.dll");
    QVERIFY(startAndStop({QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + data}, seeded));
    QVERIFY(QFileInfo(seeded).size() > 0);

    // KELVANTO_HOME names the program folder: an account set already there is kept.
    const QString portable = tmp.filePath(QStringLiteral("portable"));
    QVERIFY(writeFile(portable + QStringLiteral("/data/vlcustom.dll"), "portable account set"));
    QVERIFY(startAndStop({QStringLiteral("HOME=") + home, QStringLiteral("KELVANTO_HOME=") + portable},
                         portable + QStringLiteral("/data/vlcustom.dll")));
    QCOMPARE(readAll(portable + QStringLiteral("/data/vlcustom.dll")), QByteArray("portable account set"));
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local/share/Kelvanto")));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
