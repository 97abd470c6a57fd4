// An account set is a standard SQLCipher file: Debian's `sqlcipher` shell, keyed as the README
// says, checks an account set the program made and writes every one of its tables; the program
// then reads what the shell wrote, and today's window finds a birthday the shell entered.
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a user types into the shell first (README, "The account-set file with other tools").
QString keyLine() { return QStringLiteral("PRAGMA key = \"%1\";").arg(QString::fromLatin1(vl::SqlCipherKey(kv::DbPassword))); }

// exitCode stays at -1 when the shell cannot be found or does not finish, and err then holds that
// reason instead of the shell's standard error.
struct ShellRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `script` through the shell on `path`; ".bail on" stops it at the first error.
ShellRun runShell(const QString &path, const QStringList &script)
{
    ShellRun run;
    // The shell is looked up on PATH; an empty result ends the run at once, with exitCode still
    // -1.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        run.err = QStringLiteral("the sqlcipher shell is not installed (scripts/setup.sh installs it)");
        return run;
    }
    QProcess p;
    // -bail makes the shell stop at the first failing statement, so a bad statement gives a
    // non-zero exit.
    p.start(shell, {QStringLiteral("-bail"), path});
    // The key line goes first, and then each statement on its own line; the whole script is
    // written as UTF-8 with a final newline so the last statement is read.
    p.write((QStringList{keyLine()} + script).join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing the shell's input lets it exit after the last statement.
    p.closeWriteChannel();
    // Waits up to 60 seconds; on timeout the process is killed and only the timeout text is
    // returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        run.err = QStringLiteral("the shell did not finish");
        return run;
    }
    run.exitCode = p.exitCode();
    // Output is trimmed, so a script with one result compares equal to plain text such as "ok".
    run.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return run;
}

}  // namespace

