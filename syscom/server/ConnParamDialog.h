#pragma once
// What the two connection-parameter dialogs (log and log_re) share: the four labelled boxes
// filled from the parameter file, their key handling, and the two buttons.
#include "syscom/VlSysComExport.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vl {

class VLSYSCOM_EXPORT ConnParamDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *Txt_sn = nullptr;  // server
    QLineEdit *s_name = nullptr;  // database
    QLineEdit *d_name = nullptr;  // user ID
    QLineEdit *p_word = nullptr;  // password
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_cancel = nullptr;

protected:
    ConnParamDialog(const QString &objectName, const QString &caption, const QString &sureCaption,
                    const QString &cancelCaption, QWidget *parent);
    // Trims the server box and writes the four boxes to the parameter file; false when the
    // parameters could not be saved (a message said why).
    bool saveParameters();
    // What 确定 does after the caller's own steps.
    virtual void sure() = 0;

private:
    QLineEdit *addBox(QGridLayout *grid, int row, const QString &labelName, const QString &caption,
                      const QString &boxName);
};

}  // namespace vl
