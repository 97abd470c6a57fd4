#pragma once
// The combined query dialog ("组合查询"): the user picks a field, an operator and a value
// (offered from the field's distinct values), collects conditions joined by "并且" / "或者", and
// runs the source statement with them as its WHERE clause. CmmSeach sets the public members,
// shows the dialog and reads query_rec_source back.
#include "syscom/query/QueryConditions.h"
#include "syscom/server/Recordset.h"
#include "syscom/VlSysComExport.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vl {

class VLSYSCOM_EXPORT f_find : public QDialog
{
    Q_OBJECT
public:
    explicit f_find(QWidget *parent = nullptr);

    // The dialog the library uses (created on first use); null when none exists now.
    static f_find *instance(bool create = true);

    // Inputs and result.
    Recordset frmrec;           // the recordset to filter; its source statement is the base query
    QSqlDatabase frmconn;       // where queries run
    Command frmcomm;            // the command that last fetched distinct values
    Recordset init_recordset;   // field i: the column name behind entry i of the field list
    QString findform_caption;
    QString querystring;        // the statement of the query being run
    Recordset query_rec_source; // the result
    bool IsAccess = false;      // queries run on an engine file (dates compared through format())

    QString query_sql() const { return querystring; }

    // Fills the dialog from the members above; run before every showing.
    void load();
    // Command for `statement` on `connection` (command type text).
    Command getbackcomm(const QString &statement, const QSqlDatabase &connection) const;
    // Disables and clears the joining options and the 组合查询 box (after a failed query).
    void resetJoinOptions();

    // Controls, named and captioned as the user sees them.
    QGroupBox *Frame3 = nullptr;
    QComboBox *Comfields = nullptr;
    QGroupBox *Frame5 = nullptr;
    QComboBox *Comoperator = nullptr;
    QGroupBox *Frame6 = nullptr;
    QComboBox *Comvalue = nullptr;
    QGroupBox *Frame2 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *add = nullptr;
    QPushButton *dele = nullptr;
    QPushButton *clear = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *sure = nullptr;
    QPushButton *cancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void fieldChosen();
    void addCondition();
    void combineToggled();
    void removeSelected();
    void removeAll();
    void runQuery();
    void cancelQuery();
    void refreshList();
    // The column name behind the field list's current entry.
    QString currentColumn() const;
    // The values offered for a field, in order.
    static void sortValues(QList<QVariant> &values);

    QueryConditionList m_conditions;
};

}  // namespace vl
