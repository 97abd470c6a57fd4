#pragma once
// Paths as a user types them into a path box or a setting, and the program started from a
// folder other than its own: the process's current folder and the home folder point into the
// temporary root, and a decoy file can stand wherever a path taken from the current folder
// would lead.
//
// Usage:
//   void test_data() { kvtest::addTypedPathRows(QStringLiteral("帐本.dll")); }
//   void test() {
//       QFETCH(QString, typed); QFETCH(QString, expected);       // expected: under the root
//       kvtest::StartedElsewhere elsewhere(folders);
//       QVERIFY(elsewhere.plantDecoy(typed, someAccountSet));   // relative rows only
//       box->setText(elsewhere.expand(typed));
//       ... the program must use folders.path(expected) ...
//   }
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

// Columns "typed" (as the user writes it; "@" stands for the temporary root) and "expected"
// (the file the program must use, relative to the temporary root; the program folder is "prog").
inline void addTypedPathRows(const QString &name)
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << QStringLiteral("data/") + name << QStringLiteral("prog/data/") + name;
    QTest::newRow("dot slash") << QStringLiteral("./data/") + name << QStringLiteral("prog/data/") + name;
    QTest::newRow("dot-dot, out of the program folder") << QStringLiteral("../共享/") + name << QStringLiteral("共享/") + name;
    QTest::newRow("Chinese folder with a blank") << QStringLiteral("数据 备份/") + name << QStringLiteral("prog/数据 备份/") + name;
    QTest::newRow("untidy spelling") << QStringLiteral("data//./../data/") + name << QStringLiteral("prog/data/") + name;
    QTest::newRow("absolute") << QStringLiteral("@/别处/") + name << QStringLiteral("别处/") + name;
    QTest::newRow("home folder") << QStringLiteral("~/") + name << QStringLiteral("home/") + name;
}

// While alive, the current folder is <root>/decoy/work and $HOME is <root>/home.
class StartedElsewhere
{
public:
    explicit StartedElsewhere(const TempFolders &folders) : m_root(folders.root())
    {
        QDir().mkpath(current());
        QDir().mkpath(home());
        m_hadHome = qEnvironmentVariableIsSet("HOME");
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home()));
        QDir::setCurrent(current());
    }
    ~StartedElsewhere()
    {
        QDir::setCurrent(m_oldCurrent);
        if (m_hadHome)
            qputenv("HOME", m_oldHome);
        else
            qunsetenv("HOME");
    }
    StartedElsewhere(const StartedElsewhere &) = delete;
    StartedElsewhere &operator=(const StartedElsewhere &) = delete;

    QString current() const { return m_root + QStringLiteral("/decoy/work"); }
    QString home() const { return m_root + QStringLiteral("/home"); }

    // `typed` with "@" replaced by the temporary root.
    QString expand(const QString &typed) const
    {
        return typed.startsWith(QLatin1Char('@')) ? m_root + typed.mid(1) : typed;
    }

    // For a relative `typed` path: a copy of `decoy` where the current folder would lead.
    // Nothing for a path that the current folder cannot change.
    bool plantDecoy(const QString &typed, const QString &decoy) const
    {
        if (typed.startsWith(QLatin1Char('@')) || typed.startsWith(QLatin1Char('~')) || QDir::isAbsolutePath(typed))
            return true;
        const QString at = decoyPath(typed);
        return QDir().mkpath(QFileInfo(at).absolutePath()) && QFile::copy(decoy, at);
    }
    QString decoyPath(const QString &typed) const { return QDir::cleanPath(current() + QLatin1Char('/') + typed); }

private:
    QString m_root;
    QString m_oldCurrent = QDir::currentPath();
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

}  // namespace kvtest
