#include "app/main/UserStore.h"

#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>

namespace kv {

UserStore::Login UserStore::checkLogin(const QString &password)
{
    QSqlQuery q = m_cn.exec(QStringLiteral("select * from user1 where pwd=?"), {password});
    if (!q.isActive()) {
        fail();
        return Login::Failed;
    }
    return q.next() ? Login::Opens : Login::Refused;
}

Outcome UserStore::password(const QString &code, QString &password)
{
    QSqlQuery q = m_cn.exec(QStringLiteral("select code, pwd from user1 where code=?"), {code});
    if (!q.isActive())
        return fail();
    if (!q.next())
        return Outcome::Gone;
    password = q.value(1).toString();
    return Outcome::Done;
}

Outcome UserStore::setPasswordOfAll(const QString &password)
{
    // Every row: the account set has one user, and login accepts any row's password.
    if (!m_cn.exec(QStringLiteral("update user1 set pwd=?"), {password}).isActive())
        return fail();
    return Outcome::Done;
}

UserStore::Change UserStore::changePassword(const QString &oldPassword, const QString &newPassword,
                                            const QString &confirmation)
{
    QString stored;
    switch (password(kUserCode, stored)) {
    case Outcome::Done: break;
    case Outcome::Gone: return Change::Missing;  // nothing to compare the old password with
    default: return Change::Failed;
    }
    // Passwords compare without regard to letter case, as at login.
    if (stored.trimmed().compare(oldPassword.trimmed(), Qt::CaseInsensitive) != 0)
        return Change::WrongOld;
    if (newPassword.trimmed() != confirmation.trimmed())
        return Change::Mismatch;
    return setPasswordOfAll(newPassword.trimmed()) == Outcome::Done ? Change::Done : Change::Failed;
}

}  // namespace kv
