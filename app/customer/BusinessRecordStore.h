#pragma once
// The business records of the customers (ACustomOperation), many per customer.
#include "app/customer/CustomerRecords.h"
#include "app/data/Store.h"

#include <optional>

namespace kv {

// The amount typed in the amount box: its leading number ("12.5元" is 12.5, an empty box 0),
// after any blanks. Nothing when the text does not start with a number ("abc") or the number is
// too large for the column ("1e999").
std::optional<double> ParseAmount(const QString &text);

// A store on the caller's connection (app/data/Store.h).
class BusinessRecordStore : public Store
{
public:
    using Store::Store;

    // The records of customer `customerId`, in order of date (then number).
    Outcome list(qint64 customerId, QList<BusinessRecord> &out);

    // A new record of `record.customerId`, numbered from the counter 'ACustomOperation' in the
    // same transaction. The date is stored as 'yyyy-mm-dd hh:mm:ss'; visit type, business type
    // and negotiation result trimmed, the other texts as typed.
    Outcome add(const BusinessRecord &record, qint64 &newId);
    // Rewrites record `record.id`; Gone when it no longer exists, Changed when another user
    // saved it after it was read (its version is no longer record.rowVersion).
    Outcome update(const BusinessRecord &record);
    Outcome remove(qint64 id);
};

}  // namespace kv
