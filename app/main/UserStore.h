#pragma once
// The user account of an account set: the table user1 with its one row 'FRXO'.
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
    explicit UserStore(vl::DbConnection &connection) : m_cn(connection) {}

    enum class Read { Found, Missing, Failed };
    // The stored password of the account `code` (a null password reads as empty). Missing when
    // no row has that code; Failed with errorText() when the table cannot be read.
    Read password(const QString &code, QString &password);

    // Writes `password` into every row of user1, exactly as given. False with errorText() on
    // failure.
    bool setPasswordOfAll(const QString &password);

    QString errorText() const { return m_error; }

private:
    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
