/*
 * Clears the business data in three steps, and any step that fails stops with its error text. The
 * user confirms first. The account set in use is then backed up to an automatic backup path, named
 * from the current date and time. Finally the business tables are emptied through a fresh
 * connection. Success emits accountSetReplaced with no sender.
 */
#include "app/maintenance/DataClear.h"

#include "app/controls/MouseState.h"
#include "app/data/AccountSet.h"
#include "app/data/ProgramEvents.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/CopyProgress.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QApplication>
#include <QDateTime>

namespace kv {

void ClearBusinessData()
{
    const QString question = QStringLiteral("客户信息及相关业务信息将被删除!") + QStringLiteral("\r\n\r\n") + QStringLiteral("是否继续?");
    // Any answer but Yes, including closing the box, leaves the data untouched.
    if (vl::MsgBox(question, vl::MsgButtons::YesNo, vl::MsgIcon::Question, QStringLiteral("警告！")) != vl::MsgAnswer::Yes)
        return;

    QString errText;
    bool backedUp = false;
    {
        BusyGuard busy;
        CopyProgressWindow progress(QApplication::activeWindow(), QStringLiteral("正在备份数据，请稍候..."));
        // A failed backup returns before any table is touched, so data is never cleared without a
        // copy.
        backedUp = AccountSetFiles::backup(DataPath, AccountSetFiles::automaticBackupPath(QDateTime::currentDateTime()),
                                           errText, progress.callback());
    }
    if (!backedUp) {
        vl::MsgBox(errText, vl::MsgButtons::Ok, vl::MsgIcon::Information);
        return;
    }

    bool cleared = false;
    {
        BusyGuard busy;
        vl::DbConnection cn(DataPath, DbPassword);
        cleared = AccountSetFiles::clearBusinessTables(cn) == Outcome::Done;
        // Read inside the block, while the connection still exists.
        errText = cn.errorText();
    }
    if (!cleared) {
        vl::MsgBox(errText, vl::MsgButtons::Ok, vl::MsgIcon::Information);
        return;
    }
    vl::MsgBox(QStringLiteral("ok"), vl::MsgButtons::Ok, vl::MsgIcon::None);
    // The main window ends the program: the user starts it again on the emptied account set.
    Q_EMIT ProgramEvents::instance().accountSetReplaced(nullptr);
}

QString ClearRefusalText(const QString &activeCaption)
{
    return QStringLiteral("您正在进行【") + activeCaption + QStringLiteral("】操作！不能退出！");
}

}  // namespace kv
