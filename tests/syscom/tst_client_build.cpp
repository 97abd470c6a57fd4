// A client program built against the installed library, as its programmers build one: with the
// flags of the pkg-config file, and with find_package(VlSysCom) in CMake. The library exports
// its public classes and nothing of its insides.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Points at the build tree that `cmake --install` copies from in initTestCase, so the tests check
// the files the build just produced.
const QString kBuild = QStringLiteral(KV_BUILD_DIR);
// Where the packages put the library and its development files: the multiarch folder.
const QString kLibDir = QStringLiteral("/lib/" KV_TRIPLET);

// Runs a program; its standard output (and error output when `merged`), or "<failed: …>".
QString run(const QString &program, const QStringList &args, const QStringList &environment = {},
            const QString &folder = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    // Error output goes into the same text as standard output, so a failed build's compiler or
    // cmake messages reach the QVERIFY2 message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    // Six hundred thousand milliseconds is ten minutes, room for a full cmake configure and build
    // of the client.
    const bool done = p.waitForFinished(600000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    // A timeout, a crash or a non-zero exit all give the "<failed" marker. Callers test for that
    // marker with startsWith instead of reading an exit code.
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<failed: %1 %2>\n%3").arg(program, args.join(QLatin1Char(' ')), out);
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the missing parent folders, such as "cmake" and "pkgconfig" under the work folder,
    // before the file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate lets a second write replace an earlier file. The result is true only when every
    // byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A console client: it links, talks to the library and reports through its results.
const QByteArray kClient =
    "#include <syscom/query/CmmSeach.h>\n"
    "#include <syscom/registry/DoRegedit.h>\n"
    "#include <syscom/registry/subAutoUpMe.h>\n"
    "#include <syscom/server/ServerTimeLimits.h>\n"
    "#include <syscom/spreadsheet/ToExl.h>\n"
    "#include <QCoreApplication>\n"
    "#include <cstdio>\n"
    "int main(int argc, char **argv) {\n"
    "  QCoreApplication app(argc, argv);\n"
    "  ToExl exl;\n"
    "  exl.Output_EXCEL(QStringLiteral(\"t.xlsx\"), QStringLiteral(\"o.xlsx\"), vl::Recordset());\n"
    "  std::printf(\"%s|%s|%d|%d\\n\", qPrintable(DoRegedit::RunValueName(QStringLiteral(\"/opt/x/prog\"))),\n"
    "              qPrintable(exl.LastError()), vl::StatementTimeLimit(), int(subAutoUpMe::UpdaterProgram().size() > 10000));\n"
    "}\n";

}  // namespace

// initTestCase installs into m_prefix once. Every test after it builds against or inspects that
// one installation, and m_work holds client.cpp and all build outputs.
class TestClientBuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pkgConfigClient();
    void cmakePackageClient();
    void onlyThePublicApiIsExported();

private:
    // Shared by both build tests, so the pkg-config client and the CMake client must print the
    // same line.
    void checkClientOutput(const QString &client);

    // Both temporary folders last as long as the test object, so the installation made in
    // initTestCase is still there for every later slot.
    QTemporaryDir m_prefix;
    QTemporaryDir m_work;
};

void TestClientBuild::initTestCase()
{
    // The library and its development files, installed as the packages install them.
    for (const QString &component : {QStringLiteral("library"), QStringLiteral("development")}) {
        // Installs one component per call, as separate packages would. A test that needs a file
        // from the wrong component then fails.
        const QString out = run(QStringLiteral("cmake"), {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"),
                                                          m_prefix.path(), QStringLiteral("--component"), component});
        QVERIFY2(!out.startsWith(QLatin1String("<failed")), qPrintable(out));
    }
    QVERIFY(writeFile(m_work.filePath(QStringLiteral("client.cpp")), kClient));
}

