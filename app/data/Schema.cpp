#include "app/data/Schema.h"

#include "app/data/AccountSet.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"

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

// The indexes every account set carries; account sets made before one of them existed get it
// when they are next opened (EnsureIndexes). Today's reminders and birthdays find their rows
// through the indexes on year(), month() and day() (see DateConditions.h).
struct Index {
    const char *name;
    const char *definition;  // the part after "create index <name> on "
};
const Index kIndexes[] = {
    {"ix_acustom_number1", "Acustom(number1)"},
    // The customer tree reads every customer's number and name from this narrow index instead of
    // the whole table.
    {"ix_acustom_name", "Acustom(ID, name1)"},
    // Reminder maintenance reads every customer's number and name from this one.
    {"ix_acustom_number_name", "Acustom(ID, number1, name1)"},
    {"ix_class_custom", "ACustomAndClass(custom_id)"},
    {"ix_class_class", "ACustomAndClass(customclass_id, custom_id)"},
    {"ix_customlb_parent", "CustomLb(parentid)"},
    {"ix_operation_custom", "ACustomOperation(Custom_Id, rq)"},
    {"ix_prompt_rq", "prompt(rq)"},
    {"ix_prompt_day", "prompt(year(rq), month(rq), day(rq))"},
    {"ix_acustom_birthday", "Acustom(month(birthDate), day(birthDate)) where birthday_prompt='Y'"},
    {"ix_cssz_lx", "cssz(lx, sl)"},
};

QString createIndexSql(const Index &index)
{
    return QStringLiteral("create index %1 on %2").arg(QLatin1String(index.name), QLatin1String(index.definition));
}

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

bool CreateAccountSet(vl::DbConnection &cn, AccountSetContent content, QString &errText)
{
    vl::Transaction tx(cn);
    if (!tx.isActive()) {
        errText = cn.errorText();
        return false;
    }
    for (const char *sql : kTables) {
        if (!cn.exec(QString::fromLatin1(sql)).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    for (const Index &index : kIndexes) {
        if (!cn.exec(createIndexSql(index)).isActive()) {
            errText = cn.errorText();
            return false;
        }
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
    if (!tx.commit()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

bool EnsureIndexes(vl::DbConnection &cn, QString &errText)
{
    QStringList present;
    QSqlQuery q = cn.exec(QStringLiteral("select name from sqlite_master where type='index'"));
    if (!q.isActive()) {
        errText = cn.errorText();
        return false;
    }
    while (q.next())
        present << q.value(0).toString();
    q.finish();
    QList<const Index *> missing;
    for (const Index &index : kIndexes) {
        if (!present.contains(QLatin1String(index.name), Qt::CaseInsensitive))
            missing << &index;
    }
    if (missing.isEmpty())
        return true;
    std::optional<vl::Transaction> tx;  // within the caller's transaction when one is open
    if (!cn.inTransaction()) {
        tx.emplace(cn);
        if (!tx->isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    for (const Index *index : missing) {
        if (!cn.exec(createIndexSql(*index)).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    if (tx && !tx->commit()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

namespace {

// Renames `from` to `to` unless `to` exists (then errno is EEXIST).
bool putInPlaceWithoutReplacing(const QString &from, const QString &to)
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

}  // namespace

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
    // A new file gets the permissions the process's umask gives.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(building.path()).constData(), 0666 & ~mask);
    building.unlock();
    if (!putInPlaceWithoutReplacing(building.path(), path)) {
        const int error = errno;
        errText = error == EEXIST ? QStringLiteral("文件“%1”已经存在。").arg(path)
                                  : QStringLiteral("无法写入“%1”：%2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    building.keep();
    return true;
}

}  // namespace kv
