// An account set on a PostgreSQL server: the same schema as a file, the server's functions and
// indexes, the connection's answers to bad input, and the account-set maker on a URI. Runs only
// as a server variant (the test server of the ctest run, see support/TestEngine.h).
#include "app/data/AccountSet.h"
#include "app/data/DateConditions.h"
#include "app/data/Dbms.h"
#include "app/data/Schema.h"
#include "app/data/ServerSchema.h"
#include "support/PrivatePostgres.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every table with its columns, and every index, as "table: col1 col2 ..." / "index name",
// lower-cased and sorted: what both engines must hold alike.
QStringList shapeOf(vl::DbConnection &cn)
{
    // Each table becomes one line of its lowercased name and columns, and each "ix_" index one
    // line; the whole list is then sorted, so two engines compare equal even when they list tables
    // in a different order.
    QStringList out;
    const QStringList tables = cn.database().tables();
    for (const QString &table : tables) {
        // The engines' own bookkeeping: SQLite's tables, the server's schema version.
        if (table.startsWith(QLatin1String("sqlite_")) || table == QLatin1String("kv_schema_version"))
            continue;
        // Column names are lowercased but keep the record's order, so both engines must also agree
        // on the order of columns: "acustom: id number1 ..." must match word for word.
        const QSqlRecord record = cn.database().record(table);
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i).toLower();
        out << table.toLower() + QStringLiteral(": ") + columns.join(QLatin1Char(' '));
    }
    // Only indexes named "ix_..." are listed, which keeps out indexes an engine makes by itself,
    // such as primary-key indexes. The backslash makes the underscore literal: PostgreSQL's LIKE
    // escapes with a backslash by default, while SQLite needs the explicit escape clause.
    const QString indexSql = cn.isServer()
        ? QStringLiteral("select indexname from pg_indexes where schemaname=current_schema() and indexname like 'ix\\_%'")
        : QStringLiteral("select name from sqlite_master where type='index' and name like 'ix\\_%' escape '\\'");
    QSqlQuery q = cn.exec(indexSql);
    while (q.next())
        out << QStringLiteral("index ") + q.value(0).toString().toLower();
    // A single sort over both kinds of line puts each "index ..." line in a fixed place among the
    // table lines.
    out.sort();
    return out;
}

// The maker is the mkaccountset program that sits beside this test's executable; makerOnAUri
// starts it as a separate process.
QString maker() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mkaccountset"); }

}  // namespace

