#pragma once
// The connection test and the table check as start-up, account-set selection and restore show
// them: the silent checks of AccountSet.h plus the message "数据库连接失败!".
#include "app/data/AccountSet.h"

namespace kv {

// CheckConnection, and on failure shows "数据库连接失败!" (no title). A server account set whose
// server wants a password is asked for one first (ServerPassword.h) and tried again.
CnnCheck TestConnection(const QString &path, const QString &key = DbPassword);

// True when `path` opens with the account-set key and holds a table named `table` (compared
// without regard to case). Shows "数据库连接失败!" when the file cannot be opened; `errText`,
// when given, receives the driver's (or the server's) description of why. A server asks for its
// password as TestConnection does.
bool HasTable(const QString &path, const QString &table, QString *errText = nullptr);

}  // namespace kv
