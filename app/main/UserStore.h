#pragma once
// The user account of an account set: the table user1 with its one row 'FRXO', and the password
// rules of login and password change.
//
// Each call works on its own connection to the account set in use, unless the store was made on
// a connection of the caller's. A failure, also a file that does not open, is reported by the
// call's result with errorText().
#include <QString>

namespace vl {
class DbConnection;
}

namespace kv {

// The code of the program's one user account.
inline const QString kUserCode = QStringLiteral("FRXO");

class UserStore
{
public:
    UserStore() = default;
    explicit UserStore(vl::DbConnection &connection) : m_given(&connection) {}

    enum class Login { Opens, Refused, Failed };
    // Whether `password` opens the account set: any user1 row with that password (compared as
    // the column compares, without regard to letter case).
    Login checkLogin(const QString &password);

    enum class Read { Found, Missing, Failed };
    // The stored password of the account `code` (a null password reads as empty). Missing when
    // no row has that code; Failed with errorText() when the table cannot be read.
    Read password(const QString &code, QString &password);

    // Writes `password` into every row of user1, exactly as given. False with errorText() on
    // failure.
    bool setPasswordOfAll(const QString &password);

    enum class Change { Done, Missing, WrongOld, Mismatch, Failed };
    // The password change of the user kUserCode: the old password must match the stored one
    // (both trimmed, letter case aside), the new one (trimmed) must equal its confirmation
    // (trimmed); then every row gets the new, trimmed password.
    Change changePassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation);

    QString errorText() const { return m_error; }

private:
    vl::DbConnection *m_given = nullptr;
    QString m_error;
};

}  // namespace kv