// All tests share one delivered account set created once in initTestCase, and Qt runs the test
// functions in declaration order, so shellBirthdayIsFound relies on Acustom row 902 that
// shellWritesEveryTable leaves behind.
class TestSqlCipherShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The shared file's path inside m_dir; QTemporaryDir removes the folder when the test object
    // is destroyed.
    QString m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The file keeps the .dll name the program uses for account sets.
        m_path = m_dir.filePath(QStringLiteral("shell.dll"));
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(m_path, kv::AccountSetContent::Delivered, err), qPrintable(err));
    }

    void shellChecksTheFile()
    {
        const ShellRun run = runShell(m_path, {QStringLiteral("PRAGMA integrity_check;"), QStringLiteral("PRAGMA user_version;")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The user_version must equal kv::LatestSchemaVersion(), so a newly created file already
        // carries every schema step.
        QCOMPARE(run.out, QStringLiteral("ok\n%1").arg(kv::LatestSchemaVersion()));
    }

    // Each table: a row inserted, changed and deleted, and a second row left for the program.
    void shellWritesEveryTable_data()
    {
        // Each row holds one table's SQL for the shell and the query with the text the program
        // should then read back.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");  // two rows, keys 901 and 902 (or names)
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("kept");  // what the program reads back afterwards
        QTest::addColumn<QString>("expected");
        // Both Acustom rows fill birthMonthDay as well as birthDate; the "12-31" of row 902 is
        // what shellBirthdayIsFound matches later.
        QTest::newRow("Acustom")
            << "Acustom"
            << "insert into Acustom(ID,number1,name1,birthDate,birthday_prompt,birthMonthDay) values"
               "(901,'SH901','外部工具甲','1990-07-01','Y','07-01'),(902,'SH902','外部工具乙','1985-12-31','Y','12-31');"
            << "update Acustom set name1=name1||'改', bz='备注' where ID in (901,902);"
            << "delete from Acustom where ID=901;"
            << "select name1||'|'||bz from Acustom where ID in (901,902)" << "外部工具乙改|备注";
        QTest::newRow("ACustomAndClass")
            << "ACustomAndClass" << "insert into ACustomAndClass(custom_id,customclass_id) values(901,1),(902,2);"
            << "update ACustomAndClass set customclass_id=3 where custom_id=902;"
            << "delete from ACustomAndClass where custom_id=901;"
            << "select custom_id||'|'||customclass_id from ACustomAndClass where custom_id in (901,902)" << "902|3";
        QTest::newRow("CustomLb")
            << "CustomLb" << "insert into CustomLb(id,parentid,code,mc) values(901,0,'','甲类'),(902,0,'','乙类');"
            << "update CustomLb set mc='乙类改' where id=902;" << "delete from CustomLb where id=901;"
            << "select mc from CustomLb where id in (901,902)" << "乙类改";
        // je=2 doubled gives 4, and when concatenated as text it reads back as "4.0".
        QTest::newRow("ACustomOperation")
            << "ACustomOperation"
            << "insert into ACustomOperation(id,Custom_Id,rq,nr,je) values(901,902,'2024-03-07 09:30:00','拜访',1.5),"
               "(902,902,'2024-03-08 10:00:00','电话',2);"
            << "update ACustomOperation set je=je*2 where id=902;" << "delete from ACustomOperation where id=901;"
            << "select nr||'|'||je from ACustomOperation where id in (901,902)" << "电话|4.0";
        // sl is set to 92 and, when concatenated, reads back as "92.0".
        QTest::newRow("cssz") << "cssz" << "insert into cssz(mc,sl,lx) values('外部甲',90,6),('外部乙',91,6);"
                              << "update cssz set sl=92 where mc='外部乙';" << "delete from cssz where mc='外部甲';"
                              << "select mc||'|'||sl from cssz where mc like '外部%'" << "外部乙|92.0";
        QTest::newRow("prompt")
            << "prompt" << "insert into prompt(id,content,rq,khid,tag) values(901,'甲','2024-03-07',0,2),(902,'乙','2024-03-07',0,2);"
            << "update prompt set content='乙改' where id=902;" << "delete from prompt where id=901;"
            << "select content from prompt where id in (901,902)" << "乙改";
        QTest::newRow("prompt_class")
            << "prompt_class" << "insert into prompt_class(id,mc,bz) values(901,'甲','a'),(902,'乙','b');"
            << "update prompt_class set bz='b2' where id=902;" << "delete from prompt_class where id=901;"
            << "select mc||'|'||bz from prompt_class where id in (901,902)" << "乙|b2";
        // The names used here do not clash with counters that the program itself keeps.
        QTest::newRow("idtable") << "idtable" << "insert into idtable(tablename,maxid,caption) values('外部甲',1,''),('外部乙',1,'');"
                                 << "update idtable set maxid=7 where tablename='外部乙';"
                                 << "delete from idtable where tablename='外部甲';"
                                 << "select tablename||'|'||maxid from idtable where tablename like '外部%'" << "外部乙|7";
        QTest::newRow("user1") << "user1" << "insert into user1(code,pwd) values('SHA','1'),('SHB','2');"
                               << "update user1 set pwd='3' where code='SHB';" << "delete from user1 where code='SHA';"
                               << "select code||'|'||pwd from user1 where code like 'SH%'" << "SHB|3";
        QTest::newRow("ApowerMain")
            << "ApowerMain" << "insert into ApowerMain(maincode,mainname,order1) values('X','甲',9),('Y','乙',10);"
            << "update ApowerMain set order1=11 where maincode='Y';" << "delete from ApowerMain where maincode='X';"
            << "select maincode||'|'||order1 from ApowerMain where maincode in ('X','Y')" << "Y|11";
        QTest::newRow("apower")
            << "apower" << "insert into apower(powercode,powername,parentmenu,order1) values('X1','甲','B',9),('Y1','乙','B',10);"
            << "update apower set powername='乙改' where powercode='Y1';" << "delete from apower where powercode='X1';"
            << "select powercode||'|'||powername from apower where powercode in ('X1','Y1')" << "Y1|乙改";
    }

    // Insert, update and delete run in one shell session, followed by integrity_check, so "ok" is
    // the only output expected; the program then reopens the file with its own key and reads the
    // row that was kept.
    void shellWritesEveryTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        QFETCH(QString, update);
        QFETCH(QString, remove);
        QFETCH(QString, kept);
        QFETCH(QString, expected);
        const ShellRun run = runShell(m_path, {insert, update, remove, QStringLiteral("PRAGMA integrity_check;")});
        QVERIFY2(run.exitCode == 0, qPrintable(table + QLatin1String(": ") + run.err));
        QCOMPARE(run.out, QStringLiteral("ok"));
        // The shell has already exited, so only the program has the file open at this point.
        vl::DbConnection cn(m_path, kv::DbPassword);
        QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
        QCOMPARE(cn.scalar(kept).toString(), expected);
        // The file must also pass the integrity check when the program opens it.
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The birthday the shell entered (with its month and day, as the README says) is found by
    // today's window's condition, through its index.
    void shellBirthdayIsFound()
    {
        vl::DbConnection cn(m_path, kv::DbPassword);
        // The condition is bound to the month and day of 31 December 2030, so row 902's "12-31"
        // matches; row 901 was deleted in that test.
        QSqlQuery q = cn.exec(QStringLiteral("select ID from Acustom where ") + kv::BirthdayCondition(),
                              kv::MonthDayValues(QDate(2030, 12, 31)));
        // If no row is returned, the connection's error text is printed.
        QVERIFY2(q.next(), qPrintable(cn.errorText()));
        QCOMPARE(q.value(0).toInt(), 902);
    }

    // The shell with another key cannot read the file.
    void otherKeyIsRefused()
    {
        // Starts the shell directly, not through runShell, so this key line is the only key and
        // -bail is not used.
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), {m_path});
        p.write("PRAGMA key = 'another key';\nselect count(*) from Acustom;\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        // The shell has to report SQLite's "file is encrypted or is not a database" error on its
        // standard error.
        QVERIFY2(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("file is encrypted or is not a database")),
                 "the shell read the file with another key");
    }
};

// QTEST_GUILESS_MAIN is enough because these tests create no widgets.
QTEST_GUILESS_MAIN(TestSqlCipherShell)
#include "test_sqlcipher_shell.moc"
