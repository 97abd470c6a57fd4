#include "syscom/server/log_re.h"

#include <QLineEdit>

namespace vl {

log_re::log_re(QWidget *parent)
    : ConnParamDialog(QStringLiteral("log_re"), QStringLiteral("数据库连接参数设置"), QStringLiteral("保存设置(&S)"),
                      QStringLiteral("取消设置(&C)"), parent)
{
    Txt_sn->setToolTip(QStringLiteral("配有SQL SERVER 2000的计算机"));
    d_name->setToolTip(QStringLiteral("sql server 中的用户,默认用户为sa"));
    s_name->setToolTip(
        QStringLiteral("SQL SERVER 中的数据库。如果输入与程序不相吻合的数据库，程序将出现严重错误！"));
}

void log_re::sure()
{
    if (!saveParameters())
        return;  // not saved: the flag stays as it was and the dialog stays open
    m_reset = true;
    accept();
}

}  // namespace vl
