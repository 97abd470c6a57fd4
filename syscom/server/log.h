#pragma once
// Dialog "数据库连接参数配置": edits and saves the connection parameters.
#include "syscom/server/ConnParamDialog.h"

namespace vl {

class VLSYSCOM_EXPORT log : public ConnParamDialog
{
    Q_OBJECT
public:
    explicit log(QWidget *parent = nullptr);

protected:
    void sure() override;
};

}  // namespace vl
