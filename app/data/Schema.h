#pragma once
// The tables of an account set, the rows a new account set starts with, and the schema versions
// that bring an account set made by an earlier version up to date.
//
// Schema versions
// ---------------
// An account set carries in the file the number of the last schema step applied to it (0 for a
// file made before there were steps). Whenever the program opens an account set
// (OpenClientConnection) it applies the steps the file lacks, in order, each in one transaction
// together with its number, so a file is always at one version or the next, never half-way. A new
// account set is the seed's eleven tables with every step applied, so it starts at the latest
// version and old and new files end up alike.
//
// A server account set (PostgreSQL, see ServerSchema.h) goes through the same steps: its number
// is the one row of the table kv_schema_version, and a second program upgrading it at the same
// moment waits for the first. A step whose statements cannot be the same on both engines says
// its server form itself (cn.isServer()): the server keeps dates in date and timestamp columns,
// so step 2 only fills birthMonthDay there.
//
// Adding to the schema (new tables, columns or indexes only; the seed's tables and columns never
// change meaning): append a step to the list in Schema.cpp with the next number, as a function
// on the connection. Write it as plain SQL wherever SQL can say it ("create index if not exists",
// "alter table ... add column"), so that a server engine can run the same statements; no index,
// view or trigger may use a function only this program defines. A step that is on main is never
// changed, reordered or removed: files in use carry its number.
#include <QList>
#include <QString>
#include <QStringList>

namespace vl {
class DbConnection;
}

namespace kv {

// The password of the user account in a new account set; the login shows it as a hint until
// the first successful login.
inline const QString kInitialPassword = QStringLiteral("1");

enum class AccountSetContent {
    Delivered,  // navigation, user, counters, reminder types and a few entries in every lookup list
    Empty,      // the same without lookup-list entries
};

// One step from version `version - 1` to `version`.
struct SchemaStep {
    int version;
    const char *summary;  // what the step brings, for error texts and readers
    // Runs inside the transaction UpgradeSchema opened; false with `errText` set rolls it back.
    bool (*apply)(vl::DbConnection &cn, QString &errText);
};

// Runs `statements` in order on `cn`, stopping at the first that fails (its error in `errText`).
// The steps of both engines are written with it.
bool RunSchemaStatements(vl::DbConnection &cn, const QStringList &statements, QString &errText);

// Every step, in order of version (1, 2, ...).
const QList<SchemaStep> &SchemaSteps();
// The version of a file with every step applied.
int LatestSchemaVersion();

// The version stored in the file (PRAGMA user_version; on a server kv_schema_version), or -1 with `errText` set when it cannot
// be read.
int SchemaVersion(vl::DbConnection &cn, QString &errText);

// Applies the steps the file lacks, in order. Each step runs in a transaction of its own with the
// new version number (within the caller's transaction when one is open); a second program instance
// upgrading at the same moment waits for the first, then finds nothing left to do. A file that is
// up to date (or made by a later version) is only read. Returns false and sets `errText` when a
// step fails (a read-only file, say): the file stays at the last version that completed.
bool UpgradeSchema(vl::DbConnection &cn, QString &errText);

// Creates the seed's tables, applies every schema step and fills the tables as `content` says,
// in one transaction (the caller's when one is open). `version` below the latest makes a file as an earlier version of the
// program left it (for tests of the upgrade). Returns false and sets `errText` on failure.
bool CreateAccountSet(vl::DbConnection &cn, AccountSetContent content, QString &errText, int version = -1);

// The entries a delivered account set starts with in each lookup list, by list type 0 to 7.
QList<QStringList> DeliveredLookupLists();

// Dates are kept as ISO text ("2024-03-07", "2024-03-07 09:30:00"), which is what the date
// conditions (DateConditions.h) rely on, and each customer's birthday month and day in
// Acustom.birthMonthDay ("03-07"). Rewrites every stored date in another readable form (an older
// program's "2024-3-7", "2024/3/7 9:05") in ISO form and sets every customer's birthMonthDay from
// birthDate; text that is no date is left as it is. The schema step of version 2 runs it once;
// anything that writes dates other than through the program's stores (a tool, a test writing
// rows directly) runs it afterwards. On a server, whose date columns hold dates, it only sets
// birthMonthDay.
bool NormaliseStoredDates(vl::DbConnection &cn, QString &errText);

// Creates a new account-set file at `path` (which must not exist yet), at the latest version.
bool CreateAccountSetFile(const QString &path, AccountSetContent content, QString &errText);

// Creates a new account set in the server database `uri` names (postgresql://...; the database
// itself must exist): the server's functions, the tables, indexes and first rows, in one
// transaction. Refused when the database already holds an account set.
bool CreateServerAccountSet(const QString &uri, AccountSetContent content, QString &errText);

// A new account set at `path`: a file, or a server database when `path` is a server URI.
bool CreateAccountSetAt(const QString &path, AccountSetContent content, QString &errText);

// Renames `from` to `to` unless `to` exists (then errno is EEXIST); on a file system without such a
// rename, a second name and then the first one dropped. A half-made file never takes a set's name.
bool PutInPlaceWithoutReplacing(const QString &from, const QString &to);

}  // namespace kv
