#pragma once
// The customers (Acustom) with the categories they are filed in (ACustomAndClass).
#include "app/customer/CustomerRecords.h"

namespace vl {
class DbConnection;
}

namespace kv {

class CustomerStore
{
public:
    explicit CustomerStore(vl::DbConnection &connection) : m_cn(connection) {}

    enum class Outcome { Done, Gone, Duplicate, Failed };

    // Customer `id` and the numbers of its categories (in the order they were filed). Gone when
    // the customer does not exist.
    Outcome load(qint64 id, CustomerRecord &out, QList<qint64> &categoryIds);

    QString errorText() const { return m_error; }

private:
    Outcome fail();

    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
