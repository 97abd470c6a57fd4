#include "syscom/server/log.h"

#include <QPushButton>

namespace vl {

log::log(QWidget *parent)
    : ConnParamDialog(QStringLiteral("log"), QStringLiteral("数据库连接参数配置"), QStringLiteral("确定(&O)"),
                      QStringLiteral("取消(&C)"), parent)
{
}

void log::sure()
{
    const QString caption = windowTitle();
    setWindowTitle(QStringLiteral("正在连接数据库。。。。。。"));
    if (!saveParameters()) {
        // Not saved: the user corrects the values or cancels.
        setWindowTitle(caption);
        return;
    }
    accept();
}

}  // namespace vl
