// Failures a user can meet are said in Chinese with their cause: a damaged account set met while
// it is in use (and then never written again), a full disk, a read-only disk, a registry store
// that cannot be locked on a full disk.
#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/lookup/frmFind.h"
#include "support/AccountSetContents.h"
#include "support/TestSupport.h"
#include "syscom/files/AppPaths.h"
#include "syscom/files/FailureText.h"
#include "syscom/registry/RegistryStore.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QTemporaryDir>

#include <memory>

#include <sys/mount.h>

namespace {

// A small file system of its own (tmpfs), so that writes can meet a full or a read-only disk;
// unmounted on every way out. Needs the right to mount (tests run as root).
class SmallDisk
{
public:
    SmallDisk(const QString &folder, const char *size) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() { return ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Fills the disk: one file grows until no byte more fits.
    bool fill()
    {
        QFile filler(QString::fromLocal8Bit(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Adds `count` customers with short rows, so that the customer table fills most of the file.
bool addCustomers(const QString &path, int count)
{
    vl::DbConnection cn(path, kv::DbPassword);
    vl::Transaction tx(cn);
    for (int i = 1; i <= count; ++i) {
        if (!cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,address) values(?,?,?,?)"),
                     {i, QStringLiteral("K%1").arg(i), QStringLiteral("客户%1").arg(i), QStringLiteral("地址%1").arg(i)})
                 .isActive())
            return false;
    }
    return tx.commit();
}

}  // namespace

class TestFailureWords : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        kvtest::closeAllWindows();
        vl::CloseIdleConnections();
        kv::DataPath.clear();
        m_dir.reset();
        kvtest::checkTestEnd();
    }

    // A page damaged deep in the account set (a flipped byte) is met by a search: the user reads
    // that the account set is damaged, which page, and what to do; the same words come again the
    // next time, and nothing more is written to the file, while what still reads is shown.
    void damageMetInUseIsCalledDamage()
    {
        const QString set = path(QStringLiteral("damaged.dll"));
        QVERIFY(kvtest::makeAccountSet(set));
        QVERIFY(addCustomers(set, 3000));
        const qint64 pages = QFileInfo(set).size() / 1024;
        const qint64 first = pages / 2;
        {
            // A byte flipped in each of ten pages in the middle: the customer table holds most of them.
            QFile f(set);
            QVERIFY(f.open(QIODevice::ReadWrite));
            for (qint64 page = first; page < first + 10; ++page) {
                char byte = 0;
                QVERIFY(f.seek((page - 1) * 1024 + 500) && f.getChar(&byte));
                QVERIFY(f.seek((page - 1) * 1024 + 500) && f.putChar(char(byte ^ 0x04)));
            }
        }
        kv::DataPath = set;
        // SQLCipher refuses the page as a general error or as a malformed page, as the read goes on.
        const QString damagePrefix = vl::FailureText(vl::Failure::Damaged, QStringLiteral("第 %1 页未通过校验。Unable to fetch row (").arg(first));
        const QString prefix = QStringLiteral("查询失败！错误信息:\r\n") + damagePrefix;
        QString damage;
        for (int round = 0; round < 2; ++round) {
            kvtest::MessageRecorder messages;
            frmFind dialog;
            dialog.Keyword = QStringLiteral("客户");
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(messages.texts().size(), 1);
            const QString text = messages.texts().first();
            QVERIFY2(text.startsWith(prefix) && text.endsWith(QLatin1Char(')')), qPrintable(text));
            if (round == 0)
                damage = text.mid(prefix.size() - damagePrefix.size());
            else
                QCOMPARE(text.mid(prefix.size() - damagePrefix.size()), damage);  // the same words again
            dialog.close();
        }
        QVERIFY(damage.startsWith(QStringLiteral("帐套文件已损坏。")));

        const QByteArray bytes = kvtest::fileBytes(set);
        {
            auto cn = kv::OpenClientConnection();
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from cssz where lx=0")).isValid(), true);  // still read
            QVERIFY(!cn.exec(QStringLiteral("insert into cssz(mc,sl,lx) values(?,?,?)"), {QStringLiteral("新"), 99, 0}).isActive());
            QCOMPARE(cn.errorText(), damage);
            QVERIFY(!cn.exec(QStringLiteral("update Acustom set name1=? where ID=1"), {QStringLiteral("改")}).isActive());
            QCOMPARE(cn.errorText(), damage);
        }
        vl::DbConnection fresh(set, kv::DbPassword);
        QVERIFY(!fresh.exec(QStringLiteral("delete from cssz")).isActive());
        QCOMPARE(fresh.errorText(), damage);
        QCOMPARE(kvtest::fileBytes(set), bytes);
    }

    void diskFailuresAreWorded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        QTest::newRow("full disk") << "full" << vl::FailureSentence(vl::Failure::DiskFull) << "database or disk is full";
        QTest::newRow("read-only disk") << "readonly" << vl::FailureSentence(vl::Failure::ReadOnly)
                                        << "attempt to write a readonly database";
    }

    // A save that meets a full disk or a read-only disk says so in Chinese, with the engine's
    // words after it; the account set keeps what it held.
    void diskFailuresAreWorded()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        SmallDisk disk(path(QStringLiteral("small")), "size=1m");
        if (!disk.mounted())
            QSKIP("no right to mount a small file system here");
        const QString set = path(QStringLiteral("small/set.dll"));
        QVERIFY(kvtest::makeAccountSet(set));
        QVERIFY(kind == QLatin1String("full") ? disk.fill() : disk.makeReadOnly());
        const QByteArray bytes = kvtest::fileBytes(set);
        {
            vl::DbConnection cn(set, kv::DbPassword);
            QVERIFY(cn.isOpen());
            QVERIFY(!cn.exec(QStringLiteral("insert into cssz(mc,sl,lx) values(?,?,?)"), {QString(60000, QChar(u'满')), 1, 0})
                         .isActive());
            const QString text = cn.errorText();
            QVERIFY2(text.startsWith(sentence + QLatin1Char('\n')) && text.contains(detail), qPrintable(text));
        }
        QCOMPARE(kvtest::fileBytes(set), bytes);
    }

    // The registry store cannot make its lock file on a full disk: the user reads that the disk
    // is full, not only that no lock could be taken.
    void registryLockOnAFullDisk()
    {
        SmallDisk disk(path(QStringLiteral("config")), "size=64k");
        if (!disk.mounted())
            QSKIP("no right to mount a small file system here");
        vl::setConfigFolder(path(QStringLiteral("config")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/registry"))));
        QVERIFY(disk.fill());
        vl::RegistryStore store(G_HKEY_CURRENT_USER);
        const vl::RegistryStore::Status status = store.setValue(QStringLiteral("Software\\Kelvanto"), QStringLiteral("a"),
                                                                vl::RegValue::fromText(QStringLiteral("b")));
        vl::setConfigFolder(QString());
        QCOMPARE(status, vl::RegistryStore::Failed);
        QVERIFY2(store.errorText().startsWith(vl::FailureSentence(vl::Failure::DiskFull) + QLatin1Char('\n'))
                     && store.errorText().contains(QStringLiteral("无法加锁")),
                 qPrintable(store.errorText()));
    }
};

QTEST_MAIN(TestFailureWords)
#include "test_failure_words.moc"
