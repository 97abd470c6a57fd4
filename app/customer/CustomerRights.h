#pragma once
// The rights check of the customer form's commands.
#include "app/data/Dbms.h"
#include "syscom/MsgBox.h"

namespace kv {

// True, after telling the user "只读权限！", when the user may only read.
inline bool RefusedReadOnly()
{
    if (GetRight(QStringLiteral("Userandpower")) >= 2)
        return false;
    vl::MsgBox(QStringLiteral("只读权限！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, vl::kNoTitle);
    return true;
}

}  // namespace kv
