/*
 * A modal dialog for building a combined query. It lists the source recordset's fields, offers
 * operators and the distinct values of the chosen field, collects conditions, and runs the source
 * statement with them appended. The owner sets the public fields frmrec, frmconn, init_recordset,
 * findform_caption and IsAccess, then calls load() and exec(). The result is left in
 * query_rec_source, which cancelQuery empties. m_conditions holds the conditions, and List1 shows
 * them rebuilt in the same order, so a list row index is an entry index. The join controls become
 * enabled only once a condition exists.
 */
#include "syscom/query/f_find.h"

#include "syscom/query/CmmSeach.h"
#include "syscom/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace vl {

namespace {

const QString kCaption = QStringLiteral("组合查询");

QGroupBox *frame(const QString &name, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

// With auto-default off, Enter in the editable value box does not press whichever button last had
// focus.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// NoInsert keeps typed values out of the list, so the list only ever holds values read from the
// database.
QComboBox *combo(const QString &name, const QString &accessibleName, bool editable, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessibleName);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(12);
    return c;
}

}  // namespace

f_find::f_find(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_find"));
    setWindowTitle(kCaption);
    setModal(true);
    buildControls();
}

// The QPointer becomes null if the parentless dialog is deleted, so a later call with `create`
// true makes a new one. With false, the result is null when no dialog exists.
f_find *f_find::instance(bool create)
{
    static QPointer<f_find> dialog;
    if (!dialog && create)
        dialog = new f_find;
    return dialog;
}

void f_find::buildControls()
{
    // Field, operator and value side by side; only the value may be typed.
    Frame3 = frame(QStringLiteral("Frame3"), QStringLiteral("字段名"), this);
    Comfields = combo(QStringLiteral("Comfields"), QStringLiteral("字段名"), false, Frame3);
    (new QVBoxLayout(Frame3))->addWidget(Comfields);
    Frame5 = frame(QStringLiteral("Frame5"), QStringLiteral("操作符"), this);
    Comoperator = combo(QStringLiteral("Comoperator"), QStringLiteral("操作符"), false, Frame5);
    (new QVBoxLayout(Frame5))->addWidget(Comoperator);
    Frame6 = frame(QStringLiteral("Frame6"), QString(), this);
    Comvalue = combo(QStringLiteral("Comvalue"), QStringLiteral("值"), true, Frame6);
    // What was typed stays as typed: a value completed in place would turn "张" into "张强"
    // unseen. The values are offered in the box's list.
    Comvalue->setCompleter(nullptr);
    (new QVBoxLayout(Frame6))->addWidget(Comvalue);
    auto *pick = new QHBoxLayout;
    pick->addWidget(Frame3);
    pick->addWidget(Frame5);
    pick->addWidget(Frame6);

    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("条件"), this);
    List1 = new QListWidget(Frame2);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("条件"));
    // Extended selection lets removeSelected drop several conditions at once.
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    add = button(QStringLiteral("add"), QStringLiteral("增加条件"), Frame2);
    dele = button(QStringLiteral("dele"), QStringLiteral("删除当前条件"), Frame2);
    clear = button(QStringLiteral("clear"), QStringLiteral("删除所有条件"), Frame2);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(dele);
    listButtons->addWidget(clear);
    listButtons->addStretch();
    auto *conditions = new QHBoxLayout(Frame2);
    conditions->addWidget(List1, 1);
    conditions->addLayout(listButtons);

    Frame1 = frame(QStringLiteral("Frame1"), QString(), this);
    Check1 = new QCheckBox(QStringLiteral("组合查询"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Frame4 = frame(QStringLiteral("Frame4"), QString(), Frame1);
    Option1 = new QRadioButton(QStringLiteral("并且"), Frame4);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("或者"), Frame4);
    Option2->setObjectName(QStringLiteral("Option2"));
    auto *options = new QHBoxLayout(Frame4);
    options->addWidget(Option1);
    options->addWidget(Option2);
    auto *combine = new QHBoxLayout(Frame1);
    combine->addWidget(Check1);
    combine->addWidget(Frame4);

    sure = button(QStringLiteral("sure"), QStringLiteral("确定查询"), this);
    cancel = button(QStringLiteral("cancel"), QStringLiteral("取消查询"), this);
    auto *run = new QHBoxLayout;
    run->addWidget(Frame1);
    run->addStretch();
    run->addWidget(sure);
    run->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pick);
    layout->addWidget(Frame2);
    layout->addLayout(run);

    // activated fires only on a user choice, which is why load() calls fieldChosen itself after
    // selecting the first field.
    connect(Comfields, &QComboBox::activated, this, &f_find::fieldChosen);
    connect(add, &QPushButton::clicked, this, &f_find::addCondition);
    connect(Check1, &QCheckBox::clicked, this, &f_find::combineToggled);
    connect(dele, &QPushButton::clicked, this, &f_find::removeSelected);
    connect(clear, &QPushButton::clicked, this, &f_find::removeAll);
    connect(sure, &QPushButton::clicked, this, &f_find::runQuery);
    connect(cancel, &QPushButton::clicked, this, &f_find::cancelQuery);
}

