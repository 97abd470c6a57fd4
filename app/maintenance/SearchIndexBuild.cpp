/*
 * Runs the search index work on a client connection, under a busy cursor and a progress window.
 * The catch-up fails silently and only returns the result. The rebuild reports its result in a
 * message box.
 */
#include "app/maintenance/SearchIndexBuild.h"

#include "app/controls/MouseState.h"
#include "app/data/Dbms.h"
#include "app/lookup/SearchIndex.h"
#include "app/maintenance/CopyProgress.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/DbConnection.h"

namespace kv {

namespace {

const QString kBuilding = QStringLiteral("正在建立客户查询索引，请稍候……");

}  // namespace

bool CatchUpSearchIndex(QWidget *parent)
{
    BusyGuard busy;
    auto cn = OpenClientConnection();
    // An unopened connection returns false before any progress window exists.
    if (!cn.isOpen())
        return false;
    CopyProgressWindow progress(parent, kBuilding);
    QString error;
    return UpdateSearchIndex(cn, error, progress.callback());
}

void RebuildSearchIndexCommand(QWidget *parent)
{
    QString error;
    {
        BusyGuard busy;
        auto cn = OpenClientConnection();
        CopyProgressWindow progress(parent, kBuilding);
        // If the rebuild fails without filling its own error text, the connection's error text is
        // used. The block ends before the message, so the busy cursor and the progress window are
        // already gone.
        if (!cn.isOpen())
            error = cn.errorText();
        else if (!RebuildSearchIndex(cn, error, progress.callback()) && error.isEmpty())
            error = cn.errorText();
    }
    if (error.isEmpty())
        vl::MsgBox(QStringLiteral("客户查询索引已重建。"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("提示"));
    else
        vl::MsgBox(QStringLiteral("重建客户查询索引失败！错误信息:") + QStringLiteral("\r\n") + error, vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告"));
}

}  // namespace kv
