/*
 * Adapts the account set's SQL for a PostgreSQL server. ServerTableSql rewrites a file's table
 * definitions into server column types. The schema number lives in the table kv_schema_version and
 * is read and written here, an advisory lock serialises upgrades, and the functions in kFunctions
 * let shared statements run unchanged. Every call works on the caller's connection and joins its
 * transaction. A failure copies the connection's errorText() into errText.
 */
#include "app/data/ServerSchema.h"

#include "app/data/Schema.h"

#include "syscom/sqlcipher/DbConnection.h"

#include <QRegularExpression>

namespace kv {

namespace {

// The functions of a file's driver, written for the server, in SQL so the server inlines them
// into plain date arithmetic.
const char *const kFunctions[] = {
    "create extension if not exists citext",
    "create or replace function year(timestamp) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(year from $1)::integer $$",
    "create or replace function month(timestamp) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(month from $1)::integer $$",
    "create or replace function day(timestamp) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(day from $1)::integer $$",
    "create or replace function year(date) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(year from $1)::integer $$",
    "create or replace function month(date) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(month from $1)::integer $$",
    "create or replace function day(date) returns integer language sql immutable strict parallel safe"
    " as $$ select extract(day from $1)::integer $$",
    // instr() finds text as it is written, like SQLite's.
    "create or replace function instr(text, text) returns integer language sql immutable strict parallel safe"
    " as $$ select strpos($1, $2) $$",
    // substr() of a date reads its ISO text, as a file stores it.
    "create or replace function substr(date, integer, integer) returns text language sql immutable strict"
    " parallel safe as $$ select substr(to_char($1, 'YYYY-MM-DD'), $2, $3) $$",
    "create or replace function substr(timestamp, integer, integer) returns text language sql immutable strict"
    " parallel safe as $$ select substr(to_char($1, 'YYYY-MM-DD HH24:MI:SS'), $2, $3) $$",
    // format(date, pattern) with the letters y, m, d, h, n (minutes) and s; m and mm stand for
    // minutes right after an hour or right before seconds ("yyyy-mm-dd hh:mm:ss").
    "create or replace function format(timestamp, text) returns text language plpgsql immutable strict"
    " parallel safe as $$\n"
    "declare p text := lower($2); result text := ''; i int := 1; c text; n int; prev text := ''; nxt text;"
    " j int; part text;\n"
    "begin\n"
    "  while i <= length(p) loop\n"
    "    c := substr(p, i, 1); n := 1;\n"
    "    while i + n <= length(p) and substr(p, i + n, 1) = c loop n := n + 1; end loop;\n"
    "    if c = 'm' and n <= 2 then\n"
    "      nxt := ''; j := i + n;\n"
    "      while j <= length(p) loop\n"
    "        if position(substr(p, j, 1) in 'ymdhns') > 0 then nxt := substr(p, j, 1); exit; end if;\n"
    "        j := j + 1;\n"
    "      end loop;\n"
    "      if prev = 'h' or nxt = 's' then c := 'n'; end if;\n"
    "    end if;\n"
    "    if position(c in 'ymdhns') > 0 then\n"
    "      part := case c when 'y' then (case when n >= 3 then 'YYYY' else 'YY' end)\n"
    "                     when 'm' then (case when n >= 2 then 'MM' else 'FMMM' end)\n"
    "                     when 'd' then (case when n >= 2 then 'DD' else 'FMDD' end)\n"
    "                     when 'h' then (case when n >= 2 then 'HH24' else 'FMHH24' end)\n"
    "                     when 'n' then (case when n >= 2 then 'MI' else 'FMMI' end)\n"
    "                     else (case when n >= 2 then 'SS' else 'FMSS' end) end;\n"
    "      result := result || to_char($1, part); prev := c;\n"
    "    else\n"
    "      result := result || substr($2, i, n);\n"
    "    end if;\n"
    "    i := i + n;\n"
    "  end loop;\n"
    "  return result;\n"
    "end $$",
    "create or replace function format(date, text) returns text language sql immutable strict parallel safe"
    " as $$ select format($1::timestamp, $2) $$",
    // Numbers: "0.00", "#,##0.00" and the like.
    "create or replace function format(double precision, text) returns text language sql immutable strict"
    " parallel safe as $$ select case when $2 ~ '^[#,0]*(\\.[0#]+)?$' and $2 <> ''"
    " then to_char($1, (case when position(',' in $2) > 0 then 'FM999G999G999G999G990' else 'FM999999999999999990' end)"
    " || (case when position('.' in $2) > 0 then 'D' || repeat('0', length(split_part($2, '.', 2))) else '' end))"
    " else $1::text end $$",
    // A date written as text ('2024-03-07' in a query's condition).
    "create or replace function format(text, text) returns text language sql stable strict parallel safe"
    " as $$ select case when $1 ~ '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}' then format($1::timestamp, $2) else $1 end $$",
};

}  // namespace

QString ServerTableSql(const QString &fileTableSql)
{
    // One rewrite: every match of pattern in the statement becomes replacement.
    struct Rule {
        QRegularExpression pattern;
        QString replacement;
    };
    // Built on the first call only, so the patterns are compiled once.
    static const QList<Rule> rules = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        // Order matters: the autoincrement rule must run before the bare integer rule, or the text
        // would read "bigint primary key autoincrement" and never match. Example: "id integer
        // primary key autoincrement, n INTEGER, d datetime" becomes "id bigserial primary key, n
        // bigint, d timestamp". \b leaves words such as "realm" untouched.
        return QList<Rule>{
            {QRegularExpression(QStringLiteral("\\btext\\s+collate\\s+nocase\\b"), ci), QStringLiteral("citext")},
            {QRegularExpression(QStringLiteral("\\binteger\\s+primary\\s+key\\s+autoincrement\\b"), ci),
             QStringLiteral("bigserial primary key")},
            {QRegularExpression(QStringLiteral("\\binteger\\b"), ci), QStringLiteral("bigint")},
            {QRegularExpression(QStringLiteral("\\breal\\b"), ci), QStringLiteral("double precision")},
            {QRegularExpression(QStringLiteral("\\bdatetime\\b"), ci), QStringLiteral("timestamp")},
        };
    }();
    QString sql = fileTableSql;
    // Each rule runs over the whole text, and each later rule sees the output of the earlier ones.
    for (const Rule &rule : rules)
        sql.replace(rule.pattern, rule.replacement);
    return sql;
}

