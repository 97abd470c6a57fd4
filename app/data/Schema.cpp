#include "app/data/Schema.h"

#include "app/data/AccountSet.h"
#include "app/data/SearchIndexSchema.h"
#include "app/data/ServerSchema.h"
#include "app/data/SqlDialect.h"
#include "syscom/files/PrivateFiles.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Text columns compare without regard to case, as codes, names and passwords always have.
const char *const kTables[] = {
    "create table Acustom (ID integer primary key, number1 text collate nocase, name1 text collate nocase,"
    " jm text collate nocase, jc text collate nocase, address text collate nocase, tel1 text collate nocase,"
    " tel2 text collate nocase, tel3 text collate nocase, mobile text collate nocase, homeTel text collate nocase,"
    " fax text collate nocase, email text collate nocase, yb text collate nocase, lxr text collate nocase,"
    " bz text collate nocase, zyd text collate nocase, myd text collate nocase, yhd text collate nocase,"
    " khly text collate nocase, zhpj text collate nocase, QQ text collate nocase, msn text collate nocase,"
    " birthDate date, birthday_prompt text collate nocase default 'N')",
    "create table ACustomAndClass (custom_id integer not null, customclass_id integer not null)",
    "create table CustomLb (id integer primary key, parentid integer not null default 0,"
    " code text collate nocase, mc text collate nocase)",
    "create table ACustomOperation (id integer primary key, Custom_Id integer not null, rq datetime,"
    " manager text collate nocase, lx text collate nocase, zyd text collate nocase, myd text collate nocase,"
    " yhd text collate nocase, nr text collate nocase, je real, ywlx text collate nocase, qtjg text collate nocase)",
    "create table cssz (id integer primary key autoincrement, mc text collate nocase, sl real, lx integer)",
    "create table prompt (id integer primary key, content text collate nocase, rq date, khid integer default 0,"
    " tag integer default 0)",
    "create table prompt_class (id integer primary key, mc text collate nocase, bz text collate nocase)",
    "create table idtable (tablename text collate nocase not null unique, maxid integer not null default 0,"
    " caption text collate nocase)",
    "create table user1 (code text collate nocase, pwd text collate nocase)",
    "create table ApowerMain (maincode text collate nocase, mainname text collate nocase, order1 integer)",
    "create table apower (powercode text collate nocase, powername text collate nocase,"
    " parentmenu text collate nocase, order1 integer)",
};

struct Row {
    const char *sql;
    QVariantList values;
};

QList<Row> commonRows()
{
    QList<Row> rows;
    const char *group = "insert into ApowerMain(maincode,mainname,order1) values(?,?,?)";
    rows << Row{group, {QStringLiteral("B"), QStringLiteral("提醒管理"), 1}}
         << Row{group, {QStringLiteral("C"), QStringLiteral("客户管理"), 2}};
    const char *entry = "insert into apower(powercode,powername,parentmenu,order1) values(?,?,?,?)";
    rows << Row{entry, {QStringLiteral("B01txgl"), QStringLiteral("提醒设置"), QStringLiteral("B"), 1}}
         << Row{entry, {QStringLiteral("B02jrtx"), QStringLiteral("今日提醒"), QStringLiteral("B"), 2}}
         << Row{entry, {QStringLiteral("C01khgl"), QStringLiteral("客户资料管理"), QStringLiteral("C"), 1}}
         << Row{entry, {QStringLiteral("CyzlSet"), QStringLiteral("参数设置"), QStringLiteral("C"), 2}};
    rows << Row{"insert into user1(code,pwd) values(?,?)", {QStringLiteral("FRXO"), kInitialPassword}};
    const char *counter = "insert into idtable(tablename,maxid,caption) values(?,0,'')";
    for (const char *name : {"CustomLb", "ACustomOperation", "prompt"})
        rows << Row{counter, {QString::fromLatin1(name)}};
    const char *type = "insert into prompt_class(id,mc,bz) values(?,?,?)";
    rows << Row{type, {1, QStringLiteral("回访提醒"), QStringLiteral("按约定的日期回访客户")}}
         << Row{type, {2, QStringLiteral("合同提醒"), QStringLiteral("合同签订、续签或到期")}}
         << Row{type, {3, QStringLiteral("收款提醒"), QStringLiteral("应收款项的催收")}}
         << Row{type, {4, QStringLiteral("节日问候"), QStringLiteral("节假日向客户致意")}};
    return rows;
}

