#pragma once

#include <QStringList>

namespace vl {
class DbConnection;
}

namespace kv {

// How the customers' search index is stored (the keys themselves are made and written by
// app/lookup/SearchIndex.h): the tables CustomerSearchKey and CustomerSearchPending, the triggers
// on Acustom that mark a customer whose searched columns another writer changed, and the indexes.

// The schema step's statements: the tables, their indexes and the triggers, for the engine of `cn`.
QStringList SearchIndexSchemaStatements(const vl::DbConnection &cn);

// The indexes of CustomerSearchKey; a rebuild drops them, writes every key, then makes them again
// (one sort instead of a million scattered inserts).
QStringList SearchKeyIndexStatements();
QStringList DropSearchKeyIndexStatements();

}  // namespace kv
