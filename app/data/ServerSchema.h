#pragma once
// What an account set needs on a PostgreSQL server beyond the tables of a file: the same tables
// with the server's names for their column types (dates in date and timestamp columns), its
// schema version, and the functions a file's driver gives SQL (year(), month(), day(), format(),
// instr(), substr() over dates) created in the database's own schema, so that statements read
// the same on both engines. No index uses them: the indexes are on plain columns, as in a file.
//
// Case-insensitive text (codes, names, counter names, passwords) is the citext type, which
// compares, orders and matches LIKE patterns without regard to case, as a file's "collate
// nocase" columns do; an index on such a column serves the case-insensitive comparison.
#include <QString>
#include <QStringList>

namespace vl {
class DbConnection;
}

namespace kv {

// A table definition of a file's schema written for the server: "text collate nocase" is
// citext, an automatic number a bigserial, integer bigint, real double precision, datetime
// timestamp.
QString ServerTableSql(const QString &fileTableSql);

// The schema version of a server account set (see Schema.h): a database has no header field like
// a file's PRAGMA user_version, so the number is the one row of the table kv_schema_version,
// which only a server account set has. An account set without that table is at version 0.
// -1 with `errText` when it cannot be read.
int ServerSchemaVersion(vl::DbConnection &cn, QString &errText);
// Writes `version` (creating the table when it is missing), inside the caller's transaction.
bool WriteServerSchemaVersion(vl::DbConnection &cn, int version, QString &errText);
// Makes a second program upgrading the same server account set wait until this transaction
// ends (a file's write transaction does so by itself).
bool LockServerSchema(vl::DbConnection &cn, QString &errText);
inline constexpr qint64 kSchemaLockKey = 0x4b656c76;  // "Kelv"
// Sets every customer's birthMonthDay from birthDate ("MM-DD"); a server keeps birth dates in a
// date column, so nothing else needs rewriting (NormaliseStoredDates on a server).
bool SetServerBirthMonthDays(vl::DbConnection &cn, QString &errText);

// Creates the citext type (a trusted extension: the database's owner may add it) and the
// functions, on `cn` (inside the caller's transaction when one is open). False with `errText`.
bool CreateServerFunctions(vl::DbConnection &cn, QString &errText);

}  // namespace kv
