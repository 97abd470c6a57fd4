#include "app/main/UserStore.h"

#include "app/data/Dbms.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>

namespace kv {

UserStore::Login UserStore::checkLogin(const QString &password)
{
    CallConnection cn(m_given);
    QSqlQuery q = cn->exec(QStringLiteral("select * from user1 where pwd=?"), {password});
    if (!q.isActive()) {
        m_error = cn->errorText();
        return Login::Failed;
    }
    return q.next() ? Login::Opens : Login::Refused;
}

UserStore::Read UserStore::password(const QString &code, QString &password)
{
    CallConnection cn(m_given);
    QSqlQuery q = cn->exec(QStringLiteral("select code, pwd from user1 where code=?"), {code});
    if (!q.isActive()) {
        m_error = cn->errorText();
        return Read::Failed;
    }
    if (!q.next())
        return Read::Missing;
    password = q.value(1).toString();
    return Read::Found;
}

bool UserStore::setPasswordOfAll(const QString &password)
{
    CallConnection cn(m_given);
    // Every row: the account set has one user, and login accepts any row's password.
    if (!cn->exec(QStringLiteral("update user1 set pwd=?"), {password}).isActive()) {
        m_error = cn->errorText();
        return false;
    }
    return true;
}

UserStore::Change UserStore::changePassword(const QString &oldPassword, const QString &newPassword,
                                            const QString &confirmation)
{
    QString stored;
    switch (password(kUserCode, stored)) {
    case Read::Failed: return Change::Failed;
    case Read::Missing: return Change::Missing;  // nothing to compare the old password with
    case Read::Found: break;
    }
    // Passwords compare without regard to letter case, as at login.
    if (stored.trimmed().compare(oldPassword.trimmed(), Qt::CaseInsensitive) != 0)
        return Change::WrongOld;
    if (newPassword.trimmed() != confirmation.trimmed())
        return Change::Mismatch;
    return setPasswordOfAll(newPassword.trimmed()) ? Change::Done : Change::Failed;
}

}  // namespace kv