QList<Row> lookupRows()
{
    const QList<QStringList> lists = DeliveredLookupLists();
    QList<Row> rows;
    for (int lx = 0; lx < lists.size(); ++lx) {
        for (int i = 0; i < lists[lx].size(); ++i)
            rows << Row{"insert into cssz(mc,sl,lx) values(?,?,?)", {lists[lx][i], i + 1, lx}};
    }
    return rows;
}


bool writeVersion(vl::DbConnection &cn, int version, QString &errText)
{
    if (cn.isServer())
        return WriteServerSchemaVersion(cn, version, errText);
    // A pragma takes no bound value; the number is the program's own.
    return RunSchemaStatements(cn, {QStringLiteral("PRAGMA user_version=%1").arg(version)}, errText);
}

// Version 1. Files made before versions existed may lack some of these.
bool addIndexes(vl::DbConnection &cn, QString &errText)
{
    return RunSchemaStatements(cn,
                  {
                      QStringLiteral("create index if not exists ix_acustom_number1 on Acustom(number1)"),
                      // The customer tree reads every customer's number and name from this narrow
                      // index instead of the whole table.
                      QStringLiteral("create index if not exists ix_acustom_name on Acustom(ID, name1)"),
                      QStringLiteral("create index if not exists ix_class_custom on ACustomAndClass(custom_id)"),
                      QStringLiteral("create index if not exists ix_class_class on ACustomAndClass(customclass_id, custom_id)"),
                      QStringLiteral("create index if not exists ix_customlb_parent on CustomLb(parentid)"),
                      QStringLiteral("create index if not exists ix_operation_custom on ACustomOperation(Custom_Id, rq)"),
                      QStringLiteral("create index if not exists ix_prompt_rq on prompt(rq)"),
                      QStringLiteral("create index if not exists ix_cssz_lx on cssz(lx, sl)"),
                  },
                  errText);
}

// Version 2. Earlier files found today's reminders and birthdays through indexes on this
// program's year(), month() and day(), which no other tool can open or write. Now the dates are
// ISO text, today's reminders are a range on prompt(rq) and birthdays are found by the stored
// month and day (see DateConditions.h), on plain columns only.
// A server account set keeps its dates in date and timestamp columns from the start, so there
// only the month and day are added.
bool datesAsText(vl::DbConnection &cn, QString &errText)
{
    return RunSchemaStatements(cn,
                  {
                      QStringLiteral("drop index if exists ix_prompt_day"),
                      QStringLiteral("drop index if exists ix_acustom_birthday"),
                      QStringLiteral("alter table Acustom add column birthMonthDay text"),
                  },
                  errText)
        && NormaliseStoredDates(cn, errText)
        && RunSchemaStatements(cn,
                  {QStringLiteral("create index if not exists ix_acustom_monthday on Acustom(birthMonthDay)"
                                  " where birthday_prompt='Y'")},
                  errText);
}

// Version 3. Reminder maintenance reads every customer's number, code and name from this narrow
// index instead of the whole table.
bool addNumberNameIndex(vl::DbConnection &cn, QString &errText)
{
    return RunSchemaStatements(cn, {QStringLiteral("create index if not exists ix_acustom_number_name on Acustom(ID, number1, name1)")},
                  errText);
}

