#pragma once
// The business records of the customers (ACustomOperation), many per customer.
#include "app/customer/CustomerRecords.h"

namespace vl {
class DbConnection;
}

namespace kv {

class BusinessRecordStore
{
public:
    explicit BusinessRecordStore(vl::DbConnection &connection) : m_cn(connection) {}

    // The records of customer `customerId`, in order of date (then number). False with errorText().
    bool list(qint64 customerId, QList<BusinessRecord> &out);

    QString errorText() const { return m_error; }

private:
    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
