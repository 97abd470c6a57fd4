#pragma once
// The customers (Acustom) with the categories they are filed in (ACustomAndClass).
#include "app/customer/CustomerRecords.h"
#include "app/data/Store.h"

namespace kv {

// A store on the caller's connection (app/data/Store.h).
class CustomerStore : public Store
{
public:
    using Store::Store;

    // Customer `id` and the numbers of its categories (in the order they were filed). Gone when
    // the customer does not exist.
    Outcome load(qint64 id, CustomerRecord &out, QList<qint64> &categoryIds);

    // A new customer filed in `categoryIds`, numbered from the counter that categories share.
    // The code (trimmed) must not be in use yet: Duplicate otherwise, and nothing is written.
    // The check, the number, the row and its memberships are one transaction.
    Outcome add(const CustomerRecord &customer, const QList<qint64> &categoryIds, qint64 &newId);
    // Rewrites customer `id` and files it in exactly `categoryIds`, in one transaction. The code
    // is not checked for duplicates. Gone when the customer no longer exists; Changed when
    // another user saved it after it was read (its version is no longer customer.rowVersion).
    // On Done customer.rowVersion is the version now stored.
    Outcome update(qint64 id, CustomerRecord &customer, const QList<qint64> &categoryIds);
    // Deletes customer `id` with all its business records, in one transaction. Its memberships
    // stay; they match no customer any more.
    Outcome remove(qint64 id);

private:
    bool fileIn(qint64 id, const QList<qint64> &categoryIds);
    // The customer's search keys, in the save's transaction (app/lookup/SearchIndex.h).
    bool writeSearchKeys(qint64 id);
};

}  // namespace kv