int ServerSchemaVersion(vl::DbConnection &cn, QString &errText)
{
    // to_regclass gives null rather than an error for an unknown name, so asking does not abort
    // the caller's transaction. The code reads an invalid value as a failed query.
    const QVariant present = cn.scalar(QStringLiteral("select to_regclass('kv_schema_version') is not null"));
    if (!present.isValid()) {
        errText = cn.errorText();
        return -1;
    }
    if (!present.toBool())
        return 0;  // an account set made before the server kept versions
    // coalesce turns an empty table into 0. If several rows exist, max takes the highest.
    const QVariant version = cn.scalar(QStringLiteral("select coalesce(max(version),0) from kv_schema_version"));
    if (!version.isValid()) {
        errText = cn.errorText();
        return -1;
    }
    return version.toInt();
}

bool WriteServerSchemaVersion(vl::DbConnection &cn, int version, QString &errText)
{
    // The table is created if missing and then emptied, so after the insert it holds one row.
    // Writing 5 twice leaves a single row of 5.
    if (!RunSchemaStatements(cn,
                {QStringLiteral("create table if not exists kv_schema_version (version integer not null)"),
                 QStringLiteral("delete from kv_schema_version")},
                errText))
        return false;
    // The version is bound as a "?" value, and an inactive query means the insert failed.
    if (!cn.exec(QStringLiteral("insert into kv_schema_version(version) values(?)"), {version}).isActive()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

// pg_advisory_xact_lock waits until it is granted and releases when the transaction ends. Outside
// an explicit transaction, that end is the statement's own, so the lock would be released at once.
bool LockServerSchema(vl::DbConnection &cn, QString &errText)
{
    // A lock of the transaction, on a number of the program's own: it needs no table, so it also
    // serves an account set that has no version table yet.
    return RunSchemaStatements(cn, {QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSchemaLockKey)}, errText);
}

bool SetServerBirthMonthDays(vl::DbConnection &cn, QString &errText)
{
    // "is distinct from" compares nulls as values. A null birthDate therefore clears a stale
    // birthMonthDay, and rows that already match are skipped, so a rerun writes nothing. Example:
    // birthDate 1990-07-04 gives "07-04".
    return RunSchemaStatements(cn,
                  {QStringLiteral("update Acustom set birthMonthDay=to_char(birthDate,'MM-DD')"
                                  " where birthMonthDay is distinct from to_char(birthDate,'MM-DD')")},
                  errText);
}

bool CreateServerFunctions(vl::DbConnection &cn, QString &errText)
{
    // Stops at the first statement that fails; those already run stay unless the caller rolls
    // back. The citext extension comes first, and the date and text forms of format() call
    // format(timestamp, text), which appears earlier in the array. In that function, a run of one
    // or two m's is read as minutes when it follows an h or comes before an s. So in "yyyy-mm-dd
    // hh:mm:ss" the first mm is the month and the second is the minutes.
    for (const char *sql : kFunctions) {
        if (!cn.exec(QString::fromUtf8(sql)).isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    return true;
}

}  // namespace kv
