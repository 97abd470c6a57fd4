#pragma once
// The connection test and the table check as start-up, account-set selection and restore show
// them: the silent checks of AccountSet.h plus the message "数据库连接失败!".
#include "app/data/AccountSet.h"

namespace kv {

// CheckConnection, and on failure shows "数据库连接失败!" (no title).
CnnCheck TestConnection(const QString &path, const QString &key = DbPassword);

// True when `path` opens with the account-set key and holds a table named `table` (compared
// without regard to case). Shows "数据库连接失败!" when the file cannot be opened.
bool HasTable(const QString &path, const QString &table);

}  // namespace kv
