/*
 * Wraps the silent connection and table checks with password prompts and a single failure message.
 * Each check runs once, then again after each password the user gives, up to kPasswordTries more
 * times. The message shows only when the last attempt still fails.
 */
#include "app/maintenance/ConnectionCheck.h"

#include "app/maintenance/ServerPassword.h"
#include "syscom/MsgBox.h"

namespace kv {

namespace {

void connectionFailed()
{
    vl::MsgBox(QStringLiteral("数据库连接失败!"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
}

// A server that wants a password may be asked again after a mistyped one, a few times.
constexpr int kPasswordTries = 3;

}  // namespace

CnnCheck TestConnection(const QString &path, const QString &key)
{
    CnnCheck check = CheckConnection(path, key);
    // The loop stops as soon as a check succeeds or AskServerPasswordIfWanted returns false, so
    // there are at most four checks.
    for (int i = 0; !check.Ok && i < kPasswordTries && AskServerPasswordIfWanted(path); ++i)
        check = CheckConnection(path, key);
    if (!check.Ok)
        connectionFailed();
    return check;
}

bool HasTable(const QString &path, const QString &table, QString *errText)
{
    TableCheck found = FindTable(path, table, errText);
    // Only an unopened account set is retried. A table that is simply absent returns false at
    // once, with no message.
    for (int i = 0; found == TableCheck::Unopened && i < kPasswordTries && AskServerPasswordIfWanted(path); ++i)
        found = FindTable(path, table, errText);
    if (found == TableCheck::Unopened)
        connectionFailed();
    return found == TableCheck::Present;
}

}  // namespace kv
