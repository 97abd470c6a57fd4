#pragma once
// The quick finder (筛选结果): lists the customers that match Keyword and lets the user pick one.
// The caller sets Keyword, shows the dialog modally and, when IsChosen is true, reads ChosenId
// and ChosenName.
#include <QDialog>

class QPushButton;
class QTreeView;

namespace kv {
class FoundCustomerModel;
}

class frmFind : public QDialog
{
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);

    QString Keyword;     // in: the search text
    QString ChosenName;  // out: name1 of the chosen customer; emptied on each showing
    qint64 ChosenId = 0;  // out: ID of the chosen customer; valid only when IsChosen
    bool IsChosen = false;

    // The matches: a view over a model of the rows (columns as in kv::FoundCustomerModel).
    QTreeView *Lvw1 = nullptr;
    QPushButton *cmdSure = nullptr;
    QPushButton *CmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    kv::FoundCustomerModel *m_matches = nullptr;
    // Runs the search for Keyword and fills Lvw1.
    void loadMatches();
    void pick();
};
