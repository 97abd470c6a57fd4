#pragma once
// The business records of the customers (ACustomOperation), many per customer.
#include "app/customer/CustomerRecords.h"

#include <optional>

namespace vl {
class DbConnection;
}

namespace kv {

// The amount typed in the amount box: its leading number ("12.5元" is 12.5, an empty box 0),
// after any blanks. Nothing when the text does not start with a number ("abc") or the number is
// too large for the column ("1e999").
std::optional<double> ParseAmount(const QString &text);

class BusinessRecordStore
{
public:
    enum class Outcome { Done, Gone, Failed };

    explicit BusinessRecordStore(vl::DbConnection &connection) : m_cn(connection) {}

    // The records of customer `customerId`, in order of date (then number). False with errorText().
    bool list(qint64 customerId, QList<BusinessRecord> &out);

    // A new record of `record.customerId`, numbered from the counter 'ACustomOperation' in the
    // same transaction. The date is stored as 'yyyy-mm-dd hh:mm:ss'; visit type, business type
    // and negotiation result trimmed, the other texts as typed.
    Outcome add(const BusinessRecord &record, qint64 &newId);
    // Rewrites record `record.id`; Gone when it no longer exists.
    Outcome update(const BusinessRecord &record);
    Outcome remove(qint64 id);

    QString errorText() const { return m_error; }

private:
    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
