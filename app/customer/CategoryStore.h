#pragma once
// The customer categories (CustomLb, a tree of up to three levels) and the memberships of
// customers in them (ACustomAndClass).
#include "app/customer/CustomerRecords.h"
#include "app/data/Store.h"

namespace kv {

// A store on the caller's connection (app/data/Store.h).
class CategoryStore : public Store
{
public:
    using Store::Store;

    // Every category, in order of number.
    Outcome categories(QList<CategoryRow> &out);
    // Every membership of a customer that exists, ordered by category and then customer
    // number; a membership left behind by a deleted customer is skipped.
    Outcome memberships(MembershipList &out);

    // A new category named `name` under `parentId` (0: top level), numbered from the counter that
    // customers share. Dangling when the parent category no longer exists.
    Outcome add(qint64 parentId, const QString &name, qint64 &newId);
    // Renames category `id`; Gone when it no longer exists.
    Outcome rename(qint64 id, const QString &name);
    // Deletes category `id` when it holds no sub-category and no customer (InUse otherwise);
    // Gone when it no longer exists.
    Outcome remove(qint64 id);

private:
    // `whenPresent` when category `id` exists, else `whenAbsent` (or Failed).
    Outcome existsOr(qint64 id, Outcome whenPresent, Outcome whenAbsent = Outcome::Gone);
};

}  // namespace kv
