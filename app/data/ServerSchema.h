#pragma once
// What an account set needs on a PostgreSQL server beyond the tables of a file: the same tables
// with the server's names for their column types, and the functions the stored SQL relies on
// (year(), month(), day(), format(), instr(), substr() over dates) created in the database's
// own schema, so that its indexes and statements read the same on both engines.
//
// Case-insensitive text (codes, names, counter names, passwords) is the citext type, which
// compares, orders and matches LIKE patterns without regard to case, as a file's "collate
// nocase" columns do; an index on such a column serves the case-insensitive comparison.
#include <QString>

namespace vl {
class DbConnection;
}

namespace kv {

// A table definition of a file's schema written for the server: "text collate nocase" is
// citext, an automatic number a bigserial, integer bigint, real double precision, datetime
// timestamp.
QString ServerTableSql(const QString &fileTableSql);

// Creates the citext type (a trusted extension: the database's owner may add it) and the
// functions, on `cn` (inside the caller's transaction when one is open). False with `errText`.
bool CreateServerFunctions(vl::DbConnection &cn, QString &errText);

}  // namespace kv
