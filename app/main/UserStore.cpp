/*
 * Runs the user1 queries for login, password check and password change on the store's connection.
 * A failed query becomes fail(); otherwise the rows found become Done, Refused or Gone.
 */
#include "app/main/UserStore.h"

#include "app/data/TableColumns.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSqlQuery>

namespace kv {

namespace C = UserColumn;

Outcome UserStore::checkLogin(const QString &password)
{
    QSqlQuery q = m_cn.exec(kUserTable.selectSql() + QStringLiteral(" where ") + C::pwd + QStringLiteral("=?"), {password});
    if (!q.isActive())
        return fail();
    // Only whether a row exists matters; which row matched, or how many did, is not read.
    return q.next() ? Outcome::Done : Outcome::Refused;
}

Outcome UserStore::checkPassword(const QString &code, const QString &password)
{
    QSqlQuery q = m_cn.exec(kUserTable.selectSql() + QStringLiteral(" where ") + C::code + QStringLiteral("=?"), {code});
    if (!q.isActive())
        return fail();
    if (!q.next())
        return Outcome::Gone;
    const RowReader row(q);
    // Example: a stored " abc " and a given "ABC" match once both are trimmed and compared without
    // regard to case.
    return row.text(C::pwd).trimmed().compare(password.trimmed(), Qt::CaseInsensitive) == 0 ? Outcome::Done
                                                                                           : Outcome::Refused;
}

Outcome UserStore::setPasswordOfAll(const QString &password)
{
    // Every row: the account set has one user, and login accepts any row's password.
    if (!m_cn.exec(QStringLiteral("update ") + kUserTable.table + QStringLiteral(" set ") + C::pwd + QStringLiteral("=?"),
                   {password})
             .isActive())
        return fail();
    return Outcome::Done;
}

}  // namespace kv
