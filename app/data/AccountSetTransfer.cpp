/*
 * Copies an account set row by row between engines: file to server, server to file, file to file
 * or server to server. TransferAccountSet runs the cheap checks first, opens the source, and has
 * checkSource confirm it is an account set, upgrading an older schema. It then passes the open
 * source to copyToFile or copyToServer. Each of those prepares the target's schema inside one
 * transaction and calls copyRows. copyRows reads the source in one snapshot, plans the tables from
 * the target's own list, empties them, copies every row through RowCopy and carries the automatic
 * numbers over. Every failure returns a TransferResult and leaves the user's sentence in errText.
 */
#include "app/data/AccountSetTransfer.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/data/ServerSchema.h"
#include "app/data/SqlDialect.h"
#include "app/data/TableColumns.h"
#include "syscom/files/PrivateFiles.h"
#include "syscom/sqlcipher/AccountSetCopy.h"
#include "syscom/sqlcipher/CopyTempFile.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

// Joins a message's lead sentence to the driver's or helper's description on the next line.
const QString kNewLine = QStringLiteral("\n");
// The table whose presence makes a database an account set (as start-up checks it).
const QString kMarkerTable = QStringLiteral("ACustomOperation");
// The server's schema version is the target's own, written by its schema steps.
const QString kServerVersionTable = QStringLiteral("kv_schema_version");

// Every path or URI that a message shows for a source or a server target passes through
// vl::WithoutPassword first.
QString shown(const QString &path) { return vl::WithoutPassword(path); }

// Sets the message and hands back the result, so each refusal is a single return statement.
TransferResult failWith(QString &errText, TransferResult result, const QString &text)
{
    errText = text;
    return result;
}