// Version 4. Several users may save the same row at once (a server account set, or a file
// shared by two instances): each customer, business record and reminder carries a number that
// every save raises, and a save is refused when the number is no longer the one its form read.
bool addRowVersions(vl::DbConnection &cn, QString &errText)
{
    return RunSchemaStatements(cn,
                  {
                      QStringLiteral("alter table Acustom add column rowVersion integer not null default 0"),
                      QStringLiteral("alter table ACustomOperation add column rowVersion integer not null default 0"),
                      QStringLiteral("alter table prompt add column rowVersion integer not null default 0"),
                  },
                  errText);
}

// Version 5. Birthdays kept by the lunar calendar and repeating reminders. A customer's flag
// birthLunar 'Y' keeps the birthday by the lunar calendar, found by birthLunarMonthDay ("07-15",
// a leap month "L04-01"; see app/reminder/LunarCalendar.h), which the program writes with the
// birth date. A reminder that repeats has a row in promptRepeat beside its prompt row (whose rq
// is the first occurrence, so a reminder without one, and every reminder to a reader that knows
// nothing of repeats, is the one-off reminder it always was); promptSkip holds the occurrences
// taken out of a repeating reminder one by one.
bool addLunarBirthdaysAndRepeats(vl::DbConnection &cn, QString &errText)
{
    const QStringList tables{
        QStringLiteral("create table promptRepeat (prompt_id integer primary key, repeatKind integer not null,"
                       " everyN integer not null default 1, untilDate date)"),
        QStringLiteral("create table promptSkip (prompt_id integer not null, rq date not null,"
                       " primary key(prompt_id, rq))"),
    };
    QStringList statements{
        QStringLiteral("alter table Acustom add column birthLunar text"),
        QStringLiteral("alter table Acustom add column birthLunarMonthDay text"),
        QStringLiteral("create index if not exists ix_acustom_lunar on Acustom(birthLunarMonthDay)"
                       " where birthday_prompt='Y' and birthLunar='Y'"),
    };
    for (const QString &table : tables)
        statements << (cn.isServer() ? ServerTableSql(table) : table);
    return RunSchemaStatements(cn, statements, errText);
}

// Version 6. Customers are found by pinyin, initials and telephone digits through a search index
// of their own (SearchIndexSchema.h); every customer is marked for it, so it is built on
// first use.
bool addSearchIndex(vl::DbConnection &cn, QString &errText)
{
    return RunSchemaStatements(cn, SearchIndexSchemaStatements(cn), errText);
}

}  // namespace

QList<QStringList> DeliveredLookupLists()
{
    return {
        {QStringLiteral("非常重要"), QStringLiteral("重要"), QStringLiteral("一般")},
        {QStringLiteral("非常友好"), QStringLiteral("友好"), QStringLiteral("一般"), QStringLiteral("冷淡")},
        {QStringLiteral("非常满意"), QStringLiteral("满意"), QStringLiteral("一般"), QStringLiteral("不满意")},
        {QStringLiteral("上门拜访"), QStringLiteral("电话联系"), QStringLiteral("客户来访"), QStringLiteral("邮件联系")},
        {QStringLiteral("经理"), QStringLiteral("业务员")},
        {QStringLiteral("朋友介绍"), QStringLiteral("网络"), QStringLiteral("广告"), QStringLiteral("展会"), QStringLiteral("老客户")},
        {QStringLiteral("产品销售"), QStringLiteral("售后服务"), QStringLiteral("业务咨询"), QStringLiteral("投诉处理")},
        {QStringLiteral("已成交"), QStringLiteral("有意向"), QStringLiteral("再联系"), QStringLiteral("无意向")},
    };
}

