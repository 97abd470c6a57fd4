/*
 * Holds Store's failure helpers: each records a text in m_error and returns Failed. goneOrChanged
 * counts the row to tell a deleted row from one another user saved.
 */
#include "app/data/Store.h"

#include "syscom/sqlcipher/DbConnection.h"

namespace kv {

Outcome Store::fail()
{
    m_error = m_cn.errorText();
    return Outcome::Failed;
}

Outcome Store::fail(const QString &engineText)
{
    m_error = engineText;
    return Outcome::Failed;
}

Outcome Store::goneOrChanged(const QString &table, const QString &key, qint64 id)
{
    // The names are the stores' own, never user input.
    const QVariant count = m_cn.scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(table, key), {id});
    if (!count.isValid())
        return fail();
    return count.toLongLong() == 0 ? Outcome::Gone : Outcome::Changed;
}

}  // namespace kv
