// Copying an encrypted account set as a whole: consistency under other connections, encryption
// of the copy, atomic replacement of the target and what a failed copy leaves behind.
#include "support/AccountSetContents.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKey = kv::DbPassword;

// A second program instance on the same file: a connection of its own that this process's
// connections do not include (a copy refuses to start while one of those is open).
class OtherInstance
{
public:
    explicit OtherInstance(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        vl::KeyAccountSetHandle(m_db, kKey);
        vl::RegisterAccountSetFunctions(m_db);
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~OtherInstance() { sqlite3_close_v2(m_db); }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};

// A small file system of its own, so that a copy can meet a full disk; unmounted on every way
// out. Needs the right to mount (tests run as root).
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=128k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

}  // namespace

class TestAccountSetCopy : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_source = path(QStringLiteral("source.dll"));
        QVERIFY(kvtest::makeAccountSet(m_source));
        QVERIFY(kvtest::addBusinessRows(m_source, 300, QStringLiteral("A")));
    }
    void cleanup() { m_dir.reset(); kvtest::checkTestEnd(); }

    void copyIsEncryptedCompleteAndReportsProgress()
    {
        const QString target = path(QStringLiteral("copy.dll"));
        QList<QPair<qint64, qint64>> reports;
        vl::AccountSetCopyOptions options;
        options.bytesPerStep = 16 * 1024;
        options.progress = [&](qint64 done, qint64 total) { reports.append({done, total}); };
        QString err;
        QVERIFY2(vl::CopyAccountSet(m_source, target, kKey, err, options), qPrintable(err));

        QCOMPARE(kvtest::fileBytes(target), kvtest::fileBytes(m_source));  // nothing decrypted and written anew

        QVERIFY(!kvtest::fileBytes(target).startsWith("SQLite format 3"));
        QVERIFY(!vl::IsPlainSqliteFile(target));
        QCOMPARE(kvtest::snapshot(target), kvtest::snapshot(m_source));
        QVERIFY(kvtest::snapshot(target).size() > 1500);
        vl::DbConnection otherKey(target, QStringLiteral("another key"));
        QVERIFY(!otherKey.isOpen());

        QVERIFY(reports.size() > 4);  // a file of this size takes several steps to copy and to check
        for (int i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first >= reports[i - 1].first);
        QCOMPARE(reports.last().first, reports.last().second);
        const auto checking = [](const QPair<qint64, qint64> &r) { return r.first > r.second / 2 && r.first < r.second; };
        QVERIFY(std::any_of(reports.cbegin(), reports.cend(), checking));  // the check reports too
        QVERIFY(kvtest::leftovers(m_dir->path()).isEmpty());
    }

    void copyHoldsCommittedRowsOnly()
    {
        // Another instance half-way through a transaction: its rows are not in the copy.
        OtherInstance writer(m_source);
        QVERIFY(writer.exec("begin immediate"));
        QVERIFY(writer.exec("insert into cssz(mc,sl,lx) values('未提交',1,0)"));
        const QString target = path(QStringLiteral("copy.dll"));
        QString err;
        QVERIFY2(vl::CopyAccountSet(m_source, target, kKey, err), qPrintable(err));
        QVERIFY(writer.exec("commit"));
        vl::DbConnection copy(target, kKey);
        QCOMPARE(copy.scalar(QStringLiteral("select count(*) from cssz where mc='未提交'")).toInt(), 0);
        QCOMPARE(kvtest::rowCount(m_source, QStringLiteral("cssz")), kvtest::rowCount(target, QStringLiteral("cssz")) + 1);
    }

    void writerWaitsUntilTheBytesAreCopied()
    {
        // Another instance changes rows all over the file while the copy runs: its commit waits
        // until the bytes are copied, so the copy is the source as it was before, and the change
        // is not lost.
        const QStringList before = kvtest::snapshot(m_source);
        const QString target = path(QStringLiteral("copy.dll"));
        std::atomic<bool> writing{false};
        std::atomic<bool> committed{false};
        bool committedDuringCopy = false;
        std::thread writer;
        vl::AccountSetCopyOptions options;
        options.bytesPerStep = 16 * 1024;
        options.progress = [&](qint64 done, qint64 total) {
            if (writer.joinable() || done >= total / 2)
                return;
            writer = std::thread([&] {
                OtherInstance other(m_source);
                writing = other.exec("begin immediate");
                committed = writing && other.exec("update ACustomOperation set nr = nr || '改'")
                            && other.exec("insert into Acustom(ID,number1,name1) values(9999,'K9999','复制中写入')")
                            && other.exec("commit");
            });
            while (!writing && !committed)
                QThread::msleep(5);
            QThread::msleep(300);  // time enough to commit, were it allowed
            committedDuringCopy = committed;
        };
        QString err;
        const bool copied = vl::CopyAccountSet(m_source, target, kKey, err, options);
        if (writer.joinable())
            writer.join();
        QVERIFY2(copied, qPrintable(err));
        QVERIFY(writing);
        QVERIFY(!committedDuringCopy);
        QVERIFY(committed);
        QCOMPARE(kvtest::snapshot(target), before);
        QCOMPARE(kvtest::rowCount(m_source, QStringLiteral("Acustom")), kvtest::rowCount(target, QStringLiteral("Acustom")) + 1);
    }

    void rowsCommittedIntoAWalAreCopied()
    {
        // A file left in WAL mode by a program that stopped: the rows in its WAL are committed
        // and belong in the copy.
        const QString stopped = path(QStringLiteral("stopped.dll"));
        {
            OtherInstance writer(m_source);
            QVERIFY(writer.exec("PRAGMA journal_mode=WAL"));
            QVERIFY(writer.exec("insert into cssz(mc,sl,lx) values('日志中',1,0)"));
            QVERIFY(QFile::copy(m_source, stopped));
            QVERIFY(QFile::copy(m_source + QStringLiteral("-wal"), stopped + QStringLiteral("-wal")));
        }
        const QString target = path(QStringLiteral("copy.dll"));
        QString err;
        QVERIFY2(vl::CopyAccountSet(stopped, target, kKey, err), qPrintable(err));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("-wal")));
        vl::DbConnection copy(target, kKey);
        QCOMPARE(copy.scalar(QStringLiteral("select count(*) from cssz where mc='日志中'")).toInt(), 1);
        QCOMPARE(kvtest::snapshot(target), kvtest::snapshot(m_source));
    }

    void replacesExistingTargetKeepingItsPermissionsAndLinks()
    {
        const QString real = path(QStringLiteral("real.dll"));
        QVERIFY(kvtest::makeAccountSet(real));
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        const QString link = path(QStringLiteral("link.dll"));
        QVERIFY(QFile::link(real, link));
        QString err;
        QVERIFY2(vl::CopyAccountSet(m_source, link, kKey, err), qPrintable(err));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(kvtest::snapshot(real), kvtest::snapshot(m_source));
        QCOMPARE(QFileInfo(real).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QVERIFY(kvtest::leftovers(m_dir->path()).isEmpty());
    }

    void staleJournalOfAMissingTargetIsDropped()
    {
        // A journal left beside a file that is gone since (its writer crashed, the file was
        // deleted): it must not be played back into the copy that takes the file's place.
        const QString target = path(QStringLiteral("target.dll"));
        const QString other = path(QStringLiteral("other.dll"));
        QVERIFY(kvtest::makeAccountSet(other));
        QVERIFY(kvtest::addBusinessRows(other, 100, QStringLiteral("O")));
        {
            // A small page cache spills to the file half-way: the journal is then a hot one.
            vl::DbConnection writer(other, kKey);
            QVERIFY(writer.exec(QStringLiteral("PRAGMA cache_size=2")).isActive());
            vl::Transaction tx(writer);
            QVERIFY(writer.exec(QStringLiteral("delete from Acustom")).isActive());
            QVERIFY(QFile::copy(other + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
        }
        QString err;
        QVERIFY2(vl::CopyAccountSet(m_source, target, kKey, err), qPrintable(err));
        QCOMPARE(kvtest::snapshot(target), kvtest::snapshot(m_source));
        QVERIFY(!QFile::exists(target + QStringLiteral("-journal")));
    }

    void longTargetNames_data()
    {
        QTest::addColumn<int>("chineseCharacters");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("fits");
        QTest::newRow("250 bytes") << 82 << ".dll" << true;  // 82 x 3 + 4
        QTest::newRow("255 bytes") << 83 << "ab.dll" << true;
        QTest::newRow("256 bytes") << 84 << ".dll" << false;
    }

    // The temporary copy's name must fit wherever the target's name fits; a name the file
    // system cannot take is reported as too long, not as a missing file.
    void longTargetNames()
    {
        QFETCH(int, chineseCharacters);
        QFETCH(QString, tail);
        QFETCH(bool, fits);
        const QString target = path(QString(chineseCharacters, QChar(0x5E10)) + tail);
        QString err;
        QCOMPARE(vl::CopyAccountSet(m_source, target, kKey, err), fits);
        if (fits) {
            QCOMPARE(kvtest::snapshot(target), kvtest::snapshot(m_source));
        } else {
            QVERIFY2(err.startsWith(QStringLiteral("文件名太长")), qPrintable(err));
            QVERIFY(!QFileInfo::exists(target));
        }
        QCOMPARE(kvtest::leftovers(m_dir->path()), QStringList());
    }

    // Temporary copies left by a killed copy go when the next copy into their folder starts;
    // a copy still running (its file locked), a fresh one and every file of another name stay.
    void staleCopiesAreRemovedOthersKept()
    {
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        auto make = [&](const QString &name, bool aged) {
            const QString p = path(name);
            QFile f(p);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(4096, 'c')) != 4096 || !f.flush())
                return false;
            return !aged || f.setFileTime(old, QFileDevice::FileModificationTime);
        };
        const QStringList stale = {QStringLiteral(".kvcopy-a1B2c3.tmp"), QStringLiteral(".kvcopy-a1B2c3.tmp-journal"),
                                   QStringLiteral(".kvcopy-zz9999.tmp-journal")};
        const QStringList kept = {QStringLiteral(".kvcopy-fresh1.tmp"),  // written just now
                                  QStringLiteral(".kvcopy-held01.tmp"),  // locked by a running copy
                                  QStringLiteral("target.dll.Ab12Cd.tmp"),
                                  QStringLiteral("kvcopy-a1B2c3.tmp"),
                                  QStringLiteral(".kvcopy-a1B2c3.tmp.bak"),
                                  QStringLiteral(".kvcopy-a1B2c34.tmp"),
                                  QStringLiteral("notes.tmp")};
        for (const QString &name : stale)
            QVERIFY(make(name, true));
        for (const QString &name : kept)
            QVERIFY(make(name, name != QLatin1String(".kvcopy-fresh1.tmp")));
        QVERIFY(kvtest::writeFile(path(QStringLiteral("precious.dll")), "the user's own file"));
        QVERIFY(QFile::link(path(QStringLiteral("precious.dll")), path(QStringLiteral(".kvcopy-link01.tmp"))));

        const int held = ::open(QFile::encodeName(path(QStringLiteral(".kvcopy-held01.tmp"))).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        QString err;
        const bool copied = vl::CopyAccountSet(m_source, path(QStringLiteral("target.dll")), kKey, err);
        ::close(held);
        QVERIFY2(copied, qPrintable(err));

        for (const QString &name : stale)
            QVERIFY2(!QFileInfo::exists(path(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(path(name)), qPrintable(name));
        QVERIFY(QFileInfo(path(QStringLiteral(".kvcopy-link01.tmp"))).isSymLink());
        QCOMPARE(kvtest::fileBytes(path(QStringLiteral("precious.dll"))), QByteArray("the user's own file"));
    }

    void failureLeavesTargetAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("source is text") << "text" << "不是数据库文件";
        QTest::newRow("source keyed with another key") << "otherkey" << "密码不对";
        QTest::newRow("source missing") << "missing" << "找不到文件";
        QTest::newRow("source damaged at its end") << "damaged" << "已损坏";
        QTest::newRow("source damaged in its middle") << "damagedmiddle" << "已损坏";
        QTest::newRow("required table missing") << "required" << "NoSuchTable";
        QTest::newRow("target disk full") << "full" << "磁盘空间不足";
        QTest::newRow("target is read-only") << "readonly" << "只读";
        QTest::newRow("target is a folder") << "folder" << "文件夹";
        QTest::newRow("target folder is a file") << "folderfile" << "无法在";
        QTest::newRow("source locked by another connection") << "sourcelocked" << "源数据库正被其它连接使用";
        QTest::newRow("target locked by another connection") << "locked" << "目标数据库正被其它连接使用";
        QTest::newRow("target is the source under another name") << "same" << "同一个文件";
    }

    void failureLeavesTargetAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, errorPart);
        QString source = m_source;
        std::unique_ptr<SmallDisk> disk;
        if (kind == QLatin1String("full")) {
            disk = std::make_unique<SmallDisk>(path(QStringLiteral("small")));
            if (!disk->mounted())
                QSKIP("no right to mount a small file system here");
        }
        QString target = path(kind == QLatin1String("full") ? QStringLiteral("small/target.dll") : QStringLiteral("target.dll"));
        QVERIFY(kvtest::makeAccountSet(target));
        QVERIFY(kvtest::addBusinessRows(target, 3, QStringLiteral("T")));
        vl::AccountSetCopyOptions options;
        options.lockTimeoutMs = 200;
        std::unique_ptr<OtherInstance> holder;

        if (kind == QLatin1String("text")) {
            source = path(QStringLiteral("notes.dll"));
            QVERIFY(kvtest::writeFile(source, QByteArray(4096, 'x')));
        } else if (kind == QLatin1String("otherkey")) {
            source = path(QStringLiteral("other.dll"));
            vl::DbConnection cn(source, QStringLiteral("another key"), QStringLiteral("KV_CREATE"));
            QVERIFY(cn.exec(QStringLiteral("create table ACustom(id integer)")).isActive());
        } else if (kind == QLatin1String("missing")) {
            source = path(QStringLiteral("gone.dll"));
        } else if (kind == QLatin1String("damaged")) {
            QVERIFY(kvtest::damageTail(source));
        } else if (kind == QLatin1String("damagedmiddle")) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2 + 300));
            QCOMPARE(f.write(QByteArray(8, '\x5a')), 8);
        } else if (kind == QLatin1String("required")) {
            options.requiredTables = {QStringLiteral("acustom"), QStringLiteral("NoSuchTable")};
        } else if (kind == QLatin1String("readonly")) {
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (kind == QLatin1String("folder")) {
            target = path(QStringLiteral("folder.dll"));
            QVERIFY(QDir().mkpath(target));
        } else if (kind == QLatin1String("folderfile")) {
            QVERIFY(kvtest::writeFile(path(QStringLiteral("sub")), "a file where a folder should be"));
            target = path(QStringLiteral("sub/target.dll"));
        } else if (kind == QLatin1String("locked")) {
            holder = std::make_unique<OtherInstance>(target);
            QVERIFY(holder->exec("begin immediate"));
            QVERIFY(holder->exec("insert into cssz(mc,sl,lx) values('写入中',1,0)"));
        } else if (kind == QLatin1String("sourcelocked")) {
            holder = std::make_unique<OtherInstance>(source);  // a commit half-way through writing the file
            QVERIFY(holder->exec("begin exclusive"));
            QVERIFY(holder->exec("insert into cssz(mc,sl,lx) values('写入中',1,0)"));
        } else if (kind == QLatin1String("same")) {
            target = m_dir->path() + QStringLiteral("/./sub/../source.dll");
            QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
        }

        const QByteArray sourceBefore = kvtest::fileBytes(source);
        const QByteArray targetBefore = kvtest::fileBytes(target);
        QString err;
        QVERIFY(!vl::CopyAccountSet(source, target, kKey, err, options));
        QVERIFY(!err.isEmpty());
        QVERIFY2(err.contains(errorPart), qPrintable(err));
        holder.reset();
        QCOMPARE(kvtest::fileBytes(target), targetBefore);
        QCOMPARE(kvtest::fileBytes(source), sourceBefore);
        QCOMPARE(kvtest::leftovers(m_dir->path()), QStringList());
        QCOMPARE(kvtest::leftovers(QFileInfo(target).absolutePath()), QStringList());
        if (kind == QLatin1String("folder"))
            QVERIFY(QFileInfo(target).isDir());
    }

    // Both checks of a copy: decrypted in memory (the usual one), and through the cipher (a copy
    // too large for memory).
    static void addCheckRows(const QString &row, const std::function<void(QTestData &)> &values)
    {
        for (const bool inMemory : {true, false}) {
            QTestData &data = QTest::newRow(qPrintable(row + (inMemory ? QStringLiteral(", in memory")
                                                                      : QStringLiteral(", through the cipher"))));
            values(data);
            data << inMemory;
        }
    }

    void damagedFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("damage");  // false: a whole file that is simply not an account set
        QTest::addColumn<bool>("inMemory");
        for (const QString &kind : kvtest::kDamageKinds)
            addCheckRows(kind, [&](QTestData &row) { row << kind << true; });
        addCheckRows(QStringLiteral("another key"), [](QTestData &row) { row << QStringLiteral("another key") << false; });
        addCheckRows(QStringLiteral("plain SQLite"), [](QTestData &row) { row << QStringLiteral("plain SQLite") << false; });
    }

    // A file that is not whole is refused both ways it is copied: as the account set a backup is
    // made of (the backup is checked before it is kept) and as the backup a restore installs. The
    // message names the damaged page where there is one; no file changes and nothing is left.
    void damagedFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, damage);
        QFETCH(bool, inMemory);
        qint64 page = 0;
        QVERIFY(kvtest::damageFile(m_source, kind, page));
        const QString inUse = path(QStringLiteral("in-use.dll"));
        QVERIFY(kvtest::makeAccountSet(inUse));
        QVERIFY(kvtest::addBusinessRows(inUse, 3, QStringLiteral("T")));
        const QByteArray sourceBefore = kvtest::fileBytes(m_source);
        const QByteArray inUseBefore = kvtest::fileBytes(inUse);

        vl::AccountSetCopyOptions backup;
        backup.checkInMemory = inMemory;
        vl::AccountSetCopyOptions restore = backup;
        restore.requiredTables = {QStringLiteral("ACustom"), QStringLiteral("cssz")};
        const QString newBackup = path(QStringLiteral("backup.dll"));
        for (const auto &[target, options] : {std::pair{newBackup, backup}, std::pair{inUse, restore}}) {
            QString err;
            vl::CopyFailure failure = vl::CopyFailure::None;
            QVERIFY(!vl::CopyAccountSet(m_source, target, kKey, err, options, &failure));
            QCOMPARE(failure, damage ? vl::CopyFailure::SourceDamaged : vl::CopyFailure::None);
            if (damage) {
                QVERIFY2(err.startsWith(page > 0 ? QStringLiteral("数据库文件已损坏（第 %1 页）：").arg(page)
                                                 : QStringLiteral("数据库文件已损坏：")),
                         qPrintable(err));
            } else {
                QVERIFY2(err.contains(QStringLiteral("不是数据库文件，或数据库密码不对")), qPrintable(err));
            }
        }
        QVERIFY(!QFileInfo::exists(newBackup));
        QCOMPARE(kvtest::fileBytes(inUse), inUseBefore);
        QCOMPARE(kvtest::fileBytes(m_source), sourceBefore);
        QCOMPARE(kvtest::leftovers(m_dir->path()), QStringList());
    }

    // A free page holds nothing: the check accepts it even when it is all zeros (SQLite never
    // reads it), but not when its bytes were altered.
    void freePagesAreAuthenticated_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("inMemory");
        addCheckRows(QStringLiteral("free page intact"), [](QTestData &row) { row << QByteArray() << true; });
        addCheckRows(QStringLiteral("free page all zeros"), [](QTestData &row) { row << QByteArray(1024, '\0') << true; });
        addCheckRows(QStringLiteral("free page with a flipped byte"), [](QTestData &row) { row << QByteArray("flip") << false; });
    }

    void freePagesAreAuthenticated()
    {
        QFETCH(QByteArray, damage);
        QFETCH(bool, accepted);
        QFETCH(bool, inMemory);
        // A table dropped from the end of the file leaves its pages free there; the file's last
        // page, freed after the first of them (which became the free list's trunk, a page the
        // check does read), is a leaf of the free list.
        {
            vl::DbConnection cn(m_source, kKey);
            QVERIFY(cn.exec(QStringLiteral("create table filler(b blob)")).isActive());
            QVERIFY(cn.exec(QStringLiteral("insert into filler values(randomblob(20000))")).isActive());
            QVERIFY(cn.exec(QStringLiteral("drop table filler")).isActive());
            QVERIFY(cn.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong() >= 15);
        }
        const qint64 freePage = QFileInfo(m_source).size() / 1024;
        QFile f(m_source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (damage == "flip") {
            char byte = 0;
            QVERIFY(f.seek((freePage - 1) * 1024 + 300) && f.getChar(&byte));
            QVERIFY(f.seek((freePage - 1) * 1024 + 300) && f.putChar(char(byte ^ 0x10)));
        } else if (!damage.isEmpty()) {
            QVERIFY(f.seek((freePage - 1) * 1024) && f.write(damage) == damage.size());
        }
        f.close();
        const QString target = path(QStringLiteral("copy.dll"));
        QString err;
        vl::AccountSetCopyOptions options;
        options.checkInMemory = inMemory;
        QCOMPARE(vl::CopyAccountSet(m_source, target, kKey, err, options), accepted);
        if (!accepted)
            QCOMPARE(err, vl::DamagedText(freePage, QStringLiteral("这一页未通过校验。")));
        QCOMPARE(QFileInfo::exists(target), accepted);
    }

    void pagesOfAnotherMomentAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inMemory");
        addCheckRows(QStringLiteral("customer numbers changed"), [](QTestData &row) {
            row << QStringLiteral("update Acustom set number1 = 'B' || substr(number1, 2) where number1 in ('A10', 'A200')");
        });
        addCheckRows(QStringLiteral("a business record's date changed"), [](QTestData &row) {
            row << QStringLiteral("update ACustomOperation set rq = '2024-03-09 15:30:12' where id = (select max(id) from ACustomOperation) - 7");
        });
    }

    // Each page of a file is authenticated on its own, so a page of the same file written at
    // another moment passes that test: a copy that mixes two moments (a backup overwritten
    // half-way by another backup of the same account set) is found by the structural check.
    // Every page that changed between the moments is tried.
    void pagesOfAnotherMomentAreRefused()
    {
        QFETCH(QString, change);
        QFETCH(bool, inMemory);
        const QByteArray before = kvtest::fileBytes(m_source);
        {
            vl::DbConnection cn(m_source, kKey);
            QVERIFY(cn.exec(change).isActive());
        }
        const QByteArray after = kvtest::fileBytes(m_source);
        QCOMPARE(after.size(), before.size());
        QList<qint64> changed;
        for (qint64 page = 2; page <= after.size() / 1024; ++page) {
            if (after.mid((page - 1) * 1024, 1024) != before.mid((page - 1) * 1024, 1024))
                changed << page;
        }
        QVERIFY2(changed.size() >= 2, "a table page and an index page");
        vl::AccountSetCopyOptions options;
        options.checkInMemory = inMemory;
        const QString mixed = path(QStringLiteral("mixed.dll"));
        const QString target = path(QStringLiteral("copy.dll"));
        for (const qint64 page : changed) {
            QByteArray bytes = after;
            bytes.replace((page - 1) * 1024, 1024, before.mid((page - 1) * 1024, 1024));
            QFile f(mixed);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
            f.close();
            QString err;
            vl::CopyFailure failure = vl::CopyFailure::None;
            QVERIFY2(!vl::CopyAccountSet(mixed, target, kKey, err, options, &failure), qPrintable(QString::number(page)));
            QCOMPARE(failure, vl::CopyFailure::SourceDamaged);
            QVERIFY2(err.startsWith(QStringLiteral("数据库文件已损坏")), qPrintable(err));
            QVERIFY(!QFileInfo::exists(target));
        }
        QString err;
        QVERIFY2(vl::CopyAccountSet(m_source, target, kKey, err, options), qPrintable(err));
    }

    void sameFile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical text") << "source.dll" << true;
        QTest::newRow("dot and dot-dot") << "./sub/../source.dll" << true;
        QTest::newRow("relative to the current folder") << "@relative" << true;
        QTest::newRow("symbolic link") << "@link" << true;
        QTest::newRow("hard link") << "@hardlink" << true;
        QTest::newRow("a copy is another file") << "@copy" << false;
        QTest::newRow("missing file") << "gone.dll" << false;
    }

    void sameFile()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
        const QString oldCurrent = QDir::currentPath();
        QString name;
        if (other == QLatin1String("@relative")) {
            QVERIFY(QDir::setCurrent(path(QStringLiteral("sub"))));
            name = QStringLiteral("../source.dll");
        } else if (other == QLatin1String("@link")) {
            name = path(QStringLiteral("link.dll"));
            QVERIFY(QFile::link(m_source, name));
        } else if (other == QLatin1String("@hardlink")) {
            name = path(QStringLiteral("hard.dll"));
            QVERIFY(::link(QFile::encodeName(m_source).constData(), QFile::encodeName(name).constData()) == 0);
        } else if (other == QLatin1String("@copy")) {
            name = path(QStringLiteral("copy.dll"));
            QVERIFY(QFile::copy(m_source, name));
        } else {
            name = m_dir->path() + QLatin1Char('/') + other;
        }
        const bool answer = vl::IsSameFile(m_source, name);
        QDir::setCurrent(oldCurrent);
        QCOMPARE(answer, same);
    }
};

QTEST_MAIN(TestAccountSetCopy)
#include "test_account_set_copy.moc"