// Clears everything left by the previous run, because the same dialog instance is reused.
void f_find::load()
{
    const QString caption = findform_caption.trimmed();
    setWindowTitle(caption.isEmpty() ? kCaption : QStringLiteral("相关查询-------  ") + caption);
    Comfields->clear();
    Comoperator->clear();
    Comvalue->clear();
    m_conditions.clear();
    List1->clear();
    querystring.clear();
    // BOF and EOF together mean the source has no rows; then no fields are listed and the operator
    // and value boxes stay empty.
    if (!(frmrec.isBOF() && frmrec.isEOF())) {
        for (int i = 0; i < frmrec.FieldCount(); ++i)
            Comfields->addItem(frmrec.FieldName(i));
    }
    if (Comfields->count() > 0) {
        Comfields->setCurrentIndex(0);
        fieldChosen();
    }
    Check1->setChecked(false);
    Frame1->setEnabled(false);
    resetJoinOptions();
    // The join checkbox stays disabled until addCondition succeeds.
    Check1->setEnabled(false);
}

// Two numbers compare as doubles, and two values of the same date or time type compare by time.
// Every other pair, including a number against text, compares as text with numeric mode, so
// "item2" sorts before "item10".
void f_find::sortValues(QList<QVariant> &values)
{
    // Numbers by size, dates by time, texts as a dictionary of the user's language orders them.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    const auto isNumber = [](const QVariant &v) {
        switch (v.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    std::stable_sort(values.begin(), values.end(), [&](const QVariant &a, const QVariant &b) {
        if (isNumber(a) && isNumber(b))
            return a.toDouble() < b.toDouble();
        if (a.metaType() == b.metaType() && QVariant::compare(a, b) != QPartialOrdering::Unordered
            && (a.metaType().id() == QMetaType::QDate || a.metaType().id() == QMetaType::QDateTime
                || a.metaType().id() == QMetaType::QTime))
            return QVariant::compare(a, b) == QPartialOrdering::Less;
        return collator.compare(ValueText(a), ValueText(b)) < 0;
    });
}

Command f_find::getbackcomm(const QString &statement, const QSqlDatabase &connection) const
{
    return Command{statement, connection, 1};
}

// The field box's index is used as a position in init_recordset, which must list column names in
// the same order as frmrec's fields. An empty name there falls back to the displayed field name.
QString f_find::currentColumn() const
{
    const int index = Comfields->currentIndex();
    const QString column = init_recordset.FieldName(index);
    return column.isEmpty() ? Comfields->currentText().trimmed() : column;
}

// Every '*' in the source statement becomes "distinct column"; for example "select * from t"
// becomes "select distinct name from t". If that fails, a message is shown and the previous
// operator and value lists are kept.
void f_find::fieldChosen()
{
    const QString column = currentColumn();
    if (column.isEmpty())
        return;
    QString statement = frmrec.Source();
    statement.replace(QLatin1Char('*'), QStringLiteral("distinct ") + column);
    frmcomm = getbackcomm(statement, frmconn);
    const Recordset values = frmcomm.Execute();
    if (values.State() != adStateOpen) {
        MsgBox(values.errorText());
        return;
    }
    Comoperator->clear();
    Comvalue->clear();
    if (values.isEOF())
        return;
    // The kind comes from the distinct query's first value. addCondition recomputes it from frmrec
    // by field name.
    const QueryFieldKind kind = QueryKindOf(values.FieldType(0), values.Value(0));
    Comoperator->addItems(QueryOperators(kind));

    // Each distinct value once (compared trimmed), in order; a Null is offered as 0.
    QSet<QString> seen;
    QList<QVariant> offered;
    Recordset walk = values;
    for (walk.MoveFirst(); !walk.isEOF(); walk.MoveNext()) {
        const QVariant v = walk.Value(0);
        // A Null is keyed as "0", so a Null and a value that reads 0 are offered once.
        const QString key = (v.isNull() ? QStringLiteral("0") : ValueText(v)).trimmed();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        offered << (v.isNull() ? QVariant(0) : v);
    }
    sortValues(offered);
    QStringList texts;
    for (const QVariant &v : std::as_const(offered))
        texts << ValueText(v);
    Comvalue->addItems(texts);
    if (Comoperator->count() > 0)
        Comoperator->setCurrentIndex(0);
    if (Comvalue->count() > 0)
        Comvalue->setCurrentIndex(0);
}

void f_find::addCondition()
{
    const QString field = Comfields->currentText();
    const QString op = Comoperator->currentText();
    const QString value = Comvalue->currentText();
    if (field.isEmpty() || op.isEmpty() || value.isEmpty()) {
        MsgBox(QStringLiteral("查询条件不完整!"), MsgButtons::Ok, MsgIcon::Critical, windowTitle());
        Comfields->setFocus();
        return;
    }

    QueryJoin join = QueryJoin::None;
    // The first condition needs no join. Any later one requires Check1 checked and one option
    // chosen; otherwise it is refused with "已有条件！".
    if (Check1->isChecked() && (Option1->isChecked() || Option2->isChecked())) {
        join = Option1->isChecked() ? QueryJoin::And : QueryJoin::Or;
    } else if (!m_conditions.isEmpty()) {
        MsgBox(QStringLiteral("已有条件！"));
        return;
    }

    const QString name = field.trimmed();
    const QueryFieldKind kind = QueryKindOf(frmrec.FieldType(name), frmrec.Value(name));
    QString error;
    const auto condition = BuildQueryCondition(kind, name, currentColumn(), op, value, IsAccess, &error);
    if (!condition) {
        MsgBox(error, MsgButtons::Ok, MsgIcon::Critical, windowTitle());
        Comvalue->setFocus();
        return;
    }
    // If an option was chosen for the first entry, add() still stores it as None.
    m_conditions.add(join, *condition);
    refreshList();
    Frame1->setEnabled(true);
    // Only now can the user turn on combining, since a join needs an earlier condition.
    Check1->setEnabled(true);
}

void f_find::refreshList()
{
    List1->clear();
    for (int i = 0; i < m_conditions.size(); ++i)
        List1->addItem(m_conditions.displayText(i));
}

// With no conditions the options stay disabled whatever Check1 says.
void f_find::combineToggled()
{
    if (List1->count() == 0)
        return;
    Option1->setEnabled(Check1->isChecked());
    Option2->setEnabled(Check1->isChecked());
}

// Walks from the end so that removing one entry does not shift the indexes of selected rows still
// to be checked.
void f_find::removeSelected()
{
    if (m_conditions.isEmpty())
        return;
    for (int i = List1->count() - 1; i >= 0; --i) {
        if (List1->item(i)->isSelected())
            m_conditions.removeAt(i);
    }
    refreshList();
    // When the last condition goes, the join controls return to their state after load.
    if (m_conditions.isEmpty()) {
        Frame1->setEnabled(false);
        Check1->setChecked(false);
        resetJoinOptions();
    }
}

void f_find::resetJoinOptions()
{
    // A checked radio button of an exclusive group cannot be unchecked directly.
    for (QRadioButton *option : {Option1, Option2}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        option->setEnabled(false);
    }
    Check1->setChecked(false);
}

void f_find::removeAll()
{
    m_conditions.clear();
    List1->clear();
    Frame1->setEnabled(false);
    resetJoinOptions();
}

// With no conditions, the dialog is rejected and query_rec_source stays as the owner left it.
// Otherwise the joined condition is appended to frmrec's statement and opened forward-only through
// GetRecordset.
void f_find::runQuery()
{
    if (m_conditions.isEmpty()) {
        reject();
        return;
    }
    query_rec_source = frmrec;
    querystring = AppendWhereClause(frmrec.Source(), m_conditions.whereCondition());
    const Recordset result = CmmSeach().GetRecordset(querystring, frmconn);
    querystring.clear();
    query_rec_source = result;
    // GetRecordset has already shown the reason and reset the join options; the conditions are
    // cleared so the user starts again.
    if (result.isNothing()) {
        // The message has been shown; the user starts the conditions again.
        removeAll();
        return;
    }
    accept();
}

// Drops every recordset and connection the owner handed in, so a cancelled dialog holds none of
// them and query_rec_source comes back empty.
void f_find::cancelQuery()
{
    frmrec = Recordset();
    frmconn = QSqlDatabase();
    frmcomm = Command();
    init_recordset = Recordset();
    query_rec_source = Recordset();
    reject();
}

void f_find::closeEvent(QCloseEvent *event)
{
    // Closing the window is cancelling.
    cancelQuery();
    event->accept();
}

}  // namespace vl
