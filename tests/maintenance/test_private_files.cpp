// Every kind of file and folder the program writes customer data or settings into is its user's
// alone (files 0600, folders 0700), under the usual umask 022 as under 077: account sets, backups
// (made by the user and before clearing), restored sets, temporary copies, journals, exported
// workbooks, the settings, the default-account-set file and the registry store with their folders,
// the login marker folder.
#include "app/data/Settings.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/main/frmLog.h"
#include "app/maintenance/ZT_select.h"
#include "support/AccountSetFixture.h"
#include "support/TestSupport.h"
#include "syscom/files/AppPaths.h"
#include "syscom/registry/RegistryStore.h"
#include "syscom/spreadsheet/ToExl.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// The permission bits of `path` (not following a link), or -1 when it does not exist.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The process's umask for the life of the object.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

}  // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlandCustom")); }
    void cleanup()
    {
        ToExl::setExportFolder(QString());
        kvtest::checkTestEnd();
    }

    void newFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("kind");
        const QStringList kinds{"account set",  "backup",       "backup before clearing", "restored set",
                                "temporary copy", "journal",    "workbook in the export folder",
                                "workbook named in the save dialog", "settings",  "default account set setting",
                                "registry store", "login marker"};
        for (const int mask : {022, 077}) {
            for (const QString &kind : kinds)
                QTest::addRow("umask %03o, %s", mask, qPrintable(kind)) << mask << kind;
        }
    }

    // Each kind is made as the program makes it; the files come out 0600 and the folders the
    // program had to make 0700.
    void newFilesAreTheUsersAlone()
    {
        QFETCH(int, mask);
        QFETCH(QString, kind);
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        const Umask umask(mode_t(mask & 0777));
        QString err;
        QStringList files;    // expected 0600
        QStringList folders;  // expected 0700
        if (kind == QLatin1String("account set")) {
            const QString path = data.pathOf(QStringLiteral("新帐套.dll"));
            QVERIFY2(kv::CreateAccountSetFile(path, kv::AccountSetContent::Empty, err), qPrintable(err));
            files << path;
        } else if (kind == QLatin1String("backup")) {
            QVERIFY(QDir().mkpath(data.pathOf(QStringLiteral("备份"))));
            const QString path = data.pathOf(QStringLiteral("备份/帐本.dll"));
            QVERIFY2(kv::AccountSetFiles::backup(data.path, path, err), qPrintable(err));
            files << path;
        } else if (kind == QLatin1String("backup before clearing")) {
            const QString path = kv::AccountSetFiles::automaticBackupPath(QDateTime::currentDateTime());
            QVERIFY2(kv::AccountSetFiles::backup(data.path, path, err), qPrintable(err));
            files << path;
        } else if (kind == QLatin1String("restored set")) {
            const QString path = data.pathOf(QStringLiteral("恢复到.dll"));
            QVERIFY2(kv::AccountSetFiles::restore(data.path, path, err), qPrintable(err));
            files << path;
        } else if (kind == QLatin1String("temporary copy")) {
            vl::CopyTempFile copy;
            QVERIFY2(copy.create(data.pathOf(QStringLiteral("prog")), err), qPrintable(err));
            QCOMPARE(modeOf(copy.path()), 0600);
        } else if (kind == QLatin1String("journal")) {
            vl::DbConnection cn(data.path, kv::DbPassword);
            vl::Transaction tx(cn);
            QVERIFY(cn.exec(QStringLiteral("insert into cssz(mc,sl,lx) values('日志',1,0)")).isActive());
            QCOMPARE(modeOf(data.path + QStringLiteral("-journal")), 0600);
        } else if (kind == QLatin1String("workbook in the export folder")) {
            const QString folder = data.pathOf(QStringLiteral("导出/本月"));
            ToExl::setExportFolder(folder);
            ToExl::setOpensWrittenFiles(false);
            vl::DbConnection cn(data.path, kv::DbPassword);
            ToExl exporter;
            exporter.ExporToExcel(QStringLiteral("select mc, sl from cssz"), cn.database());
            QVERIFY2(exporter.LastError().isEmpty(), qPrintable(exporter.LastError()));
            QCOMPARE(QFileInfo(exporter.LastFile()).absolutePath(), folder);
            files << exporter.LastFile();
            folders << data.pathOf(QStringLiteral("导出")) << folder;
        } else if (kind == QLatin1String("workbook named in the save dialog")) {
            kvtest::FileDialogScript dialogs;
            const QString chosen = data.pathOf(QStringLiteral("我的导出"));
            dialogs.answers.push_back(chosen);
            ToExl::setOpensWrittenFiles(false);
            vl::DbConnection cn(data.path, kv::DbPassword);
            ToExl exporter;
            exporter.ExporToExcel(QStringLiteral("select mc, sl from cssz"), cn.database());
            QVERIFY2(exporter.LastError().isEmpty(), qPrintable(exporter.LastError()));
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests.first().mode, vl::FileDialogRequest::Save);
            // Offered in the home folder, never in the temporary folder all users share.
            QCOMPARE(QFileInfo(dialogs.requests.first().fileName).absolutePath(), QDir::homePath());
            QCOMPARE(exporter.LastFile(), chosen + QStringLiteral(".xlsx"));
            files << exporter.LastFile();
        } else if (kind == QLatin1String("settings")) {
            QVERIFY(QDir(vl::ConfigFolder()).removeRecursively());
            kv::SaveSetting(QStringLiteral("Talvory"), QStringLiteral("FrmCustom"), QStringLiteral("Width"), QStringLiteral("800"));
            files << vl::ConfigPath(QStringLiteral("Talvory.conf"));
            folders << vl::ConfigFolder();
        } else if (kind == QLatin1String("default account set setting")) {
            // The program's data folder is made by the selection when it is missing.
            const QString accountSet = data.pathOf(QStringLiteral("帐套.dll"));
            QVERIFY(QFile::rename(data.path, accountSet));
            QVERIFY(QDir(vl::ProgramPath(QStringLiteral("data"))).removeRecursively());
            kvtest::MessageRecorder messages;
            ZT_select dialog;
            dialog.findChild<QLineEdit *>(QStringLiteral("Txt_path"))->setText(accountSet);
            dialog.findChild<QPushButton *>(QStringLiteral("Cmd_sure"))->click();
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("默认帐套设置完毕！")});
            files << kv::DefaultIniPath();
            folders << vl::ProgramPath(QStringLiteral("data"));
        } else if (kind == QLatin1String("registry store")) {
            QVERIFY(QDir(vl::ConfigFolder()).removeRecursively());
            vl::RegistryStore store(G_HKEY_CURRENT_USER);
            QCOMPARE(store.setValue(QStringLiteral("Software\\Kelvanto"), QStringLiteral("Name"),
                                    vl::RegValue::fromText(QStringLiteral("值"))),
                     vl::RegistryStore::Ok);
            files << vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER);
            folders << QFileInfo(vl::RegistryStore::FileOf(G_HKEY_CURRENT_USER)).absolutePath();
        } else if (kind == QLatin1String("login marker")) {
            // The first successful login leaves its marker folder.
            kvtest::MessageRecorder messages;
            frmLog login;
            login.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(kv::kInitialPassword);
            login.logIn();
            QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
            folders << kv::LoginMarkerFolder();
        } else {
            QFAIL("unknown kind");
        }
        for (const QString &file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(QStringLiteral("%1: %2").arg(file).arg(modeOf(file), 0, 8)));
        for (const QString &folder : folders)
            QVERIFY2(modeOf(folder) == 0700, qPrintable(QStringLiteral("%1: %2").arg(folder).arg(modeOf(folder), 0, 8)));
    }

    // A file the user replaces keeps the permissions its owner gave it (a backup written over an
    // older one shared with a group stays shared); only new files are made private.
    void replacedBackupKeepsItsOwnersChoice()
    {
        kvtest::AccountSetFixture data;
        QVERIFY(data.created);
        const QString path = data.pathOf(QStringLiteral("共享备份.dll"));
        QString err;
        QVERIFY2(kv::AccountSetFiles::backup(data.path, path, err), qPrintable(err));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY2(kv::AccountSetFiles::backup(data.path, path, err), qPrintable(err));
        QCOMPARE(modeOf(path), 0640);
    }
};

QTEST_MAIN(TestPrivateFiles)
#include "test_private_files.moc"
