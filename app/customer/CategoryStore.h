#pragma once
// The customer categories (CustomLb, a tree of up to three levels) and the memberships of
// customers in them (ACustomAndClass).
#include "app/customer/CustomerRecords.h"

namespace vl {
class DbConnection;
}

namespace kv {

class CategoryStore
{
public:
    explicit CategoryStore(vl::DbConnection &connection) : m_cn(connection) {}

    // Every category, in order of number. False with errorText().
    bool categories(QList<CategoryRow> &out);
    // Every membership of a customer that exists, ordered by category and then customer
    // number; a membership left behind by a deleted customer is skipped.
    bool memberships(QList<Membership> &out);

    enum class Outcome { Done, Gone, InUse, Failed };
    // A new category named `name` under `parentId` (0: top level), numbered from the counter that
    // customers share. Gone when the parent category no longer exists.
    Outcome add(qint64 parentId, const QString &name, qint64 &newId);
    // Renames category `id`; Gone when it no longer exists.
    Outcome rename(qint64 id, const QString &name);
    // Deletes category `id` when it holds no sub-category and no customer (InUse otherwise);
    // Gone when it no longer exists.
    Outcome remove(qint64 id);

    QString errorText() const { return m_error; }

private:
    Outcome fail();
    Outcome existsOr(qint64 id, Outcome whenPresent);

    vl::DbConnection &m_cn;
    QString m_error;
};

}  // namespace kv
