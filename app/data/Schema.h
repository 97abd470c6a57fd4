#pragma once
// The tables of an account set and the rows a new account set starts with.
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

// Creates the eleven tables with their indexes and fills them as `content` says, in one
// transaction. Returns false and sets `errText` on failure.
bool CreateAccountSet(vl::DbConnection &cn, AccountSetContent content, QString &errText);

// The entries a delivered account set starts with in each lookup list, by list type 0 to 7.
QList<QStringList> DeliveredLookupLists();

// Adds the indexes an account set made by an earlier version lacks, in one transaction (the
// caller's when one is open); an account set that has them all is only read. Returns false and sets `errText` when they cannot
// be added (a read-only file, say); the account set then works as before, only slower.
bool EnsureIndexes(vl::DbConnection &cn, QString &errText);

// Creates a new account-set file at `path` (which must not exist yet).
bool CreateAccountSetFile(const QString &path, AccountSetContent content, QString &errText);

}  // namespace kv
