#pragma once
// Dialog "数据库连接参数设置": edits and saves the connection parameters and tells whether they
// were saved.
#include "syscom/server/ConnParamDialog.h"

namespace vl {

class VLSYSCOM_EXPORT log_re : public ConnParamDialog
{
    Q_OBJECT
public:
    explicit log_re(QWidget *parent = nullptr);

    // True once the user saved the parameters.
    bool IsReSetConnstring() const { return m_reset; }
    void setIsReSetConnstring(bool value) { m_reset = value; }

protected:
    void sure() override;

private:
    bool m_reset = false;
};

}  // namespace vl
