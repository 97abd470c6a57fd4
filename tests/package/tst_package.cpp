// The Debian packages as a user gets them: their files, the desktop entry, the dependencies, and
// the launcher giving each user a program folder of their own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kOut = QStringLiteral(KV_PACKAGE_DIR);
const QString kRoot = kOut + QStringLiteral("/root-kelvanto");
const QString kDevRoot = kOut + QStringLiteral("/root-kelvanto-dev");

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

    // The program package: launcher, program, account-set maker, library, template account set.
    for (const QString &program : {QStringLiteral("usr/bin/kelvanto"), QStringLiteral("usr/lib/kelvanto/vorlandCustom"),
                                   QStringLiteral("usr/lib/kelvanto/mkaccountset")})
        QVERIFY2(QFileInfo(kRoot + QLatin1Char('/') + program).isExecutable(), qPrintable(program));
    QVERIFY(QFileInfo(kRoot + QStringLiteral("/usr/lib/libVlSysCom.so.2")).exists());
    const QFileInfo delivered(kRoot + QStringLiteral("/usr/share/kelvanto/data/vlcustom.dll"));
    QVERIFY(delivered.size() > 0);
    QCOMPARE(delivered.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    QVERIFY(!readAll(delivered.filePath()).startsWith("SQLite format 3"));  // encrypted
    QVERIFY(!QFileInfo::exists(kRoot + QStringLiteral("/usr/include")));
    QVERIFY(!QFileInfo::exists(kRoot + QStringLiteral("/usr/lib/libVlSysCom.so")));

    // The development package: headers, link name, pkg-config file; no second copy of the library.
    QVERIFY(QFileInfo(kDevRoot + QStringLiteral("/usr/include/VlSysCom/syscom/registry/DoRegedit.h")).isFile());
    QVERIFY(QFileInfo(kDevRoot + QStringLiteral("/usr/include/VlSysCom/syscom/VlSysComExport.h")).isFile());
    QCOMPARE(QFileInfo(kDevRoot + QStringLiteral("/usr/lib/libVlSysCom.so")).symLinkTarget(),
             kDevRoot + QStringLiteral("/usr/lib/libVlSysCom.so.2"));
    const QByteArray pc = readAll(kDevRoot + QStringLiteral("/usr/lib/pkgconfig/VlSysCom.pc"));
    QVERIFY2(pc.contains("prefix=/usr\n") && pc.contains("-lVlSysCom"), pc.constData());
    QVERIFY(!QFileInfo::exists(kDevRoot + QStringLiteral("/usr/lib/libVlSysCom.so.2")));
}

void TestPackage::installedProgramsUseThePackagedLibrary()
{
    // Nothing points back into the build tree.
    for (const QString &file : {QStringLiteral("usr/lib/kelvanto/vorlandCustom"), QStringLiteral("usr/lib/kelvanto/mkaccountset"),
                                QStringLiteral("usr/lib/libVlSysCom.so.2")}) {
        bool ok = false;
        const QByteArray dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), kRoot + QLatin1Char('/') + file}, &ok);
        QVERIFY(ok);
        QVERIFY2(!dynamic.contains(QFile::encodeName(QDir::rootPath() + QStringLiteral("work"))) && !dynamic.contains("/build"),
                 dynamic.constData());
        if (file.contains(QLatin1String("kelvanto/")))
            QVERIFY2(dynamic.contains("[$ORIGIN/..]"), dynamic.constData());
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
    const QStringList pc{QStringLiteral("PKG_CONFIG_PATH=") + root + QStringLiteral("/usr/lib/pkgconfig")};
    const auto query = [&](const QStringList &args) {
        bool ok = false;
        const QByteArray answer = run(QStringLiteral("pkg-config"), args, &ok, pc).trimmed();
        return ok ? QString::fromUtf8(answer) : QStringLiteral("<failed>");
    };
    const QString includes = query({QStringLiteral("--variable=includedir"), QStringLiteral("VlSysCom")});
    const QString libs = query({QStringLiteral("--variable=libdir"), QStringLiteral("VlSysCom")});
    QCOMPARE(includes, QStringLiteral("/usr/include/VlSysCom"));
    QCOMPARE(libs, QStringLiteral("/usr/lib"));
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
    const QByteArray output = run(client, {}, &ok, {QStringLiteral("LD_LIBRARY_PATH=") + root + QStringLiteral("/usr/lib")});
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
    QVERIFY(lines.contains(QStringLiteral("Exec=kelvanto")));
    QVERIFY(lines.contains(QStringLiteral("Icon=kelvanto")));
    QVERIFY(lines.contains(QStringLiteral("Categories=Office;")));
    QVERIFY(lines.contains(QStringLiteral("Name=Kelvanto 客户管理")));
    QVERIFY(!lines.filter(QRegularExpression(QStringLiteral("^GenericName="))).isEmpty());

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
    for (const QString &package : {QStringLiteral("kelvanto"), QStringLiteral("kelvanto-dev")}) {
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
            found = found || name == QLatin1String("kelvanto") || packageExists(name);
        }
        QVERIFY2(found, qPrintable(group));
    }
    for (const QString &needed : {QStringLiteral("libqt6widgets6"), QStringLiteral("libqt6sql6"),
                                  QStringLiteral("libsqlcipher0"), QStringLiteral("qt6-qpa-plugins"),
                                  QStringLiteral("qt6-translations-l10n"), QStringLiteral("fonts-wqy-zenhei"),
                                  QStringLiteral("qt6-base-dev"), QStringLiteral("kelvanto"),
                                  QStringLiteral("libqt6sql6-odbc")})
        QVERIFY2(names.contains(needed), qPrintable(names.join(u' ')));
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
    launcher.start(kRoot + QStringLiteral("/usr/bin/kelvanto"));
    if (!launcher.waitForStarted())
        return false;
    // The launcher hands over to the program (same process); it then waits for the user.
    if (!QTest::qWaitFor([&]() { return QFileInfo::exists(seeded) || launcher.state() != QProcess::Running; }, 20000))
        qWarning("no account set after 20 s");
    QTest::qWait(1500);
    const bool running = launcher.state() == QProcess::Running;
    if (running && libraryLoaded) {
        const QByteArray maps = readAll(QStringLiteral("/proc/%1/maps").arg(launcher.processId()));
        const QByteArray library = QFile::encodeName(kRoot + QStringLiteral("/usr/lib/libVlSysCom.so.2"));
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
