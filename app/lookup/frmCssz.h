#pragma once
// The lookup lists (参数设置): one tab per list, the entries of each list, a name and an order
// box, and the commands to add, edit and delete entries.
#include "app/controls/EditMode.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class frmCssz : public QDialog
{
    Q_OBJECT
public:
    explicit frmCssz(QWidget *parent = nullptr);

    QTabWidget *SSTab1 = nullptr;
    std::array<QTreeWidget *, 8> ListView1{};  // element i ("ListView1_i") shows list type i
    QLabel *lblCurrent = nullptr;              // caption of the current tab
    QLabel *lblMC = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtMc = nullptr;
    QLineEdit *txtSL = nullptr;
    QPushButton *Cmd_add = nullptr;
    QPushButton *Cmd_delete = nullptr;
    QPushButton *Cmd_saveuser = nullptr;
    QPushButton *Cmd_edit = nullptr;
    QPushButton *cmdClose = nullptr;

    using Mode = kv::EditState;
    Mode mode() const { return m_mode->state(); }

    // Escape, 关闭 and the close box: while an entry is being added or edited, asks first.
    void reject() override;

private:
    void buildControls();
    int currentList() const;
    QTreeWidgetItem *selectedRow(int lx) const;

    // Buttons, captions and the tab strip of each mode, and the input boxes' lock.
    void setMode(Mode mode);
    void ClearInputs();
    // Re-reads list `lx`; reports a database error and returns false.
    bool LoadCsszList(int lx);

    void tabChanged(int index);
    void rowClicked(QTreeWidgetItem *item);
    void addOrCancel();
    void editOrRevert();
    void save();
    void deleteEntry();

    kv::EditMode *m_mode = nullptr;
    qint64 m_entryId = 0;  // the entry loaded into the boxes by a click; 0 when the boxes are empty
};
