#pragma once
// The two small category dialogs of the customer form: frmLbAddorEdit adds categories under
// one parent (several in a row), frmLbEdit renames one. The caller sets the public fields
// before showing them modally.
#include <QDialog>

class CategoryTrees;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLbAddorEdit : public QDialog
{
    Q_OBJECT
public:
    frmLbAddorEdit(CategoryTrees *trees, QWidget *parent = nullptr);

    qint64 ParentId = 0;  // 0: a top-level category
    QString ParentName;

    QLabel *lblParentLb = nullptr;
    QLineEdit *txtLb = nullptr;
    QPushButton *CMDadd = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addCategory();

    CategoryTrees *m_trees;
};

class frmLbEdit : public QDialog
{
    Q_OBJECT
public:
    frmLbEdit(CategoryTrees *trees, QWidget *parent = nullptr);

    QString ParentName;
    qint64 CategoryId = 0;
    QString OldName;

    QLabel *lblParentLb = nullptr;
    QLabel *lblOld = nullptr;
    QLineEdit *txtLb = nullptr;
    QPushButton *CMDadd = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void renameCategory();

    CategoryTrees *m_trees;
};
