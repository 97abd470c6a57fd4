#include "app/main/UserStore.h"

#include "syscom/DbConnection.h"

#include <QSqlQuery>

namespace kv {

UserStore::Read UserStore::password(const QString &code, QString &password)
{
    QSqlQuery q = m_cn.exec(QStringLiteral("select code, pwd from user1 where code=?"), {code});
    if (!q.isActive()) {
        m_error = m_cn.errorText();
        return Read::Failed;
    }
    if (!q.next())
        return Read::Missing;
    password = q.value(1).toString();
    return Read::Found;
}

bool UserStore::setPasswordOfAll(const QString &password)
{
    // Every row: the account set has one user, and login accepts any row's password.
    if (!m_cn.exec(QStringLiteral("update user1 set pwd=?"), {password}).isActive()) {
        m_error = m_cn.errorText();
        return false;
    }
    return true;
}

}  // namespace kv