bool CreateAccountSet(vl::DbConnection &cn, AccountSetContent content, QString &errText, int version)
{
    if (version < 0 || version > LatestSchemaVersion())
        version = LatestSchemaVersion();
    std::optional<vl::Transaction> tx;  // within the caller's transaction when one is open
    if (!cn.inTransaction()) {
        tx.emplace(cn);
        if (!tx->isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    if (cn.isServer() && !CreateServerFunctions(cn, errText))
        return false;
    for (const char *sql : kTables) {
        const QString table = QString::fromLatin1(sql);
        if (!cn.exec(cn.isServer() ? ServerTableSql(table) : table).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    for (const SchemaStep &step : SchemaSteps()) {
        if (step.version > version)
            break;
        if (!step.apply(cn, errText) || !writeVersion(cn, step.version, errText))
            return false;
    }
    QList<Row> rows = commonRows();
    if (content == AccountSetContent::Delivered)
        rows += lookupRows();
    for (const Row &row : rows) {
        QSqlQuery q = cn.query();
        q.prepare(QString::fromLatin1(row.sql));
        for (const QVariant &v : row.values)
            q.addBindValue(v);
        if (!q.exec()) {
            errText = vl::describeError(q.lastError());
            return false;
        }
    }
    if (tx && !tx->commit()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

const QList<SchemaStep> &SchemaSteps()
{
    static const QList<SchemaStep> steps{
        {1, "indexes for the lists, the trees and the look-ups", &addIndexes},
        {2, "dates as ISO text, birthdays found by a stored month and day", &datesAsText},
        {3, "an index for reminder maintenance's list of customers", &addNumberNameIndex},
        {4, "row versions, so that a save does not overwrite another user's", &addRowVersions},
        {5, "lunar birthdays and repeating reminders", &addLunarBirthdaysAndRepeats},
        {6, "a search index for pinyin, initials and telephone digits", &addSearchIndex},
    };
    return steps;
}

int LatestSchemaVersion() { return SchemaSteps().constLast().version; }

int SchemaVersion(vl::DbConnection &cn, QString &errText)
{
    if (cn.isServer())
        return ServerSchemaVersion(cn, errText);
    const QVariant version = cn.scalar(QStringLiteral("PRAGMA user_version"));
    if (!version.isValid()) {
        errText = cn.errorText();
        return -1;
    }
    return version.toInt();
}

bool UpgradeSchema(vl::DbConnection &cn, QString &errText)
{
    int version = SchemaVersion(cn, errText);
    if (version < 0)
        return false;
    // A server database without an account set gets nothing written into it.
    if (version < LatestSchemaVersion() && cn.isServer()
        && !cn.scalar(QStringLiteral("select to_regclass('acustomoperation') is not null")).toBool()) {
        errText = NoAccountSetOnServerText(cn.path());
        return false;
    }
    for (const SchemaStep &step : SchemaSteps()) {
        if (step.version <= version)
            continue;
        std::optional<vl::Transaction> tx;  // within the caller's transaction when one is open
        if (!cn.inTransaction()) {
            tx.emplace(cn);
            if (!tx->isActive()) {
                errText = cn.errorText();
                return false;
            }
            // Another instance may have applied it while this one waited for the write lock (a
            // file's transaction takes it at once, a server's when asked).
            if (cn.isServer() && !LockServerSchema(cn, errText))
                return false;
            version = SchemaVersion(cn, errText);
            if (version < 0)
                return false;
            if (step.version <= version)
                continue;
        }
        if (!step.apply(cn, errText) || !writeVersion(cn, step.version, errText)) {
            errText = QStringLiteral("无法更新帐套的结构（第 %1 版：%2）：").arg(step.version).arg(QLatin1String(step.summary))
                + errText;
            return false;
        }
        if (tx && !tx->commit()) {
            errText = cn.errorText();
            return false;
        }
        version = step.version;
    }
    return true;
}

bool NormaliseStoredDates(vl::DbConnection &cn, QString &errText)
{
    if (cn.isServer())
        return SetServerBirthMonthDays(cn, errText);
    // format() and the GLOB patterns are this program's and SQLite's own: this runs on the
    // encrypted file only, which keeps dates as text (a server engine keeps them as dates).
    static const QString isoDate = QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'");
    static const QString isoDateTime
        = QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");
    struct DateColumn {
        const char *table;
        const char *column;
        bool dateOnly;  // a date column keeps a time only where one was stored
    };
    const DateColumn columns[] = {{"prompt", "rq", true}, {"Acustom", "birthDate", true}, {"ACustomOperation", "rq", false}};
    for (const DateColumn &c : columns) {
        const QString column = QLatin1String(c.column);
        const QString iso = c.dateOnly
            ? QStringLiteral("case format(%1,'hh:mm:ss') when '00:00:00' then format(%1,'yyyy-mm-dd')"
                             " else format(%1,'yyyy-mm-dd hh:mm:ss') end")
                  .arg(column)
            : QStringLiteral("format(%1,'yyyy-mm-dd hh:mm:ss')").arg(column);
        // Text that is no date comes back from format() as it was, so it is left alone.
        const QString sql = QStringLiteral("update %1 set %2=%3 where typeof(%2)='text' and not (%2 glob %4 or %2 glob %5)")
                                .arg(QLatin1String(c.table), column, iso, isoDate, isoDateTime);
        if (!cn.exec(sql).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    const QString monthDay = QStringLiteral(
        "update Acustom set birthMonthDay=case when birthDate glob %1 then substr(birthDate,6,5) end"
        " where birthMonthDay is not (case when birthDate glob %1 then substr(birthDate,6,5) end)")
                                 .arg(QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"));
    if (!cn.exec(monthDay).isActive()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

// Renames `from` to `to` unless `to` exists (then errno is EEXIST).
bool PutInPlaceWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a second name, then the first one dropped.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}


bool CreateServerAccountSet(const QString &uri, AccountSetContent content, QString &errText)
{
    vl::DbConnection cn(uri, DbPassword);
    if (!cn.isOpen()) {
        errText = cn.errorText();
        return false;
    }
    const QStringList tables = cn.database().tables();
    for (const QString &table : tables) {
        if (table.compare(QLatin1String("ACustomOperation"), Qt::CaseInsensitive) == 0) {
            errText = QStringLiteral("服务器数据库“%1”中已经有一个帐套。").arg(vl::WithoutPassword(uri));
            return false;
        }
    }
    return CreateAccountSet(cn, content, errText);
}

bool CreateAccountSetAt(const QString &path, AccountSetContent content, QString &errText)
{
    return vl::IsServerUri(path) ? CreateServerAccountSet(path, content, errText)
                                 : CreateAccountSetFile(path, content, errText);
}

bool CreateAccountSetFile(const QString &path, AccountSetContent content, QString &errText)
{
    if (QFileInfo::exists(path)) {
        errText = QStringLiteral("文件“%1”已经存在。").arg(path);
        return false;
    }
    // Built under a temporary name and put in place only when complete: a run that is killed
    // half-way leaves no empty or table-less file under the account set's name.
    vl::CopyTempFile building;
    if (!building.create(QFileInfo(path).absolutePath(), errText))
        return false;
    {
        vl::DbConnection cn(building.path(), DbPassword, QStringLiteral("KV_CREATE"));
        if (!cn.isOpen()) {
            errText = cn.errorText();
            return false;
        }
        if (!CreateAccountSet(cn, content, errText))
            return false;
    }
    // A new account set is its owner's alone, whatever the umask.
    vl::MakeFilePrivate(building.path());
    building.unlock();
    if (!PutInPlaceWithoutReplacing(building.path(), path)) {
        const int error = errno;
        errText = error == EEXIST ? QStringLiteral("文件“%1”已经存在。").arg(path)
                                  : QStringLiteral("无法写入“%1”：%2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    building.keep();
    return true;
}

bool RunSchemaStatements(vl::DbConnection &cn, const QStringList &statements, QString &errText)
{
    for (const QString &sql : statements) {
        if (!cn.exec(sql).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    return true;
}

}  // namespace kv
