#include "app/lookup/frmFind.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/data/Dbms.h"
#include "app/data/MouseState.h"
#include "app/lookup/CustomerFinder.h"
#include "syscom/MsgBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Captions of the result columns and their widths in pixels; the first (ID) column is hidden.
struct Column {
    const char16_t *caption;
    int width;
};
constexpr Column kColumns[] = {
    {u"ID", 0},       {u"编号", 80},  {u"名称", 160}, {u"简码", 70},     {u"地址", 200},
    {u"电话1", 100}, {u"电话2", 100}, {u"邮编", 60},  {u"联系人", 70}, {u"出生日期", 90},
};

QTreeWidgetItem *makeRow(const kv::FoundCustomer &c)
{
    // The row text (the hidden first column) is the customer code, as the list always showed it;
    // the columns after it hold the fields of the result.
    auto *row = new QTreeWidgetItem(QStringList{c.number1, c.number1, c.name1, c.jm, c.address, c.tel1, c.tel2, c.yb,
                                                c.lxr, c.birthDate});
    row->setData(0, Qt::UserRole, QStringLiteral("k%1").arg(c.id));
    return row;
}

}  // namespace

frmFind::frmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("筛选结果"));

    Lvw1 = new QTreeWidget(this);
    Lvw1->setObjectName(QStringLiteral("Lvw1"));
    Lvw1->setAccessibleName(QStringLiteral("筛选结果"));
    Lvw1->setRootIsDecorated(false);
    Lvw1->setUniformRowHeights(true);
    Lvw1->setSelectionMode(QAbstractItemView::SingleSelection);
    Lvw1->setAllColumnsShowFocus(true);
    QStringList captions;
    for (const Column &column : kColumns)
        captions << QString::fromUtf16(column.caption);
    Lvw1->setHeaderLabels(captions);
    for (int i = 0; i < Lvw1->columnCount(); ++i) {
        Lvw1->headerItem()->setData(i, Qt::UserRole, QStringLiteral("k") + captions[i]);
        Lvw1->setColumnWidth(i, kColumns[i].width);
    }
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
    connect(Lvw1, &QTreeWidget::itemDoubleClicked, this, &frmFind::pick);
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
    Lvw1->setFocus();
}

void frmFind::loadMatches()
{
    kv::BusyGuard busy;
    QList<kv::FoundCustomer> found;
    QString error;
    {
        auto cn = kv::OpenClientConnection();
        kv::CustomerFinder finder(cn);
        if (!cn.isOpen())
            error = cn.errorText();
        else if (!finder.find(Keyword, found))
            error = finder.errorText();
    }

    QList<QTreeWidgetItem *> rows;
    rows.reserve(found.size());
    for (const kv::FoundCustomer &c : found)
        rows.append(makeRow(c));
    found.clear();

    // One batch with updates off: building the rows one by one with the list on screen is
    // many times slower.
    Lvw1->setUpdatesEnabled(false);
    Lvw1->clear();
    Lvw1->addTopLevelItems(rows);
    // The first match is selected, so Enter picks it at once.
    if (!rows.isEmpty())
        Lvw1->setCurrentItem(rows.first());
    Lvw1->setUpdatesEnabled(true);

    if (!error.isEmpty()) {
        kv::NormalPointer();
        vl::MsgBox(QStringLiteral("查询失败！错误信息:") + QStringLiteral("\r\n") + error, vl::MsgButtons::Ok,
                   vl::MsgIcon::Information, QStringLiteral("警告"));
    }
}

void frmFind::pick()
{
    const auto selected = Lvw1->selectedItems();
    if (selected.isEmpty()) {
        vl::MsgBox(QStringLiteral("请选择！"), vl::MsgButtons::Ok, vl::MsgIcon::Information, QStringLiteral("警告"));
        return;
    }
    const QTreeWidgetItem *row = selected.first();
    ChosenName = row->text(2);
    ChosenId = row->data(0, Qt::UserRole).toString().mid(1);
    IsChosen = true;
    accept();
}