// Each test that makes a server database with NewServerDatabase drops it again when it gets to its
// end; connections are opened in an inner block so that they are closed before the drop.
class TestServerEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip in initTestCase skips every test of the class, so a file-only run reports skips
    // rather than failures.
    void initTestCase()
    {
        if (!kvtest::OnServer())
            QSKIP("runs as the server variant only");
        // The server variant still fails here when no maintenance URI was handed over, so a server
        // that did not start is not mistaken for a passing run.
        QVERIFY2(!kvtest::ServerMaintenanceUri().isEmpty(), "the test server is not running");
    }
    void cleanup() { kvtest::checkTestEnd(); }

    // Each row holds a URI and the parts ParseServerUri must give for it. Port -1 means that the
    // URI named none, the passfile option is dropped while the other options are kept, and blanks
    // around the URI are trimmed.
    void uriParts_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("options");
        QTest::newRow("full") << "postgresql://shop@db.example:5433/kelvanto" << "shop" << "db.example" << 5433
                              << "kelvanto" << "";
        QTest::newRow("short scheme, default port") << "postgres://shop@10.0.0.2/客户" << "shop" << "10.0.0.2" << -1
                                                    << "客户" << "";
        QTest::newRow("options kept, password file not") << "postgresql://a@h:1/d?sslmode=require&passfile=/x"
                                                         << "a" << "h" << 1 << "d" << "sslmode=require";
        QTest::newRow("blanks around") << "  postgresql://a@h:2/d  " << "a" << "h" << 2 << "d" << "";
    }
    // The options are joined with '&' before comparing, so the kept options must also come back in
    // their original order.
    void uriParts()
    {
        QFETCH(QString, uri);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, options);
        QVERIFY(vl::IsServerUri(uri));
        const vl::ServerAddress a = vl::ParseServerUri(uri);
        QCOMPARE(a.error, QString());
        QCOMPARE(a.user, user);
        QCOMPARE(a.host, host);
        QCOMPARE(a.port, port);
        QCOMPARE(a.database, database);
        QCOMPARE(a.options.join(QLatin1Char('&')), options);
    }

    // Strings that IsServerUri must reject: absolute and relative file paths, a scheme other than
    // postgres/postgresql, and the empty string.
    void pathsThatAreNoUri_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("file") << "/home/shop/帐本.dll";
        QTest::newRow("relative") << "data/vlcustom.dll";
        QTest::newRow("other scheme") << "mysql://a@h/d";
        QTest::newRow("empty") << "";
    }
    void pathsThatAreNoUri()
    {
        QFETCH(QString, path);
        QVERIFY(!vl::IsServerUri(path));
    }

    // Start-up keeps a URI as it is: no last character dropped, no program folder before it.
    void startUpKeepsTheUri()
    {
        // The URI is passed with one space on each side and must come back without them and with
        // no other change.
        const QString uri = QStringLiteral("postgresql://shop@db:5432/kelvanto");
        QCOMPARE(kv::AccountSetPath(QStringLiteral(" ") + uri + QStringLiteral(" ")), uri);
        // The password "pw" written into the URI must not reach the connection string.
        QVERIFY(!kv::MakeConnectionString(QStringLiteral("postgresql://shop:pw@db/k")).contains(QLatin1String("pw")));
    }

    // A file and a server account set hold the same tables, columns and indexes.
    void sameSchemaAsAFile()
    {
        // The same delivered content is made once as a file and once in a fresh server database,
        // and then both shape and first rows are compared.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.dll"));
        QString err;
        QVERIFY2(kv::CreateAccountSetFile(file, kv::AccountSetContent::Delivered, err), qPrintable(err));
        const QString uri = kvtest::NewServerDatabase();
        QVERIFY2(kv::CreateServerAccountSet(uri, kv::AccountSetContent::Delivered, err), qPrintable(err));
        {
            vl::DbConnection f(file, kv::DbPassword);
            // The server connection is opened with an empty password, while the file needs
            // kv::DbPassword.
            vl::DbConnection s(uri, QString());
            QVERIFY(s.isServer() && !f.isServer());
            const QStringList fileShape = shapeOf(f);
            // More than 11 lines are required, so two empty or near-empty shapes cannot pass
            // merely by matching each other.
            QVERIFY(fileShape.size() > 11);
            QCOMPARE(shapeOf(s), fileShape);
            // The same first rows.
            for (const char *sql : {"select mc from cssz order by lx, sl", "select tablename from idtable order by tablename",
                                    "select code||pwd from user1", "select powercode from apower order by powercode"}) {
                QStringList a, b;
                // Each statement runs on the file connection into a and on the server connection
                // into b, and the server's rows must equal the file's rows in the same order.
                for (auto [cn, out] : {std::pair{&f, &a}, std::pair{&s, &b}}) {
                    QSqlQuery q = cn->exec(QString::fromLatin1(sql));
                    while (q.next())
                        *out << q.value(0).toString();
                }
                // The file's rows must not be empty, so the comparison checks delivered rows and
                // not two empty lists.
                QVERIFY(!a.isEmpty());
                QCOMPARE(b, a);
            }
        }
        kvtest::DropServerDatabase(uri);
    }

    // The functions stored SQL relies on answer on the server as in a file; text compares
    // without regard to case; "?N" values are the N-th value.
    void functionsAndTextAsInAFile_data()
    {
        // Each row holds a statement, its bound values, and the text expected in the first column
        // of the first row.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");
        // The operation inserted below is dated 2024-03-07 08:05:09, so 2024*10000 + 3*100 + 7
        // gives 20240307.
        QTest::newRow("year/month/day of a date-time")
            << "select year(rq)*10000+month(rq)*100+day(rq) from ACustomOperation where id=1" << QVariantList{}
            << "20240307";
        QTest::newRow("format of a date-time") << "select format(rq,'yyyy-mm-dd hh:mm:ss') from ACustomOperation where id=1"
                                               << QVariantList{} << "2024-03-07 08:05:09";
        // The single "m" and "d" parts drop leading zeros, so March 7 becomes 3月7日.
        QTest::newRow("format with short parts") << "select format(rq,'yyyy年m月d日') from ACustomOperation where id=1"
                                                 << QVariantList{} << "2024年3月7日";
        // The amount je is 1234.5, so the pattern '#,##0.00' adds a thousands separator and two
        // decimals: 1,234.50.
        QTest::newRow("format of a number") << "select format(je,'#,##0.00') from ACustomOperation where id=1"
                                            << QVariantList{} << "1,234.50";
        QTest::newRow("birth date as text") << "select substr(birthDate,1,10) from Acustom where id=1" << QVariantList{}
                                            << "1990-02-28";
        // The stored name is "Acme 公司", so the upper-case "ACME 公司" must still count one row.
        QTest::newRow("case-insensitive equality") << "select count(*) from Acustom where name1=?" << QVariantList{"ACME 公司"}
                                                   << "1";
        QTest::newRow("case-insensitive like") << "select count(*) from Acustom where name1 like ? escape '\\'"
                                               << QVariantList{"%me%"} << "1";
        // The position counts from 1: "me" starts at the third character of "Acme", which gives 3.
        QTest::newRow("instr as written") << "select instr(name1,?) from Acustom where id=1" << QVariantList{"me"} << "3";
        // Here ?1 is bound twice to "K-1" and ?2 to "nothing"; only number1 matches, so the count
        // is 1.
        QTest::newRow("numbered values") << "select count(*) from Acustom where number1=?1 or name1=?1 or jm=?2"
                                         << QVariantList{"K-1", "nothing"} << "1";
        // The apostrophe and the percent sign arrive as bound values and must match the stored jc
        // text exactly as typed.
        QTest::newRow("apostrophe and percent as typed") << "select count(*) from Acustom where jc=?" << QVariantList{"O'Neil 100%"}
                                                         << "1";
    }
    void functionsAndTextAsInAFile()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        // Each row gets its own fresh database with Empty content, then one customer and one
        // operation with fixed values.
        const QString uri = kvtest::NewServerDatabase();
        QString err;
        QVERIFY2(kv::CreateServerAccountSet(uri, kv::AccountSetContent::Empty, err), qPrintable(err));
        {
            vl::DbConnection cn(uri, QString());
            QVERIFY(cn.exec(QStringLiteral("insert into Acustom(ID,number1,name1,jc,birthDate) values(?,?,?,?,?)"),
                            {1, QStringLiteral("K-1"), QStringLiteral("Acme 公司"), QStringLiteral("O'Neil 100%"),
                             QDate(1990, 2, 28)})
                        .isActive());
            QVERIFY(cn.exec(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,je) values(?,?,?,?)"),
                            {1, 1, QStringLiteral("2024-03-07 08:05:09"), 1234.5})
                        .isActive());
            // The row's values are bound as given, and on failure the connection's error text
            // becomes the message.
            QSqlQuery q = cn.exec(sql, values);
            QVERIFY2(q.isActive(), qPrintable(cn.errorText()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), expected);
        }
        kvtest::DropServerDatabase(uri);
    }

    // Today's reminders and birthdays find their rows through the same plain indexes on the
    // server; no index is built on a function.
    void dateConditionsUseTheIndexes()
    {
        const QString uri = kvtest::NewServerDatabase();
        QString err;
        QVERIFY2(kv::CreateServerAccountSet(uri, kv::AccountSetContent::Empty, err), qPrintable(err));
        {
            vl::DbConnection cn(uri, QString());
            // With sequential scans discouraged, the planner uses an index whenever the condition
            // allows one, so a plan that names no index means the condition cannot use it. The
            // tables are nearly empty.
            QVERIFY(cn.exec(QStringLiteral("set enable_seqscan to off")).isActive());
            // EXPLAIN takes no bound values: the values the stores bind, written in.
            auto plan = [&cn](QString sql, const QStringList &values) {
                for (const QString &value : values)
                    sql.replace(sql.indexOf(QLatin1Char('?')), 1, value);
                QSqlQuery q = cn.exec(QStringLiteral("explain ") + sql);
                QStringList lines;
                while (q.next())
                    lines << q.value(0).toString();
                return lines.join(QLatin1Char('\n'));
            };
            // The day condition takes two values here, the day and the day after, written in as
            // date literals.
            const QString reminders = plan(QStringLiteral("select id from prompt where ") + kv::DayCondition(),
                                           {QStringLiteral("date '2024-03-07'"), QStringLiteral("date '2024-03-08'")});
            QVERIFY2(reminders.contains(QLatin1String("ix_prompt_rq")), qPrintable(reminders));
            // The birthday condition takes one month-day text, '03-07', and must be served by
            // ix_acustom_monthday.
            const QString birthdays
                = plan(QStringLiteral("select ID from Acustom where ") + kv::BirthdayCondition(), {QStringLiteral("'03-07'")});
            QVERIFY2(birthdays.contains(QLatin1String("ix_acustom_monthday")), qPrintable(birthdays));
            // The regular expression counts server indexes whose definition calls year, month, day
            // or format; the count must be 0.
            const QVariant onFunctions = cn.scalar(QStringLiteral(
                "select count(*) from pg_indexes where schemaname=current_schema() and indexdef ~ '(year|month|day|format)\\('"));
            QCOMPARE(onFunctions.toInt(), 0);
        }
        kvtest::DropServerDatabase(uri);
    }

    // A server account set made by an earlier version is brought up to date the first time the
    // program opens it, as a file is: its version, the indexes it lacked, the birthdays' month
    // and day. Version 0 is also a set made before the server kept a version at all.
    void olderServerSetUpgradedOnFirstOpen_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("dropVersionTable");
        // One row for each version from 0 up to, but not including, the latest, and one more at
        // version 1 whose version table is dropped afterwards.
        for (int v = 0; v < kv::LatestSchemaVersion(); ++v)
            QTest::addRow("version %d", v) << v << false;
        QTest::newRow("no version table") << 1 << true;
    }
    void olderServerSetUpgradedOnFirstOpen()
    {
        QFETCH(int, version);
        QFETCH(bool, dropVersionTable);
        const QString uri = kvtest::NewServerDatabase();
        QString err;
        {
            vl::DbConnection cn(uri, QString());
            // Passing a version makes the schema as it stood at that version, which SchemaVersion
            // must then report back.
            QVERIFY2(kv::CreateAccountSet(cn, kv::AccountSetContent::Empty, err, version), qPrintable(err));
            QCOMPARE(kv::SchemaVersion(cn, err), version);
            if (dropVersionTable)
                QVERIFY(cn.exec(QStringLiteral("drop table kv_schema_version")).isActive());
            // ix_acustom_number_name exists only from version 3 on: version 2 gives 0 and version
            // 3 gives 1.
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from pg_indexes where indexname='ix_acustom_number_name'")).toInt(),
                     version >= 3 ? 1 : 0);
            // Customer 7 is born 1990-02-28 and asks for a birthday reminder, so that the upgrade
            // has a birthday to fill in.
            QVERIFY(cn.exec(QStringLiteral("insert into Acustom(ID,name1,birthDate,birthday_prompt) values(?,?,?,?)"),
                            {7, QStringLiteral("王五"), QDate(1990, 2, 28), QStringLiteral("Y")})
                        .isActive());
            // From version 2 on the program writes the month and day with the date.
            if (version >= 2)
                QVERIFY(cn.exec(QStringLiteral("update Acustom set birthMonthDay=? where ID=7"), {QStringLiteral("02-28")}).isActive());
        }
        // Setting DataPath to the URI makes OpenClientConnection open this database the way the
        // program does; it is cleared afterwards so that later tests do not open it.
        kv::DataPath = uri;
        {
            auto cn = kv::OpenClientConnection();
            QVERIFY2(cn.isOpen(), qPrintable(cn.errorText()));
            // Opening must bring every starting version up to LatestSchemaVersion, including the
            // set with no version table.
            QCOMPARE(kv::SchemaVersion(cn, err), kv::LatestSchemaVersion());
            for (const char *index : {"ix_prompt_rq", "ix_acustom_monthday", "ix_acustom_number_name"})
                QVERIFY2(cn.scalar(QStringLiteral("select count(*) from pg_indexes where indexname=?"), {QLatin1String(index)})
                                 .toInt()
                             == 1,
                         index);
            // The month and day read "02-28" whether they were written at insert (version 2 and
            // up) or filled in from birthDate by the upgrade.
            QCOMPARE(cn.scalar(QStringLiteral("select birthMonthDay from Acustom where ID=7")).toString(), QStringLiteral("02-28"));
            QCOMPARE(cn.scalar(QStringLiteral("select rowVersion from Acustom where ID=7")).toInt(), 0);
            // The values for 2023-02-28 must find customer 7, born on 1990-02-28, through the
            // birthday condition.
            QSqlQuery q = cn.exec(QStringLiteral("select ID from Acustom where ") + kv::BirthdayCondition(),
                                  kv::MonthDayValues(QDate(2023, 2, 28)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 7);
        }
        kv::DataPath.clear();
        kvtest::DropServerDatabase(uri);
    }

    // Bad input: each gives a Chinese sentence saying what is wrong, then the server's (or the
    // driver's) own words, and opens nothing.
    void badServersAreReported_data()
    {
        // Each row holds a URI, the password remembered beforehand, the expected first sentence, a
        // piece of the server's answer, and whether a password is wanted afterwards.
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("rememberedPassword");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("inAnswer");
        QTest::addColumn<bool>("wantsPassword");
        // Each row changes a single part of the test server's maintenance URI: the port, the
        // database or the user, or uses it unchanged with a wrong password.
        const QUrl base(kvtest::ServerMaintenanceUri());
        const QString server = QStringLiteral("127.0.0.1:%1").arg(base.port());
        QUrl closed = base;
        // The free loopback port has nothing listening on it, so the connection is refused.
        closed.setPort(kvtest::freeLoopbackPort());
        QTest::newRow("closed port") << closed.toString() << QString()
                                     << QStringLiteral("无法连接服务器 127.0.0.1:%1（服务器没有启动、地址或端口有误，或网络不通）。")
                                            .arg(closed.port())
                                     << QString::number(closed.port()) << false;
        QUrl missing = base;
        missing.setPath(QStringLiteral("/no_such_db"));
        QTest::newRow("no such database")
            << missing.toString() << QString()
            << QStringLiteral("服务器 %1 上没有数据库“no_such_db”，或用户“kvtest”无权连接它。").arg(server) << "no_such_db" << false;
        QUrl stranger = base;
        stranger.setUserName(QStringLiteral("nobody_here"));
        QTest::newRow("user without password")
            << stranger.toString() << QString()
            << QStringLiteral("服务器 %1 要求用户“nobody_here”的密码（~/.pgpass 中没有）。").arg(server) << "password" << true;
        QTest::newRow("wrong password") << base.toString() << "wrong"
                                        << QStringLiteral("服务器 %1 拒绝了用户“kvtest”：用户名或密码有误，或不允许从本机连接。").arg(server)
                                        << "password" << true;
    }
    void badServersAreReported()
    {
        QFETCH(QString, uri);
        QFETCH(QString, rememberedPassword);
        QFETCH(QString, sentence);
        QFETCH(QString, inAnswer);
        QFETCH(bool, wantsPassword);
        // The row's password is remembered for this URI before the check and forgotten at the end,
        // so the next row and test start without one.
        vl::RememberServerPassword(uri, rememberedPassword);
        const kv::CnnCheck check = kv::CheckConnection(uri);
        QVERIFY(!check.Ok);
        // ErrText must be the sentence, a newline, the "服务器的回答：" marker, and then the server's
        // words; section(..., 1) takes what follows the marker.
        QVERIFY2(check.ErrText.startsWith(sentence + QStringLiteral("\n服务器的回答：")), qPrintable(check.ErrText));
        QVERIFY2(check.ErrText.section(QStringLiteral("服务器的回答："), 1).contains(inAnswer), qPrintable(check.ErrText));
        // A connection that fails must make FindTable answer Unopened, not Absent, which
        // databaseWithoutAccountSet gets from a reachable, empty database.
        QCOMPARE(kv::FindTable(uri, QStringLiteral("ACustomOperation")), kv::TableCheck::Unopened);
        // A password is wanted afterwards only for the unknown user and for the wrong password.
        QCOMPARE(vl::ServerWantsPassword(uri), wantsPassword);
        vl::RememberServerPassword(uri, QString());
    }

    // A server that takes the connection but never answers (a hung server, a port that swallows
    // packets) is given up after the time limit, not the system's minute, and said so.
    void silentServerTimesOut()
    {
        // A TCP socket is bound to loopback with port 0 from the zeroed address, so the system
        // picks a port, which getsockname then reads back.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0);
        QVERIFY(::listen(fd, 4) == 0);  // the system completes the handshake; nobody ever answers
        QUrl url(kvtest::ServerMaintenanceUri());
        url.setPort(ntohs(addr.sin_port));
        // The check has to give up by itself while the socket is still listening; only after that
        // is the socket closed.
        const kv::CnnCheck check = kv::CheckConnection(url.toString());
        ::close(fd);
        QVERIFY(!check.Ok);
        // The message names the port and vl::kServerConnectTimeout as the number of seconds
        // waited.
        QVERIFY2(check.ErrText.startsWith(
                     QStringLiteral("连接服务器 127.0.0.1:%1 超时：%2 秒内没有回答（服务器没有启动、地址或端口有误，或网络不通）。\n服务器的回答：")
                         .arg(url.port())
                         .arg(vl::kServerConnectTimeout)),
                 qPrintable(check.ErrText));
    }

    // Opening a server database that holds no account set the way the program does writes
    // nothing into it.
    void databaseWithoutAccountSetStaysEmpty()
    {
        const QString uri = kvtest::NewServerDatabase();
        kv::DataPath = uri;
        {
            auto cn = kv::OpenClientConnection();
            QVERIFY(cn.isOpen());
            QString err;
            // The upgrade must refuse a database without ACustomOperation, naming the URI in its
            // error, instead of creating tables.
            QVERIFY(!kv::UpgradeSchema(cn, err));
            QCOMPARE(err, QStringLiteral("服务器数据库“%1”中没有帐套（没有表 ACustomOperation）。").arg(uri));
            // Counting every relation in the current schema catches any table, index or sequence
            // that the open or the upgrade might have made; the count must be 0.
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from pg_class where relnamespace=current_schema()::regnamespace"))
                         .toInt(),
                     0);
        }
        kv::DataPath.clear();
        kvtest::DropServerDatabase(uri);
    }

    // A server database that holds no account set is found as such.
    void databaseWithoutAccountSet()
    {
        const QString uri = kvtest::NewServerDatabase();
        // The connection itself succeeds; only the missing ACustomOperation table makes FindTable
        // answer Absent.
        QVERIFY(kv::CheckConnection(uri).Ok);
        QCOMPARE(kv::FindTable(uri, QStringLiteral("ACustomOperation")), kv::TableCheck::Absent);
        kvtest::DropServerDatabase(uri);
    }

    // The password: asked for when .pgpass does not give it, kept in memory, never in the URI.
    void passwordFromMemoryWhenPgpassHasNone()
    {
        QUrl url(kvtest::ServerMaintenanceUri());
        url.setHost(QStringLiteral("localhost"));  // .pgpass names 127.0.0.1 only
        const QString uri = url.toString();
        // If localhost already connects without a password, there is no password path to test, so
        // the test is skipped.
        if (!kv::CheckConnection(uri).Ok) {
            QVERIFY(vl::ServerWantsPassword(uri));
            // A wrong remembered password still fails and leaves the server wanting a password;
            // only kPassword connects.
            vl::RememberServerPassword(uri, QStringLiteral("wrong"));
            QVERIFY(!kv::CheckConnection(uri).Ok);
            QVERIFY(vl::ServerWantsPassword(uri));
            vl::RememberServerPassword(uri, QString::fromLatin1(kvtest::PrivatePostgres::kPassword));
            const kv::CnnCheck check = kv::CheckConnection(uri);
            QVERIFY2(check.Ok, qPrintable(check.ErrText));
            // After a successful connection, the connection string must still hold no password.
            QVERIFY(!check.CnnStr.contains(QString::fromLatin1(kvtest::PrivatePostgres::kPassword)));
            vl::RememberServerPassword(uri, QString());
        } else {
            QSKIP("localhost is served without a password here");
        }
    }

    // mkaccountset --empty on a URI makes the account set; a second run is refused, --keep is not.
    void makerOnAUri()
    {
        const QString uri = kvtest::NewServerDatabase();
        QProcess run;
        // With --empty the set has no cssz rows and exactly one user1 row.
        run.start(maker(), {QStringLiteral("--empty"), uri});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        QCOMPARE(kv::FindTable(uri, QStringLiteral("ACustomOperation")), kv::TableCheck::Present);
        {
            vl::DbConnection cn(uri, QString());
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from cssz")).toInt(), 0);
            QCOMPARE(cn.scalar(QStringLiteral("select count(*) from user1")).toInt(), 1);
        }
        // The same QProcess is started again: a plain run on the URI that now holds a set exits
        // with 1 and says so, while --keep exits with 0.
        run.start(maker(), {uri});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(run.readAllStandardError().contains("already holds an account set"));
        run.start(maker(), {QStringLiteral("--keep"), uri});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        kvtest::DropServerDatabase(uri);
    }

    // The quick reading of large lists works on the server's rows as on a file's statement.
    void currentRowReadStraight()
    {
        const QString uri = kvtest::NewServerDatabase();
        QString err;
        QVERIFY2(kv::CreateServerAccountSet(uri, kv::AccountSetContent::Delivered, err), qPrintable(err));
        {
            vl::DbConnection cn(uri, QString());
            // Rows are read with CurrentInteger and CurrentText while a second statement runs on
            // the same connection between rows, so reading must not depend on being the only
            // statement open.
            QSqlQuery q = cn.exec(QStringLiteral("select id, mc from cssz where lx=? order by sl"), {0});
            QStringList seen;
            while (q.next()) {
                seen << QString::number(vl::CurrentInteger(q, 0)) + QLatin1Char(':')
                            + QString::fromUtf8(vl::CurrentText(q, 1).toByteArray());
                // Another statement on the same connection while the list is read.
                QVERIFY(cn.scalar(QStringLiteral("select count(*) from cssz")).toInt() > 0);
            }
            // The delivered content holds three cssz rows with lx 0; the first in sl order reads
            // "非常重要" and has a positive id.
            QCOMPARE(seen.size(), 3);
            QVERIFY2(seen.first().endsWith(QStringLiteral(":非常重要")), qPrintable(seen.first()));
            QVERIFY(seen.first().section(QLatin1Char(':'), 0, 0).toLongLong() > 0);
        }
        kvtest::DropServerDatabase(uri);
    }
};

// Runs initTestCase first, so a non-server run skips every test before any database is made.
QTEST_MAIN(TestServerEngine)
#include "test_server_engine.moc"
