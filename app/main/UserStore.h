#pragma once
// The user account of an account set: the table user1 with its one row 'FRXO', and the password
// rules of login and password change.
// A store on the caller's connection (app/data/Store.h).
#include "app/data/Store.h"

#include <QString>

namespace kv {

// The code of the program's one user account.
inline const QString kUserCode = QStringLiteral("FRXO");

class UserStore : public Store
{
public:
    using Store::Store;

    // Whether `password` opens the account set: Done when a user1 row has that password (compared
    // as the column compares, without regard to letter case), Refused when none has.
    Outcome checkLogin(const QString &password);

    // Whether `password` is the one stored for the account `code`: both trimmed, letter case
    // aside (as at login). Done when it is, Refused when not, Gone when no row has that code.
    Outcome checkPassword(const QString &code, const QString &password);

    // Writes `password` into every row of user1, exactly as given.
    Outcome setPasswordOfAll(const QString &password);
};

}  // namespace kv
