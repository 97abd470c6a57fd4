#pragma once
// The category dialog of the customer form, in two uses: adding categories under one parent
// (several in a row; "客户类别--增加") and renaming one ("客户类别--编辑"). The caller sets the
// public fields before showing it modally.
#include <QDialog>

class CategoryTrees;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLbAddorEdit : public QDialog
{
    Q_OBJECT
public:
    enum class Use { Add, Rename };

    frmLbAddorEdit(Use use, CategoryTrees *trees, QWidget *parent = nullptr);

    qint64 ParentId = 0;  // adding: the parent category, 0 for a top-level one
    QString ParentName;   // shown above the name
    qint64 CategoryId = 0;  // renaming: the category
    QString OldName;        // renaming: its name now

    QLabel *lblParentLb = nullptr;
    QLabel *lblOld = nullptr;  // renaming only
    QLineEdit *txtLb = nullptr;
    QPushButton *CMDadd = nullptr;  // 增加 or 保存
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();
    void addCategory();
    void renameCategory();

    Use m_use;
    CategoryTrees *m_trees;
};
