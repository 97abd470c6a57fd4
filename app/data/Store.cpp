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

}  // namespace kv
