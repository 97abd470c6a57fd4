#pragma once
// The dialog in which the user picks the newer copy of a program ("选择最新程序位置"). It has
// no title bar: dragging its caption label moves it. The chosen path is empty when the user
// cancelled.
#include "syscom/VlSysComExport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class VLSYSCOM_EXPORT Frm_Selfile : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_Selfile(QWidget *parent = nullptr);

    // Puts `path` into the path box; the file dialog starts from it.
    void setSourcePath(const QString &path);
    // The confirmed path (trimmed), or "" after 取消.
    QString ChosenPath() const { return m_chosen; }

    // "可执行文件 (*)|*": programs carry the platform's executable suffix.
    static QString ProgramFilter();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Img_find_Click();
    void Cmd_sure_Click();
    void Cmd_cancel_Click();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txt_sourcePro = nullptr;
    QToolButton *Img_find = nullptr;
    QPushButton *Cmd_sure = nullptr;
    QPushButton *Cmd_cancel = nullptr;
    QString m_chosen;
    QString m_dialogStart;  // where the file dialog opens
};
