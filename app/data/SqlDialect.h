#pragma once
// Where the two engines of an account set (the encrypted file, a PostgreSQL server) want
// different SQL text, the stores take it from here, so the difference is said once. Both
// engines read everything else the same: "?" values, LIMIT, year()/month()/day()/format(),
// case-insensitive text, like ... escape.
#include "syscom/sqlcipher/DbConnection.h"

#include <QString>

namespace kv::sql {

// "insert into <rest>" that adds nothing, without an error, when the row would repeat a unique
// key (a counter another user created at the same moment).
inline QString InsertIfAbsent(const vl::DbConnection &cn, const QString &rest)
{
    return cn.isServer() ? QStringLiteral("insert into %1 on conflict do nothing").arg(rest)
                         : QStringLiteral("insert or ignore into %1").arg(rest);
}

// A column to order the rows of a table without a key in the order they were added.
inline QString InsertionOrder(const vl::DbConnection &cn)
{
    return cn.isServer() ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

// "a <op> b" true when both are equal or both are null.
inline QString SameValue(const vl::DbConnection &cn)
{
    return cn.isServer() ? QStringLiteral("is not distinct from") : QStringLiteral("is");
}

// Lists the names of the indexes an account set holds.
inline QString IndexNames(const vl::DbConnection &cn)
{
    return cn.isServer() ? QStringLiteral("select indexname from pg_indexes where schemaname=current_schema()")
                         : QStringLiteral("select name from sqlite_master where type='index'");
}

// Ends a select of rows the transaction relies on: on a server they stay locked until it ends,
// shared (others may lock them so too) or for a change or deletion (others wait). A file's write
// transaction holds the whole file, so there nothing is added.
inline QString KeepRowsShared(const vl::DbConnection &cn) { return cn.isServer() ? QStringLiteral(" for share") : QString(); }
inline QString KeepRowsForChange(const vl::DbConnection &cn)
{
    return cn.isServer() ? QStringLiteral(" for update") : QString();
}

// Lists the names of an account set's tables: on a file neither SQLite's own tables nor a
// virtual table and the tables SQLite keeps behind it (their rows are the virtual table's).
inline QString TableNames(const vl::DbConnection &cn)
{
    return cn.isServer()
        ? QStringLiteral("select tablename from pg_tables where schemaname=current_schema()")
        : QStringLiteral("select m.name from sqlite_master as m where m.type='table'"
                         " and m.name not like 'sqlite\\_%' escape '\\'"
                         " and not exists(select 1 from sqlite_master as v where v.type='table'"
                         " and lower(v.sql) like 'create virtual table%'"
                         " and (m.name=v.name or m.name like v.name || '\\_%' escape '\\'))");
}

}  // namespace kv::sql
