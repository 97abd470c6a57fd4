#pragma once
// The customer form (客户管理): the category tree with its customers on the left, with the quick
// search above it; the customer's details, its categories and the customer buttons on the
// right; its business records below them.
#include "app/controls/EditMode.h"

#include <QDialog>

#include <memory>

class EnterCntral;
class BusinessRecordFrame;
class CategoryTrees;
class CustomerTabs;
class ImgOneLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class FrmCustom : public QDialog
{
    Q_OBJECT
public:
    explicit FrmCustom(QWidget *parent = nullptr);
    ~FrmCustom() override;

    // The customer loaded into the form (0: none).
    qint64 currentCustomer() const { return m_customer; }
    kv::EditState mode() const;

    // Selects every node of customer `strMc` (its number as text), paints them red and loads
    // the customer once.
    void FindNode(qint64 customerId);

    // Closing keeps the list's column widths.
    void done(int result) override;
    // Escape, 关闭 and the close box: while something is being added or edited, asks first.
    void reject() override;

    QLabel *Label14 = nullptr;
    QLineEdit *CTxt_CustomName = nullptr;
    QPushButton *Command1 = nullptr;
    CategoryTrees *trees = nullptr;
    QTreeView *TVw1 = nullptr;
    QTreeView *tvwCLass = nullptr;
    CustomerTabs *SSTab1 = nullptr;
    BusinessRecordFrame *Frame2 = nullptr;
    QPushButton *Cmd_add = nullptr, *Cmd_edit = nullptr, *Cmd_saveuser = nullptr, *Cmd_delete = nullptr,
                *Cmd_close = nullptr;
    ImgOneLabel *ImgOneLabel1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void fillCombos();
    // Empties the customer boxes and the category ticks; no customer is current afterwards.
    void ClearInputs();
    // Loads the customer of a clicked node, or empties the form for a category node.
    void nodeClick(const QModelIndex &node);
    // Shows customer `id` (0: none) with its categories and business records. A failure is
    // reported and leaves the form as it was (false).
    bool loadCustomer(qint64 id);
    // What the form adds to the mode: no other customer can be loaded while one is edited.
    void modeChanged(kv::EditState state);
    // After a category was added, renamed or deleted.
    void afterCategoryCommand();
    void addOrCancel();
    void editOrRevert();
    void saveCustomer();
    void deleteCustomer();
    // The pinyin code follows the name whenever the name box loses the focus.
    void nameLeft();
    void quickSearch();
    void openFind();
    void openDialer();
    // Whether the form may close: asks to save (是), discard (否) or stay (取消) while a customer
    // or a business record is being added or edited; true when nothing is.
    bool leavingAllowed();
    // Ctrl+N 新增, Ctrl+E 修改, Ctrl+S 保存, Delete 删除 (of the row the focus is in), Ctrl+F the
    // search box, F5 refresh.
    void installShortcuts();
    // Ctrl+T and Ctrl+L: the focus into `tree` (the check tree on a category, not its root).
    void focusTree(QTreeView *tree);
    void refresh();

    qint64 m_customer = 0;
    qint64 m_customerVersion = 0;  // the version of m_customer's row when it was read
    kv::EditMode *m_edit = nullptr;
    std::unique_ptr<EnterCntral> m_pinyin;  // made on first use
};
