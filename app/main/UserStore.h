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

    enum class Login { Opens, Refused, Failed };
    // Whether `password` opens the account set: any user1 row with that password (compared as
    // the column compares, without regard to letter case).
    Login checkLogin(const QString &password);

    // The stored password of the account `code` (a null password reads as empty). Gone when no
    // row has that code.
    Outcome password(const QString &code, QString &password);

    // Writes `password` into every row of user1, exactly as given.
    Outcome setPasswordOfAll(const QString &password);

    enum class Change { Done, Missing, WrongOld, Mismatch, Failed };
    // The password change of the user kUserCode: the old password must match the stored one
    // (both trimmed, letter case aside), the new one (trimmed) must equal its confirmation
    // (trimmed); then every row gets the new, trimmed password.
    Change changePassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation);
};

}  // namespace kv