void TestClientBuild::checkClientOutput(const QString &client)
{
    // The installed library sits in a temporary prefix, not a system folder, so the loader only
    // finds it through LD_LIBRARY_PATH. The offscreen platform keeps Qt from needing a display.
    const QString out = run(client, {}, {QStringLiteral("LD_LIBRARY_PATH=") + m_prefix.path() + kLibDir,
                                         QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    // Four '|'-separated fields: the run value name for "/opt/x/prog", ToExl's error for an empty
    // recordset, the statement time limit, and 1 when the updater program's size is above 10000.
    QCOMPARE(out.trimmed(), QStringLiteral("Reg_prog|缺少记录源！|30|1"));
}

void TestClientBuild::pkgConfigClient()
{
    // Only what pkg-config gives: no -std of the caller's own. The file names the packaged
    // prefix (/usr); here it names the folder the files were installed to instead.
    QFile installed(m_prefix.path() + kLibDir + QStringLiteral("/pkgconfig/VlSysCom.pc"));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QByteArray pcFile = installed.readAll();
    // The replace below depends on prefix being the very first line, so this guards it.
    QVERIFY(pcFile.startsWith("prefix=/usr\n"));
    // qstrlen("prefix=/usr") is 11, so only bytes 0–10 are replaced and the newline and the rest
    // of the file stay. With the prefix /tmp/p, the line becomes "prefix=/tmp/p".
    pcFile.replace(0, int(qstrlen("prefix=/usr")), "prefix=" + QFile::encodeName(m_prefix.path()));
    QVERIFY(writeFile(m_work.filePath(QStringLiteral("pkgconfig/VlSysCom.pc")), pcFile));
    // pkg-config reads the rewritten copy in the work folder, not the installed file.
    const QStringList pc{QStringLiteral("PKG_CONFIG_PATH=") + m_work.filePath(QStringLiteral("pkgconfig"))};
    const QString flags = run(QStringLiteral("pkg-config"),
                              {QStringLiteral("--cflags"), QStringLiteral("--libs"), QStringLiteral("VlSysCom")}, pc);
    QVERIFY2(!flags.startsWith(QLatin1String("<failed")), qPrintable(flags));
    QVERIFY2(flags.contains(QLatin1String("-std=c++20")), qPrintable(flags));
    const QString client = m_work.filePath(QStringLiteral("client-pc"));
    // simplified() turns pkg-config's trailing newline and repeated spaces into single spaces, so
    // the split yields no empty arguments. The source comes before the flags, so any -l libraries
    // follow the code that uses them.
    const QString out = run(QStringLiteral("c++"), QStringList{m_work.filePath(QStringLiteral("client.cpp")),
                                                              QStringLiteral("-o"), client}
                                                      + flags.simplified().split(QLatin1Char(' ')));
    QVERIFY2(!out.startsWith(QLatin1String("<failed")), qPrintable(out));
    checkClientOutput(client);
}

void TestClientBuild::cmakePackageClient()
{
    // The project sits in its own subfolder, so it reaches the shared client source as
    // ../client.cpp. REQUIRED makes configure fail, and so report "<failed", when no version 2
    // package is found.
    QVERIFY(writeFile(m_work.filePath(QStringLiteral("cmake/CMakeLists.txt")),
                      "cmake_minimum_required(VERSION 3.25)\n"
                      "project(client CXX)\n"
                      "find_package(VlSysCom 2 REQUIRED)\n"
                      "add_executable(client-cmake ../client.cpp)\n"
                      "target_link_libraries(client-cmake PRIVATE VlSysCom::VlSysCom)\n"));
    const QString source = m_work.filePath(QStringLiteral("cmake"));
    const QString build = m_work.filePath(QStringLiteral("cmake-build"));
    // CMAKE_PREFIX_PATH is where find_package looks for the installed package files. The Ninja
    // generator needs ninja on the machine.
    QString out = run(QStringLiteral("cmake"), {QStringLiteral("-S"), source, QStringLiteral("-B"), build,
                                                QStringLiteral("-G"), QStringLiteral("Ninja"),
                                                QStringLiteral("-DCMAKE_PREFIX_PATH=") + m_prefix.path()});
    QVERIFY2(!out.startsWith(QLatin1String("<failed")), qPrintable(out));
    out = run(QStringLiteral("cmake"), {QStringLiteral("--build"), build});
    QVERIFY2(!out.startsWith(QLatin1String("<failed")), qPrintable(out));
    checkClientOutput(build + QStringLiteral("/client-cmake"));
}

void TestClientBuild::onlyThePublicApiIsExported()
{
    // The pattern "*.*.*" matches only the fully versioned file name, not the shorter
    // libVlSysCom.so names, so exactly one file is expected.
    const QStringList libraries = QDir(m_prefix.path() + kLibDir)
                                      .entryList({QStringLiteral("libVlSysCom.so.*.*.*")}, QDir::Files);
    QCOMPARE(libraries.size(), 1);
    // -D reads the dynamic symbol table, --defined-only drops imported symbols, and -C demangles.
    // The result is that names like "ToExl::Output_EXCEL(" appear as plain text to search.
    const QString symbols = run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                                       QStringLiteral("-C"),
                                                       m_prefix.path() + kLibDir + QLatin1Char('/') + libraries.first()});
    QVERIFY2(!symbols.startsWith(QLatin1String("<failed")), qPrintable(symbols));
    // The classes client programs create are there.
    for (const QString &name : {QStringLiteral("CmmSeach::GetRecordset("), QStringLiteral("ToExl::Output_EXCEL("),
                                QStringLiteral("DoRegedit::SetAutoRun("), QStringLiteral("subAutoUpMe::UpdateMe("),
                                QStringLiteral("Cls_init::sysConnect("), QStringLiteral("Comm_oper::GetINI("),
                                QStringLiteral("EnterCntral::Get_txt_jm(")})
        QVERIFY2(symbols.contains(name), qPrintable(name));
    // Its insides are not.
    for (const QString &name : {QStringLiteral("vl::ReadZipEntries("), QStringLiteral("vl::ZipWriter::"),
                                QStringLiteral("vl::OpenOdbcConnection("), QStringLiteral("vl::StatementWatch::"),
                                QStringLiteral("vl::xlsx::CellText("), QStringLiteral("updater::WhyNotAProgram("),
                                QStringLiteral("vl::TrimSpaces(")})
        QVERIFY2(!symbols.contains(name), qPrintable(name));
}

// A QCoreApplication main is enough, because only external programs and files are involved.
QTEST_GUILESS_MAIN(TestClientBuild)
#include "tst_client_build.moc"
