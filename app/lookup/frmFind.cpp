/*
 * Lists the customers that match Keyword and hands back the one the user picks. Each
 * non-spontaneous show clears the previous choice, and loadMatches runs the search through a
 * CustomerFinder on a newly opened client connection, then passes the rows to the model behind
 * Lvw1. The 选择 button, a double click and Enter in the list all call pick, which copies the
 * selected row's name and ID into the public fields and accepts. 关闭 rejects and leaves IsChosen
 * false.
 */
#include "app/lookup/frmFind.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/data/Dbms.h"
#include "app/controls/MouseState.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/FoundCustomerModel.h"
#include "syscom/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Column widths in pixels; the first (ID) column is hidden.
constexpr int kWidths[] = {0, 80, 160, 70, 200, 100, 100, 60, 70, 90};

}  // namespace

frmFind::frmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("筛选结果"));

    m_matches = new kv::FoundCustomerModel(this);
    Lvw1 = new QTreeView(this);
    Lvw1->setObjectName(QStringLiteral("Lvw1"));
    Lvw1->setAccessibleName(QStringLiteral("筛选结果"));
    Lvw1->setRootIsDecorated(false);
    Lvw1->setItemsExpandable(false);
    Lvw1->setUniformRowHeights(true);
    Lvw1->setSelectionMode(QAbstractItemView::SingleSelection);
    Lvw1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lvw1->setAllColumnsShowFocus(true);
    Lvw1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lvw1->setModel(m_matches);
    // Widths go by position, so kWidths must follow the model's column order; column 0 gets width
    // 0 and is also hidden.
    for (int i = 0; i < int(std::size(kWidths)); ++i)
        Lvw1->setColumnWidth(i, kWidths[i]);
    Lvw1->setColumnHidden(0, true);

    cmdSure = kv::makeButton("cmdSure", QStringLiteral("选择"), this);
    CmdExit = kv::makeButton("CmdExit", QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSure);
    buttons->addWidget(CmdExit);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Lvw1, 1);
    outer->addLayout(buttons);
    resize(760, 420);

    connect(cmdSure, &QPushButton::clicked, this, &frmFind::pick);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Lvw1, &QTreeView::doubleClicked, this, &frmFind::pick);
    kv::EnterKeys::of(this)->confirms(Lvw1, [this] { pick(); });
}

void frmFind::showEvent(QShowEvent *event)
{
    // Every showing starts without a choice and searches for the current Keyword. ChosenId keeps
    // its value: callers read it only when IsChosen is true.
    if (!event->spontaneous()) {
        ChosenName.clear();
        IsChosen = false;
        loadMatches();
    }
    QDialog::showEvent(event);
}

void frmFind::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Focus returns to the list after every resize, so Enter goes to the list and picks the
    // current match.
    Lvw1->setFocus();
}

void frmFind::loadMatches()
{
    kv::BusyGuard busy;
    kv::FoundCustomers found;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::CustomerFinder finder(cn);
        if (!cn.isOpen())
            error = cn.errorText();
        else if (finder.find(Keyword, found) != kv::Outcome::Done)
            error = finder.errorText();
    }
    // After a failed search any rows already read are dropped, so the list is empty rather than
    // partly filled.
    if (!error.isEmpty())
        found.clear();
    m_matches->setRows(std::move(found));
    // The first match is selected, so Enter picks it at once.
    if (m_matches->rowCount() > 0)
        Lvw1->setCurrentIndex(m_matches->index(0, 1));

    if (!error.isEmpty()) {
        vl::MsgBox(QStringLiteral("查询失败！错误信息:") + QStringLiteral("\r\n") + error, vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告"));
    }
}

void frmFind::pick()
{
    // Single selection by whole rows, so this holds at most one row.
    const QModelIndexList selected = Lvw1->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        vl::MsgBox(QStringLiteral("请选择！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return;
    }
    const int row = selected.first().row();
    ChosenName = m_matches->rows().field(row, kv::FoundCustomers::Name1);
    ChosenId = m_matches->rows().id(row);
    IsChosen = true;
    accept();
}