// The account set's tables, in order of name (the names as the engine spells them). Nothing on
// failure, with cn.errorText() telling why.
std::optional<QStringList> tableNames(vl::DbConnection &cn)
{
    // The rows are sorted case-insensitively, so the copy order is stable whichever engine lists
    // them. For example, "idtable", "Acustom" and "cssz" come back as Acustom, cssz, idtable.
    QSqlQuery q = cn.exec(sql::TableNames(cn));
    if (!q.isActive())
        return std::nullopt;
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Names are compared without regard to case, since one engine may spell a table "ACustomOperation"
// and the other "acustomoperation".
bool containsName(const QStringList &names, const QString &name) { return names.contains(name, Qt::CaseInsensitive); }

// The columns of `table` in the order of the table, with their types. Nothing on failure.
std::optional<QSqlRecord> columnsOf(vl::DbConnection &cn, const QString &table)
{
    // The names are the engine's own (tableNames), never user text.
    QSqlQuery q = cn.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
    // "where 1=0" returns no rows, but the record still carries every column's name and type.
    if (!q.isActive())
        return std::nullopt;
    return q.record();
}

bool sameServerDatabase(const QString &a, const QString &b)
{
    const vl::ServerAddress x = vl::ParseServerUri(a);
    const vl::ServerAddress y = vl::ParseServerUri(b);
    const auto host = [](const QString &h) { return h.isEmpty() || h == QLatin1String("127.0.0.1") ? QStringLiteral("localhost") : h.toLower(); };
    const auto port = [](int p) { return p < 0 ? 5432 : p; };
    const auto database = [](const vl::ServerAddress &s) { return s.database.isEmpty() ? s.user : s.database; };
    return host(x.host) == host(y.host) && port(x.port) == port(y.port) && database(x) == database(y);
}

// A file and a server are never the same account set. Files match on identical path text, or
// through vl::IsSameFile when two spellings reach one file.
bool sameAccountSet(const QString &source, const QString &target)
{
    const bool server = vl::IsServerUri(source);
    if (server != vl::IsServerUri(target))
        return false;
    return server ? sameServerDatabase(source, target) : (source == target || vl::IsSameFile(source, target));
}

// Opens nothing: checks that `src` holds an account set this program can read, bringing one of
// an earlier version up to date.
TransferResult checkSource(vl::DbConnection &src, QString &errText)
{
    // The checks run in order: the tables are readable, the marker table is present, the schema
    // version is readable and not newer, and an older schema is upgraded.
    const std::optional<QStringList> tables = tableNames(src);
    if (!tables)
        return failWith(errText, TransferResult::SourceUnopened,
                        QStringLiteral("无法读取源帐套“%1”：").arg(shown(src.path())) + kNewLine + src.errorText());
    if (!containsName(*tables, kMarkerTable))
        return failWith(errText, TransferResult::SourceNotAccountSet,
                        src.isServer() ? NoAccountSetOnServerText(src.path())
                                       : QStringLiteral("文件“%1”不是帐套（没有表 ACustomOperation）。").arg(src.path()));
    QString why;
    const int version = SchemaVersion(src, why);
    // A negative version means it could not be read; `why` holds the reason.
    if (version < 0)
        return failWith(errText, TransferResult::Failed,
                        QStringLiteral("无法读取源帐套的结构版本：") + kNewLine + why);
    // The target is always built at LatestSchemaVersion and filled column by column, so a newer
    // source might hold columns that the target has no place for.
    if (version > LatestSchemaVersion())
        return failWith(errText, TransferResult::Failed,
                        QStringLiteral("源帐套由较新版本的程序建立（结构第 %1 版），本程序只能复制到第 %2 版的帐套。")
                            .arg(version)
                            .arg(LatestSchemaVersion()));
    // The upgrade changes the source itself, before anything is copied.
    if (version < LatestSchemaVersion() && !UpgradeSchema(src, why))
        return failWith(errText, TransferResult::Failed, QStringLiteral("源帐套无法更新到当前的结构：") + kNewLine + why);
    return TransferResult::Done;
}

// Reads the source in one snapshot: no other user's save lands half-way through the copy.
bool beginReading(vl::DbConnection &src, std::optional<vl::Transaction> &tx)
{
    // On a server the isolation level is set as the transaction's first statement. PostgreSQL
    // accepts SET TRANSACTION only before any query in the transaction, and planTables has not yet
    // run.
    tx.emplace(src);
    if (!tx->isActive())
        return false;
    if (src.isServer())
        return src.exec(QStringLiteral("set transaction isolation level repeatable read, read only")).isActive();
    // A file's read transaction takes its snapshot at the first read.
    return true;
}

// ---- automatic numbers (a key the engine numbers itself, as cssz.id) ----------------------

// The last automatic number `table` gave, 0 when it has none.
qint64 lastAutomaticNumber(vl::DbConnection &cn, const QString &table, const QString &key)
{
    // pg_get_serial_sequence gives Null for a column with no sequence. A sequence never used has a
    // Null last_value, which coalesce turns into 0. The sequence is matched through regclass, so
    // quoted names match too.
    if (cn.isServer()) {
        const QVariant sequence = cn.scalar(QStringLiteral("select pg_get_serial_sequence(?,?)"), {table.toLower(), key.toLower()});
        if (!sequence.isValid() || sequence.isNull())
            return 0;
        const QVariant last = cn.scalar(
            QStringLiteral("select coalesce(s.last_value,0) from pg_sequences as s"
                           " where cast(quote_ident(s.schemaname)||'.'||quote_ident(s.sequencename) as regclass)"
                           " = cast(? as regclass)"),
            {sequence});
        return last.isValid() ? last.toLongLong() : 0;
    }
    // sqlite_sequence exists only once some table with AUTOINCREMENT has been created, and a table
    // with no row in it has given no number yet.
    const QVariant present = cn.scalar(QStringLiteral("select count(*) from sqlite_master where name='sqlite_sequence'"));
    if (present.toLongLong() == 0)
        return 0;
    const QVariant last = cn.scalar(QStringLiteral("select seq from sqlite_sequence where lower(name)=lower(?)"), {table});
    return last.isValid() ? last.toLongLong() : 0;
}

// Makes the next automatic number of `table` on the target follow `last`. A table without
// automatic numbers is left alone.
bool continueAutomaticNumbers(vl::DbConnection &cn, const QString &table, const QString &key, qint64 last)
{
    // On a server, an invalid result means the query failed. A Null result means the column has no
    // sequence, so there is nothing to set.
    if (cn.isServer()) {
        const QVariant sequence = cn.scalar(QStringLiteral("select pg_get_serial_sequence(?,?)"), {table.toLower(), key.toLower()});
        if (!sequence.isValid())
            return false;
        if (sequence.isNull())
            return true;
        // A sequence never used starts at 1; one at `last` hands out last + 1 next.
        return cn.exec(QStringLiteral("select setval(cast(? as regclass), ?, ?)"),
                       {sequence, std::max<qint64>(last, 1), last > 0})
            .isActive();
    }
    // In a file, only tables whose CREATE text contains "autoincrement" keep a counter in
    // sqlite_sequence.
    const QVariant numbered = cn.scalar(
        QStringLiteral("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"
                       " and lower(sql) like '%autoincrement%'"),
        {table});
    if (!numbered.isValid())
        return false;
    if (numbered.toLongLong() == 0)
        return true;
    QSqlQuery update = cn.exec(QStringLiteral("update sqlite_sequence set seq=? where lower(name)=lower(?)"), {last, table});
    if (!update.isActive())
        return false;
    // When no row was updated, the table has no counter row yet. One is inserted only for last >
    // 0, because without a row the numbering starts at 1 anyway.
    return update.numRowsAffected() > 0 || last <= 0
        || cn.exec(QStringLiteral("insert into sqlite_sequence(name,seq) values(?,?)"), {table, last}).isActive();
}

// ---- rows --------------------------------------------------------------------------------

struct TablePlan {
    QString table;
    TableColumns columns;  // the target's columns, which the source has too
    QList<QMetaType> types;  // the target's type of each of them
};

// A value of the source as the target takes it. A file keeps any text in any column: an empty
// text in a date or number column means "no value", which a server says with NULL.
QVariant targetValue(const vl::DbConnection &dst, const QVariant &value, const QMetaType &type)
{
    // Turns a blank text headed for a server's non-text column into a typed Null. For example, ""
    // or "  " in a date column becomes Null. A file target gets every value unchanged.
    if (dst.isServer() && value.typeId() == QMetaType::QString && type.id() != QMetaType::QString
        && value.toString().trimmed().isEmpty())
        return QVariant(type);
    return value;
}

bool planTables(vl::DbConnection &src, vl::DbConnection &dst, QList<TablePlan> &plans, qint64 &rows, QString &errText)
{
    // The target's tables drive the plan. Source tables that the target lacks are ignored, and a
    // table the target has but the source lacks fails the copy. The same holds for columns: source
    // columns the target lacks are dropped. `rows` sums the source's row counts to give the
    // progress total.
    const std::optional<QStringList> targetTables = tableNames(dst);
    const std::optional<QStringList> sourceTables = tableNames(src);
    if (!targetTables || !sourceTables) {
        errText = !targetTables ? dst.errorText() : src.errorText();
        return false;
    }
    rows = 0;
    for (const QString &table : *targetTables) {
        // The target's own schema steps wrote its version table, so copying the source's rows into
        // it would be wrong.
        if (table.compare(kServerVersionTable, Qt::CaseInsensitive) == 0)
            continue;
        // Derived from the customers: the target's own triggers mark every customer copied in.
        if (containsName(kDerivedTables, table))
            continue;
        if (!containsName(*sourceTables, table)) {
            errText = QStringLiteral("源帐套中没有表 %1。").arg(table);
            return false;
        }
        const std::optional<QSqlRecord> target = columnsOf(dst, table);
        const std::optional<QSqlRecord> source = columnsOf(src, table);
        if (!target || !source) {
            errText = !target ? dst.errorText() : src.errorText();
            return false;
        }
        QStringList names;
        QList<QMetaType> types;
        for (int i = 0; i < target->count(); ++i) {
            const QString column = target->fieldName(i);
            if (source->indexOf(column) < 0) {
                errText = QStringLiteral("源帐套的表 %1 中没有列 %2。").arg(table, column);
                return false;
            }
            names << column;
            types << target->field(i).metaType();
        }
        const QVariant count = src.scalar(QStringLiteral("select count(*) from ") + table);
        if (!count.isValid()) {
            errText = src.errorText();
            return false;
        }
        rows += count.toLongLong();
        // The table's first column in target order becomes the key. It is the one reported in a
        // refused row and the one examined for automatic numbers.
        plans << TablePlan{table, TableColumns{table, names.first(), names.mid(1)}, types};
    }
    return true;
}

// Copies one planned table at a time. m_done runs on across tables, so progress counts rows of the
// whole copy.
class RowCopy
{
public:
    RowCopy(vl::DbConnection &src, vl::DbConnection &dst, const TransferOptions &options, qint64 total)
        : m_src(src), m_dst(dst), m_options(options), m_total(total)
    {
    }

    bool copy(const TablePlan &plan, QString &errText)
    {
        // The key followed by the other columns is exactly the target's field order, so bind index
        // i matches plan.types[i].
        const QStringList names = QStringList{plan.columns.key} + plan.columns.columns;
        QSqlQuery read(m_src.database());
        read.setForwardOnly(true);  // the rows are read as they come, not held in memory
        if (!read.exec(plan.columns.selectSql(names)))
            return fail(errText, QStringLiteral("无法读取源帐套的表 %1：").arg(plan.table), read.lastError());
        QSqlQuery write(m_dst.database());
        if (!write.prepare(plan.columns.insertSql(names)))
            return fail(errText, QStringLiteral("无法写入目标帐套的表 %1：").arg(plan.table), write.lastError());
        while (read.next()) {
            for (int i = 0; i < names.size(); ++i)
                write.bindValue(i, targetValue(m_dst, read.value(i), plan.types[i]));
            // The message names the row by its key value, for example "表 cssz 中 id=42".
            if (!write.exec())
                return fail(errText,
                            QStringLiteral("目标帐套不接受表 %1 中 %2=%3 的一行：")
                                .arg(plan.table, plan.columns.key, read.value(0).toString()),
                            write.lastError());
            ++m_done;
            // A progress call comes after each full step. With rowsPerStep 1000 it comes at 1000,
            // 2000 and so on; a step of 0 or less sends no step calls.
            if (m_options.progress && m_options.rowsPerStep > 0 && m_done % m_options.rowsPerStep == 0)
                m_options.progress(m_done, m_total);
        }
        // next() returns false both at the end and on a read error; lastError tells the two apart.
        if (read.lastError().isValid())
            return fail(errText, QStringLiteral("无法读取源帐套的表 %1：").arg(plan.table), read.lastError());
        return true;
    }

    void finished()
    {
        // The closing call reports done == total even when the total is not a multiple of the
        // step.
        if (m_options.progress)
            m_options.progress(m_total, m_total);
    }

private:
    static bool fail(QString &errText, const QString &lead, const QSqlError &error)
    {
        errText = lead + kNewLine + vl::describeError(error);
        return false;
    }

    vl::DbConnection &m_src;
    vl::DbConnection &m_dst;
    const TransferOptions &m_options;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

// Empties the target's tables (inside the caller's transaction) and writes every row of the
// source into them, then carries the automatic numbers over.
bool copyRows(vl::DbConnection &src, vl::DbConnection &dst, const TransferOptions &options, QString &errText)
{
    // The snapshot starts before planning, so the row counts and the rows copied come from the
    // same state.
    std::optional<vl::Transaction> reading;
    if (!beginReading(src, reading)) {
        errText = src.errorText();
        return false;
    }
    QList<TablePlan> plans;
    qint64 total = 0;
    if (!planTables(src, dst, plans, total, errText))
        return false;
    // Every target table is emptied before any insert, because a replaced server account set still
    // holds its old rows. The deletes run in the caller's transaction, so a failure keeps those
    // rows.
    for (const TablePlan &plan : plans) {
        if (!dst.exec(QStringLiteral("delete from ") + plan.table).isActive()) {
            errText = dst.errorText();
            return false;
        }
    }
    RowCopy rows(src, dst, options, total);
    for (const TablePlan &plan : plans) {
        if (!rows.copy(plan, errText))
            return false;
    }
    // The next number follows whichever is higher: the source's counter or the highest key copied.
    // For example, if the source counter is 120 after deleting ids 119 and 120, and the highest
    // copied id is 118, then last is 120 and the target's next id is 121.
    for (const TablePlan &plan : plans) {
        const QString &key = plan.columns.key;
        // A key of text (idtable's counter names) is no number.
        const QVariant highest = dst.scalar(QStringLiteral("select max(%1) from %2").arg(key, plan.table));
        // A Null maximum means the table is empty, so the source's counter alone decides.
        const bool numbered = highest.typeId() != QMetaType::QString && !highest.isNull();
        const qint64 last = std::max(lastAutomaticNumber(src, plan.table, key), numbered ? highest.toLongLong() : 0);
        if (!continueAutomaticNumbers(dst, plan.table, key, last)) {
            errText = dst.errorText();
            return false;
        }
    }
    rows.finished();
    return true;
}

// ---- targets -----------------------------------------------------------------------------

// Renames `from` to `to`; over an existing `to` only when `replace`.
bool putInPlace(const QString &from, const QString &to, bool replace)
{
    if (!replace)
        return PutInPlaceWithoutReplacing(from, to);
    // std::rename sets errno on failure, and copyToFile reads it.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

TransferResult copyToFile(vl::DbConnection &src, const QString &target, const TransferOptions &options, QString &errText)
{
    // An existing file is replaced only if it is an account set and replace was asked for. Its
    // connections are closed first.
    const bool exists = QFileInfo::exists(target);
    if (exists) {
        if (FindTable(target, kMarkerTable) != TableCheck::Present)
            return failWith(errText, TransferResult::TargetNotAccountSet,
                            QStringLiteral("文件“%1”已经存在，但不是帐套，不会被覆盖。").arg(target));
        if (!options.replace)
            return failWith(errText, TransferResult::TargetHoldsAccountSet,
                            QStringLiteral("文件“%1”已经是一个帐套。").arg(target));
        QString why;
        if (!vl::CloseConnectionsTo(target, why))
            return failWith(errText, TransferResult::Failed, why);
    }
    // Built under a temporary name beside the target and put in place only when complete.
    vl::CopyTempFile building;
    QString why;
    // The temporary file sits in the target's folder, because a rename works only within one file
    // system.
    if (!building.create(QFileInfo(target).absolutePath(), why))
        return failWith(errText, TransferResult::Failed, QStringLiteral("无法写入“%1”：").arg(target) + kNewLine + why);
    {
        vl::DbConnection dst(building.path(), DbPassword, QStringLiteral("KV_CREATE"));
        if (!dst.isOpen())
            return failWith(errText, TransferResult::Failed, QStringLiteral("无法写入“%1”：").arg(target) + kNewLine + dst.errorText());
        vl::Transaction tx(dst);
        // The schema is created in the same transaction as the rows, so one commit writes both.
        if (!tx.isActive() || !CreateAccountSet(dst, AccountSetContent::Empty, why))
            return failWith(errText, TransferResult::Failed,
                            QStringLiteral("无法在“%1”建立帐套：").arg(target) + kNewLine + (why.isEmpty() ? dst.errorText() : why));
        if (!copyRows(src, dst, options, why))
            return failWith(errText, TransferResult::Failed, why);
        if (!tx.commit())
            return failWith(errText, TransferResult::Failed, QStringLiteral("无法写入“%1”：").arg(target) + kNewLine + dst.errorText());
    }
    vl::MakeFilePrivate(building.path());
    building.unlock();
    if (!putInPlace(building.path(), target, exists)) {
        // errno is saved at once, before later calls can change it. EEXIST means a file appeared
        // at the target while replace was not asked for.
        const int error = errno;
        return failWith(errText, error == EEXIST ? TransferResult::TargetHoldsAccountSet : TransferResult::Failed,
                        error == EEXIST ? QStringLiteral("文件“%1”已经存在。").arg(target)
                                        : QStringLiteral("无法写入“%1”：%2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    // keep is reached only after the rename has succeeded.
    building.keep();
    return TransferResult::Done;
}

TransferResult copyToServer(vl::DbConnection &src, const QString &target, const TransferOptions &options, QString &errText)
{
    // The whole server copy, including schema creation or upgrade, runs in the one transaction
    // below.
    vl::DbConnection dst(target, DbPassword);
    if (!dst.isOpen())
        return failWith(errText, TransferResult::TargetUnopened,
                        QStringLiteral("无法连接目标服务器帐套“%1”：").arg(shown(target)) + kNewLine + dst.errorText());
    // One transaction: another user sees the old account set or the new one, never a mixture,
    // and a failure leaves the old one. A second program upgrading the set waits for it.
    vl::Transaction tx(dst);
    QString why;
    if (!tx.isActive() || !LockServerSchema(dst, why))
        return failWith(errText, TransferResult::Failed, why.isEmpty() ? dst.errorText() : why);
    const std::optional<QStringList> tables = tableNames(dst);
    if (!tables)
        return failWith(errText, TransferResult::Failed, dst.errorText());
    // An existing account set is upgraded to the latest schema before being replaced, so the
    // tables planned from it match what this program writes. A negative version fails with `why`.
    if (containsName(*tables, kMarkerTable)) {
        if (!options.replace)
            return failWith(errText, TransferResult::TargetHoldsAccountSet,
                            QStringLiteral("服务器数据库“%1”中已经有一个帐套。").arg(shown(target)));
        const int version = SchemaVersion(dst, why);
        if (version > LatestSchemaVersion())
            return failWith(errText, TransferResult::Failed,
                            QStringLiteral("目标帐套由较新版本的程序建立（结构第 %1 版），不能用本程序替换。").arg(version));
        if (version < 0 || !UpgradeSchema(dst, why))
            return failWith(errText, TransferResult::Failed, why);
    } else if (!CreateAccountSet(dst, AccountSetContent::Empty, why)) {
        return failWith(errText, TransferResult::Failed,
                        QStringLiteral("无法在服务器数据库“%1”中建立帐套：").arg(shown(target)) + kNewLine + why);
    }
    if (!copyRows(src, dst, options, why))
        return failWith(errText, TransferResult::Failed, why);
    if (!tx.commit())
        return failWith(errText, TransferResult::Failed, dst.errorText());
    return TransferResult::Done;
}

}  // namespace

TransferResult TransferAccountSet(const QString &source, const QString &target, const TransferOptions &options,
                                  QString &errText)
{
    // The cheap checks come before opening anything. Rejecting source == target here also keeps
    // copyRows from deleting the very rows it is about to read.
    if (!vl::IsServerUri(source) && !QFileInfo(source).isFile())
        return failWith(errText, TransferResult::SourceMissing, QStringLiteral("帐套文件“%1”不存在。").arg(source));
    if (sameAccountSet(source, target))
        return failWith(errText, TransferResult::SameAccountSet, QStringLiteral("源帐套与目标帐套是同一个帐套。"));
    vl::DbConnection src(source, DbPassword);
    if (!src.isOpen())
        return failWith(errText, TransferResult::SourceUnopened,
                        QStringLiteral("无法打开源帐套“%1”：").arg(shown(source)) + kNewLine + src.errorText());
    const TransferResult checked = checkSource(src, errText);
    if (checked != TransferResult::Done)
        return checked;
    return vl::IsServerUri(target) ? copyToServer(src, target, options, errText)
                                   : copyToFile(src, target, options, errText);
}

}  // namespace kv
