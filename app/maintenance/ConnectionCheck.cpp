#include "app/maintenance/ConnectionCheck.h"

#include "syscom/MsgBox.h"

namespace kv {

namespace {

void connectionFailed()
{
    vl::MsgBox(QStringLiteral("数据库连接失败!"), vl::MsgButtons::Ok, vl::MsgIcon::None, vl::kNoTitle);
}

}  // namespace

CnnCheck TestConnection(const QString &path, const QString &key)
{
    const CnnCheck check = CheckConnection(path, key);
    if (!check.Ok)
        connectionFailed();
    return check;
}

bool HasTable(const QString &path, const QString &table)
{
    const TableCheck found = FindTable(path, table);
    if (found == TableCheck::Unopened)
        connectionFailed();
    return found == TableCheck::Present;
}

}  // namespace kv
