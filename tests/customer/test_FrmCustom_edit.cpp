// Editing on the customer form through its real controls: adding, editing, reverting, saving
// and deleting customers, and the business records of the lower half.
#include "CustomerFixture.h"

#include "app/controls/EditMode.h"
#include "app/controls/TextLimit.h"
#include "app/data/TableColumns.h"
#include "app/customer/BusinessRecordFrame.h"
#include "app/customer/InputBoxes.h"
#include "app/customer/CustomerTabs.h"
#include "syscom/input/EnterCntral.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QTabBar>
#include <QComboBox>
#include <QDateEdit>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeView>

#include <memory>

using kv::CategoryTreeModel;

namespace {


// Puts a value straight into a box through its setter, with no key events, so no per-key handling
// runs; a QLineEdit gets setText, a QPlainTextEdit setPlainText and a QComboBox setEditText, which
// only has an effect on an editable combo box. Any other widget, such as a QDateEdit, is left
// unchanged without a failure, so dates are set with setDate instead.
void type(QWidget *box, const QString &value)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(value);
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(box))
        lines->setPlainText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(box))
        combo->setEditText(value);
}


// Every customer box with its column.
const std::pair<const char *, const char *> kCustomerBoxes[] = {
    {"Txt_Number1", "number1"}, {"Txt_Name1", "name1"}, {"txtJm", "jm"},       {"txtJc", "jc"},
    {"Txt_address", "address"}, {"txtDh1", "tel1"},     {"txtDH2", "tel2"},    {"txtDh3", "tel3"},
    {"Txt_Fax", "fax"},         {"Txt_Yb", "yb"},       {"cmbKhly", "khly"},   {"Txt_bz", "bz"},
    {"Txt_lxr", "lxr"},         {"txtSj", "mobile"},    {"txtJtdh", "homeTel"}, {"txtMsn", "msn"},
    {"txtQQ", "QQ"},            {"Txt_Email", "email"}, {"cmbZyd", "zyd"},     {"cmbMyd", "myd"},
    {"cmbYhd", "yhd"},          {"TxtZhpj", "zhpj"},
};

}  // namespace

// QtTest object for the editing half of the customer form. The protected driver base supplies the
// form, the control and box lookups, the trees, the record list, the database helper "data" and
// the recorded "messages", whose next answer can be set in advance. Each test function, and each
// data row, runs between init() and cleanup().
class TestFrmCustomEdit : public QObject, protected kvtest::CustomerFormDriver
{
    Q_OBJECT

    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    // A real mouse click on the centre of the named button, so a disabled button does not react;
    // the tests thus exercise only what a user could actually press.
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Ticks or unticks the category with the given key in the category tree by writing
    // Qt::CheckStateRole through the model, not by clicking; "on" defaults to true, and passing
    // false unticks a category that was stored as ticked.
    void tick(const QString &key, bool on = true)
    {
        checks()->model()->setData(kvtest::nodeOf(checks(), key), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    // The customer buttons as "caption/enabled" and the state of the tree and boxes.
    QString customerButtons() const
    {
        QStringList parts;
        // Each entry is the caption followed by "+" when enabled or "-" when disabled, in the
        // fixed order add, edit, save, delete; for example "取消+ 修改- 保存+ 删除-" while a customer is
        // being added.
        for (const char *name : {"Cmd_add", "Cmd_edit", "Cmd_saveuser", "Cmd_delete"})
            parts << button(name)->text() + (button(name)->isEnabled() ? "+" : "-");
        // Appends the state of the customer tree and whether Txt_Name1 is locked; only that one
        // box is sampled to stand for the customer boxes.
        parts << (tree()->isEnabled() ? "tree+" : "tree-") << (kv::IsLocked(control("Txt_Name1")) ? "locked" : "open");
        return parts.join(' ');
    }
    // The same summary for the business-record half: its four buttons, then the record list and
    // the lock state of the amount box BtxtJe.
    QString businessButtons() const
    {
        QStringList parts;
        for (const char *name : {"Cmd_add2", "Cmd_edit2", "Cmd_save2", "Cmd_delete2"})
            parts << button(name)->text() + (button(name)->isEnabled() ? "+" : "-");
        parts << (list()->isEnabled() ? "list+" : "list-") << (kv::IsLocked(control("BtxtJe")) ? "locked" : "open");
        return parts.join(' ');
    }

    // Runs the query with the bound values and joins every returned value with '/'; a two-row
    // result such as customclass_id 11 and 20 reads "11/20", and a query that returns nothing
    // reads as an empty string.
    QString row(const QString &sql, std::initializer_list<QVariant> values = {}) const
    {
        return data->column(sql, values).join(QLatin1Char('/'));
    }

    // Clicks the centre of column 1 of row r inside the list's viewport with the mouse, so the
    // selection changes and the form reacts just as it would to a user's click.
    void clickListRow(int r)
    {
        const QModelIndex cell = list()->model()->index(r, 1);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(cell).center());
    }

private Q_SLOTS:
    // The tests take the state right after open() as their starting point, for example 4 customers
    // and a CustomLb counter of 100.
    void init() { open(); }
    void cleanup() { close(); }

    // One row per refusal of a new customer: a code made only of spaces, no ticked category, a
    // blank name, and a code already in use. The last row shows the check trims and ignores case
    // (" c001 " matches C001), echoes the code as typed and is the only one with a title.
    void addRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("code of spaces") << "   " << "某客户" << true << "客户编号不能为空!" << "";
        QTest::newRow("no category") << "C100" << "某客户" << false << "请选择客户类别" << "";
        QTest::newRow("no name") << "C100" << " " << true << "部门代码和姓名不能为空！" << "";
        QTest::newRow("code in use, trimmed, other case") << " c001 " << "某客户" << true << "部门代码[ c001 ]已存在！"
                                                          << "警告！";
    }

    // Each refused save must leave the form in Adding mode with the typed values still there,
    // write no row, and take no number from the counter.
    void addRefused()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, ticked);
        QFETCH(QString, message);
        QFETCH(QString, title);
        click("Cmd_add");
        // While adding, 新增 turns into 取消, edit and delete are disabled, the tree is disabled and
        // the boxes are open.
        QCOMPARE(customerButtons(), QStringLiteral("取消+ 修改- 保存+ 删除- tree- open"));
        type(control("Txt_Number1"), number);
        type(control("Txt_Name1"), name);
        // Without a tick no category is chosen, which is what the "no category" row needs to reach
        // its message.
        if (ticked)
            tick("k11");
        click("Cmd_saveuser");
        // Exactly one message is shown, with the Information icon and the row's title.
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->last().title, title);
        QCOMPARE(messages->last().icon, vl::MsgIcon::Information);
        // Still adding, with what was typed; nothing written, no number used.
        QCOMPARE(form->mode(), kv::EditState::Adding);
        QCOMPARE(box("Txt_Number1"), number);
        // Four customers and a counter still at 100 prove that the refused save neither inserted a
        // row nor drew the next number.
        QCOMPARE(row(QStringLiteral("select count(*) from Acustom")), QStringLiteral("4"));
        QCOMPARE(row(QStringLiteral("select maxid from idtable where tablename='CustomLb'")), QStringLiteral("100"));
    }

    // Every character stored and shown again as typed; filed under both ticked categories.
    void addWithEveryCharacter()
    {
        click("Cmd_add");
        // Focus is only reported while the form is the active window, so the check on the number
        // box is waived when the window manager has not activated it.
        QVERIFY(control("Txt_Number1")->hasFocus() || !form->isActiveWindow());
        QStringList typed;
        int i = 0;
        for (const auto &[name, column] : kCustomerBoxes) {
            const QString value = QStringLiteral("O'Neil 100%_\\ 值%1").arg(++i);
            type(control(name), value);
            typed << value;
        }
        // Date boxes are not handled by type(), so the birthday is set through setDate.
        control<QDateEdit>("dtpCsrq")->setDate(QDate(1975, 12, 31));
        control<QCheckBox>("Chk_birthday_prompt")->setChecked(true);
        tick("k11");
        tick("k20");
        click("Cmd_saveuser");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));

        // The number comes from the counter that categories share.
        QCOMPARE(form->currentCustomer(), 101);
        // After a successful save the form is back in Browse mode, with the buttons restored, the
        // tree enabled and the boxes locked.
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        QStringList columns;
        for (const auto &[name, column] : kCustomerBoxes)
            columns << QString::fromLatin1(column);
        // Builds one SQL expression from all 22 columns joined by '|', such as
        // number1||'|'||name1||..., so the single result splits back into the values in box order;
        // this only works because no typed value contains '|'.
        const QStringList stored = data->column(QStringLiteral("select %1 from Acustom where ID=101").arg(columns.join("||'|'||")));
        QCOMPARE(stored.value(0).split('|'), typed);
        // The date is stored as yyyy-MM-dd and a ticked birthday prompt as 'Y', so the
        // concatenation reads "1975-12-31Y".
        QCOMPARE(row(QStringLiteral("select birthDate||birthday_prompt from Acustom where ID=101")),
                 QStringLiteral("1975-12-31Y"));
        // One membership row per ticked category, ordered: 11 and 20.
        QCOMPARE(row(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=101 order by 1")),
                 QStringLiteral("11/20"));
        // Under both categories; the boxes keep what was typed.
        const QModelIndexList nodes = treeModel()->customerNodes(101);
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(CategoryTreeModel::key(nodes[0].parent()), QStringLiteral("k11"));
        QCOMPARE(CategoryTreeModel::key(nodes[1].parent()), QStringLiteral("k20"));
        QCOMPARE(box("Txt_Name1"), typed[1]);

        // Read back from the database through a click.
        QVERIFY(kvtest::clickNode(tree(), "k30"));
        QCOMPARE(box("Txt_Name1"), QString());
        // nodes[1] is the customer's node under k20; clicking it loads customer 101 again.
        QVERIFY(kvtest::clickNode(tree(), CategoryTreeModel::key(nodes[1])));
        i = 0;
        for (const auto &[name, column] : kCustomerBoxes)
            QCOMPARE(box(name), typed[i++]);
        QCOMPARE(control<QDateEdit>("dtpCsrq")->date(), QDate(1975, 12, 31));
        QVERIFY(control<QCheckBox>("Chk_birthday_prompt")->isChecked());
    }

    // A 200-character name is stored whole, and leaving the name box fills the code box txtJm with
    // the result of EnterCntral().Get_txt_jm for that name; the expected value comes from the same
    // function rather than from a fixed string.
    void longNameAndPinyin()
    {
        click("Cmd_add");
        const QString name = QString(200, QChar(0x534E));  // 200 × 华
        type(control("Txt_Number1"), QStringLiteral("C200"));
        control("Txt_Name1")->setFocus();
        type(control("Txt_Name1"), name);
        // The code is only filled when the focus leaves the name box, which is why the name box is
        // focused before typing and the address box afterwards.
        control("Txt_address")->setFocus();  // the name box loses the focus
        QCOMPARE(box("txtJm"), EnterCntral().Get_txt_jm(name));
        QVERIFY(!box("txtJm").isEmpty());
        tick("k30");
        click("Cmd_saveuser");
        QVERIFY(messages->messages.isEmpty());
        // Looked up by the code C200, since the new customer's id is not fixed here.
        QCOMPARE(row(QStringLiteral("select name1 from Acustom where number1='C200'")), name);
        // The code follows the name in browse mode too.
        control("Txt_Name1")->setFocus();
        type(control("Txt_Name1"), QStringLiteral("华兴"));
        control("Txt_address")->setFocus();
        QCOMPARE(box("txtJm"), EnterCntral().Get_txt_jm(QStringLiteral("华兴")));
    }

    // Every customer box takes what its column takes. A paste longer than 备注 takes is cut at the
    // limit with one message (never silently); a remark stored longer by another tool is shown
    // and saved back whole.
    void longTextsAreNeverCutSilently()
    {
        // Each of the 22 customer boxes must have the same text limit as kCustomerTable gives for
        // its column.
        for (const auto &[name, column] : kCustomerBoxes)
            QCOMPARE(kv::TextLimitOf(control(name)), kv::kCustomerTable.textLimit(QString::fromLatin1(column)));
        QCOMPARE(kv::kCustomerTable.textLimit(kv::CustomerColumn::bz), 32767);

        // Shows customer 1 by clicking category k30, which empties the boxes, and then the first
        // node of customer 1, and checks that its code C001 came back.
        const auto showCustomer1 = [this] {
            QVERIFY(kvtest::clickNode(tree(), "k30"));
            QVERIFY(kvtest::clickNode(tree(), CategoryTreeModel::key(treeModel()->customerNodes(1).first())));
            QCOMPARE(box("Txt_Number1"), QStringLiteral("C001"));
        };
        showCustomer1();
        click("Cmd_edit");
        auto *remark = control<QLineEdit>("Txt_bz");
        remark->setFocus();
        remark->selectAll();
        // Puts one million copies of one character on the clipboard, far more than the 32767 the
        // remark column takes, and pastes them with Ctrl+V as a user would.
        QGuiApplication::clipboard()->setText(QString(1000000, QChar(0x5907)));  // 1,000,000 × 备
        QTest::keyClick(remark, Qt::Key_V, Qt::ControlModifier);
        // The over-long paste produces exactly this one message, naming the 32767 limit.
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("粘贴的内容超过了可保存的长度（最多 32767 个字符），多出的部分未粘贴。")});
        messages->clear();
        click("Cmd_saveuser");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        // The stored length of 32767 and the first character show that the paste was cut at the
        // limit rather than refused.
        QCOMPARE(row(QStringLiteral("select length(bz)||substr(bz,1,1) from Acustom where ID=1")), QStringLiteral("32767备"));

        // A 40000-character remark is written directly to the database, past the box's own limit,
        // to stand for a value stored by another program.
        const QString stored(40000, QLatin1Char('r'));
        QVERIFY(data->run(QStringLiteral("update Acustom set bz=? where ID=1"), {stored}));
        showCustomer1();
        // The box shows all 40000 characters instead of cutting them to its limit.
        QCOMPARE(box("Txt_bz"), stored);
        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("新名字"));
        click("Cmd_saveuser");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        // Saving a change to another box writes the remark back with its full 40000 characters.
        QCOMPARE(row(QStringLiteral("select length(bz)||name1 from Acustom where ID=1")), QStringLiteral("40000新名字"));
    }

    void editThenRevertThenSave()
    {
        // Node m2 is customer 1, 华兴贸易 with code C001, which belongs to categories 11 and 20 and
        // has two business records.
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        click("Cmd_edit");
        // In Editing mode the edit button reads 恢复 and a second click on it reverts the changes.
        QCOMPARE(customerButtons(), QStringLiteral("新增- 恢复+ 保存+ 删除- tree- open"));
        type(control("Txt_Name1"), QStringLiteral("改过的名字"));
        tick("k20", false);
        click("Cmd_edit");  // 恢复: the stored values come back
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        QCOMPARE(box("Txt_Name1"), QStringLiteral("华兴贸易"));
        // Found through SSTab1 rather than control(), so the box on the tab widget itself is what
        // is checked.
        QCOMPARE(form->SSTab1->findChild<QLineEdit *>("Txt_Number1")->text(), QStringLiteral("C001"));
        // The category unticked during the edit is ticked again after the revert.
        QVERIFY(kvtest::nodeOf(checks(), "k20").data(Qt::CheckStateRole).toInt() == Qt::Checked);

        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("华兴'贸易"));
        type(control("Txt_Number1"), QStringLiteral("C002"));  // editing does not check the code
        tick("k20", false);
        tick("k30");
        click("Cmd_saveuser");
        QVERIFY(messages->messages.isEmpty());
        // The apostrophe in the name is stored as typed, and the new code C002 is written without
        // any uniqueness check.
        QCOMPARE(row(QStringLiteral("select number1||name1 from Acustom where ID=1")), QStringLiteral("C002华兴'贸易"));
        QCOMPARE(row(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=1 order by 1")),
                 QStringLiteral("11/30"));
        QCOMPARE(form->currentCustomer(), 1);
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        QStringList parents;
        for (const QModelIndex &node : treeModel()->customerNodes(1))
            parents << CategoryTreeModel::key(node.parent());
        // The tree follows the save: customer 1 now hangs under k11 and k30.
        QCOMPARE(parents, (QStringList{"k11", "k30"}));
        // Its business records are still listed.
        QCOMPARE(list()->model()->rowCount(), 2);
    }

    // Cancelling an add does not bring back the customer shown before 新增: the boxes stay empty,
    // the current customer is 0 and the record list is empty, so a following edit is refused for
    // lack of a customer.
    void cancelThenEdit()
    {
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        click("Cmd_add");
        QCOMPARE(box("Txt_Name1"), QString());
        click("Cmd_add");  // 取消
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        QCOMPARE(box("Txt_Number1"), QString());
        QCOMPARE(form->currentCustomer(), 0);
        QCOMPARE(list()->model()->rowCount(), 0);
        click("Cmd_edit");
        QCOMPARE(messages->texts(), QStringList{"请指定客户！"});
        QCOMPARE(messages->last().title, QStringLiteral("警告"));
        QCOMPARE(form->mode(), kv::EditState::Browse);
    }

    void deleteCustomer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }

    // The answer is set before the click, so the delete question receives Yes or No without a
    // dialog being shown.
    void deleteCustomer()
    {
        QFETCH(bool, yes);
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        messages->answer(yes ? vl::MsgAnswer::Yes : vl::MsgAnswer::No);
        click("Cmd_delete");
        QCOMPARE(messages->texts(), QStringList{"您确定删除客户[华兴贸易]吗?"});
        QCOMPARE(messages->last().buttons, vl::MsgButtons::YesNo);
        // Customer 1's row and its two business records are gone only after Yes.
        QCOMPARE(row(QStringLiteral("select count(*) from Acustom where ID=1")), yes ? "0" : "1");
        QCOMPARE(row(QStringLiteral("select count(*) from ACustomOperation where Custom_Id=1")), yes ? "0" : "2");
        // Other customers' records and the memberships stay.
        QCOMPARE(row(QStringLiteral("select count(*) from ACustomOperation where Custom_Id=2")), QStringLiteral("1"));
        // The two membership rows of customer 1 are still present after either answer, while its
        // nodes leave the tree only after Yes.
        QCOMPARE(row(QStringLiteral("select count(*) from ACustomAndClass where custom_id=1")), QStringLiteral("2"));
        QCOMPARE(treeModel()->customerNodes(1).size(), yes ? 0 : 2);
        QCOMPARE(box("Txt_Name1"), yes ? QString() : QStringLiteral("华兴贸易"));
        QCOMPARE(list()->model()->rowCount(), yes ? 0 : 2);
        // After Yes nothing is selected, so the boxes and the list are empty and the current
        // customer is 0.
        QCOMPARE(form->currentCustomer(), yes ? 0 : 1);
    }

    // A save that fails part-way leaves the stored customer and its memberships as they were,
    // and the form in its mode with what was typed.
    void saveFailsMidway_data()
    {
        // Both the edit and the add path write memberships, so making that insert fail breaks each
        // save part-way.
        QTest::addColumn<bool>("adding");
        QTest::newRow("edit") << false;
        QTest::newRow("add") << true;
    }

    void saveFailsMidway()
    {
        QFETCH(bool, adding);
        // Every insert into ACustomAndClass now fails with the text 归类失败 until allow() is called.
        QVERIFY(data->refuse(QStringLiteral("insert"), QStringLiteral("ACustomAndClass"), QStringLiteral("归类失败")));
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        click(adding ? "Cmd_add" : "Cmd_edit");
        if (adding) {
            type(control("Txt_Number1"), QStringLiteral("C300"));
            tick("k11");
        }
        type(control("Txt_Name1"), QStringLiteral("新名字"));
        click("Cmd_saveuser");
        // One message, whose text begins with the save-failure prefix and a CRLF and contains the
        // database error.
        QCOMPARE(messages->texts().size(), 1);
        QVERIFY(messages->last().text.startsWith(QStringLiteral("保存失败！错误信息:\r\n")));
        QVERIFY(messages->last().text.contains(QStringLiteral("归类失败")));
        QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        QCOMPARE(form->mode(), adding ? kv::EditState::Adding : kv::EditState::Editing);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("新名字"));
        // Customer 1's name, its memberships 11 and 20, the customer count of 4 and the counter at
        // 100 are all unchanged, so neither the edited row nor a new customer remains from the
        // failed save.
        QCOMPARE(row(QStringLiteral("select name1 from Acustom where ID=1")), QStringLiteral("华兴贸易"));
        QCOMPARE(row(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=1 order by 1")),
                 QStringLiteral("11/20"));
        QCOMPARE(row(QStringLiteral("select count(*) from Acustom")), QStringLiteral("4"));
        QCOMPARE(row(QStringLiteral("select maxid from idtable where tablename='CustomLb'")), QStringLiteral("100"));

        // Corrected, the same save goes through.
        QVERIFY(data->allow(QStringLiteral("insert"), QStringLiteral("ACustomAndClass")));
        messages->clear();
        click("Cmd_saveuser");
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(form->mode(), kv::EditState::Browse);
    }

    void saveAfterDeletedElsewhere()
    {
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("新名字"));
        // The row is deleted behind the form's back while it is being edited.
        QVERIFY(data->run(QStringLiteral("delete from Acustom where ID=1")));
        click("Cmd_saveuser");
        QCOMPARE(messages->texts(),
                 QStringList{QStringLiteral("保存失败！错误信息:\r\n该客户已不存在（可能已被其他用户删除）！")});
        QCOMPARE(form->mode(), kv::EditState::Editing);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("新名字"));
        // The two membership rows of customer 1 are still there, so the failed save did not
        // rewrite them.
        QCOMPARE(row(QStringLiteral("select count(*) from ACustomAndClass where custom_id=1")), QStringLiteral("2"));
    }

    // Another user saved the customer while it was edited here: the save is refused, the typed
    // values and ticks stay and nothing is written; read again (恢复), the other user's values
    // show and the next save goes through.
    void saveAfterChangedElsewhere()
    {
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("新名字"));
        tick("k11");
        // Raising rowVersion makes the row look saved by someone else since the form read it.
        QVERIFY(data->run(QStringLiteral("update Acustom set name1='他人改的',rowVersion=rowVersion+1 where ID=1")));
        click("Cmd_saveuser");
        // The save is refused with this warning instead of overwriting the other user's name.
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("该客户已被其他用户修改，请重新读取后再保存。")});
        QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        QCOMPARE(form->mode(), kv::EditState::Editing);
        QCOMPARE(box("Txt_Name1"), QStringLiteral("新名字"));
        // The tick set before the refused save stays, and the stored memberships stay 11 and 20.
        QCOMPARE(kvtest::nodeOf(checks(), QStringLiteral("k11")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(row(QStringLiteral("select name1 from Acustom where ID=1")), QStringLiteral("他人改的"));
        QCOMPARE(row(QStringLiteral("select customclass_id from ACustomAndClass where custom_id=1 order by 1")),
                 QStringLiteral("11/20"));

        // 恢复 reads the row again, which brings the other user's name and its newer version into
        // the form.
        click("Cmd_edit");  // 恢复
        QCOMPARE(box("Txt_Name1"), QStringLiteral("他人改的"));
        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("新名字"));
        messages->clear();
        click("Cmd_saveuser");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(form->mode(), kv::EditState::Browse);
        // The other user's change raised the version by 1 and this save raised it by 1 again, so
        // reaching 2 shows the row began at 0 and the save went through.
        QCOMPARE(row(QStringLiteral("select name1||'/'||rowVersion from Acustom where ID=1")), QStringLiteral("新名字/2"));
        // Saved again from the form, it is the form's own version that counts.
        click("Cmd_edit");
        type(control("Txt_Name1"), QStringLiteral("第三次"));
        click("Cmd_saveuser");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(row(QStringLiteral("select name1 from Acustom where ID=1")), QStringLiteral("第三次"));
    }

    // The same for a business record saved by another user while it was edited here.
    void businessSaveAfterChangedElsewhere()
    {
        // Node m3 is customer 2, whose only business record is 503.
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        clickListRow(0);
        click("Cmd_edit2");
        type(control("BTxt_nr"), QStringLiteral("我改的"));
        QVERIFY(data->run(QStringLiteral("update ACustomOperation set nr='他人改的',rowVersion=rowVersion+1 where id=503")));
        click("Cmd_save2");
        QCOMPARE(messages->texts(), QStringList{QStringLiteral("该业务记录已被其他用户修改，请重新读取后再保存。")});
        QCOMPARE(messages->last().title, QStringLiteral("警告！"));
        // The record half stays in Editing mode with the typed content, and the stored content is
        // still the other user's.
        QCOMPARE(form->Frame2->mode(), kv::EditState::Editing);
        QCOMPARE(box("BTxt_nr"), QStringLiteral("我改的"));
        QCOMPARE(row(QStringLiteral("select nr from ACustomOperation where id=503")), QStringLiteral("他人改的"));

        click("Cmd_edit2");  // 恢复 reads the records again
        QCOMPARE(box("BTxt_nr"), QStringLiteral("他人改的"));
        click("Cmd_edit2");
        type(control("BTxt_nr"), QStringLiteral("我改的"));
        messages->clear();
        click("Cmd_save2");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        QCOMPARE(row(QStringLiteral("select nr from ACustomOperation where id=503")), QStringLiteral("我改的"));
    }

    // Right after open() no customer is chosen, so add, edit and delete in the record half each
    // warn with the same text and title and leave the buttons in their browse state.
    void businessNeedsCustomer()
    {
        for (const char *name : {"Cmd_add2", "Cmd_edit2", "Cmd_delete2"}) {
            messages->clear();
            click(name);
            QCOMPARE(messages->texts(), QStringList{"请指定客户！"});
            QCOMPARE(messages->last().title, QStringLiteral("警告"));
        }
        QCOMPARE(businessButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ list+ locked"));
    }

    void businessAddAndRoundTrip()
    {
        // Clicking m3 selects customer 2, which has one business record.
        QVERIFY(kvtest::clickNode(tree(), "m3"));  // customer 2, one record
        click("Cmd_add2");
        QCOMPARE(businessButtons(), QStringLiteral("取消+ 修改- 保存+ 删除- list- open"));
        control<QDateEdit>("DTPicker1")->setDate(QDate(2024, 6, 7));
        control<QTimeEdit>("DTPicker2")->setTime(QTime(9, 5, 3));
        type(control("BcmbJDR"), QStringLiteral("经理"));
        // The surrounding blanks are typed on purpose; the stored type is trimmed to 上门拜访.
        type(control("BCmb_lx"), QStringLiteral(" 上门拜访 "));
        type(control("BcmBTelZyd"), QStringLiteral("重要"));
        type(control("BcmBTelMyd"), QStringLiteral("满意"));
        type(control("BcmbTelYhd"), QStringLiteral("友好"));
        type(control("BcmbYwlx"), QStringLiteral("产品销售"));
        type(control("BcmbQtjg"), QStringLiteral("有意向"));
        // An amount followed by the yuan sign is stored as the number 12.5.
        type(control("BtxtJe"), QStringLiteral("12.5元"));
        type(control("BTxt_nr"), QStringLiteral("O'Neil 说 100% 满意_"));
        click("Cmd_save2");
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join('|')));
        // rq joins the date box and the time box into one value, "2024-06-07 09:05:03", and the
        // new record gets id 601.
        QCOMPARE(row(QStringLiteral("select Custom_Id||'|'||rq||'|'||manager||'|'||lx||'|'||je||'|'||nr from ACustomOperation"
                                    " where id=601")),
                 QStringLiteral("2|2024-06-07 09:05:03|经理|上门拜访|12.5|O'Neil 说 100% 满意_"));
        QCOMPARE(businessButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ list+ locked"));
        // Listed and selected; the boxes keep the saved values.
        QCOMPARE(list()->model()->rowCount(), 2);
        // After the save the new record is the single selected row; its key is "k" plus the id,
        // k601, and column 1 shows its date and time.
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data(kv::CategoryTreeModel::KeyRole).toString(), QStringLiteral("k601"));
        QCOMPARE(list()->model()->index(selected.first().row(), 1).data().toString(), QStringLiteral("2024-06-07 09:05:03"));
        QCOMPARE(box("BTxt_nr"), QStringLiteral("O'Neil 说 100% 满意_"));
        QCOMPARE(form->Frame2->currentRecord(), 601);

        // Clicking it puts date and time back.
        control<QTimeEdit>("DTPicker2")->setTime(QTime(18, 0, 0));
        clickListRow(selected.first().row());
        QCOMPARE(control<QDateEdit>("DTPicker1")->date(), QDate(2024, 6, 7));
        QCOMPARE(control<QTimeEdit>("DTPicker2")->time(), QTime(9, 5, 3));
        // The amount box now shows the stored number, 12.5, without the yuan sign that was typed.
        QCOMPARE(box("BtxtJe"), QStringLiteral("12.5"));

        // Edited right after the add, the new record is the one changed.
        click("Cmd_edit2");
        type(control("BTxt_nr"), QStringLiteral("改"));
        click("Cmd_save2");
        // Record 503 keeps 别的客户 and only 601 receives the new content, so the edit went to the
        // record just added.
        QCOMPARE(row(QStringLiteral("select nr from ACustomOperation where id in (601,503) order by id")),
                 QStringLiteral("别的客户/改"));
    }

    // The amount is parsed from its leading number: empty becomes 0, blanks and trailing text are
    // dropped, "-3.5e2x" gives -350, while letters and an overflowing 1e999 are refused; an empty
    // "stored" marks a refused row.
    void amount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("yuan sign") << "12.5元" << "12.5";
        QTest::newRow("blanks") << " 7 " << "7";
        QTest::newRow("sign and exponent") << "-3.5e2x" << "-350";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("too large") << "1e999" << "";
    }

    void amount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        click("Cmd_add2");
        type(control("BcmbJDR"), QStringLiteral("经理"));
        type(control("BtxtJe"), typed);
        click("Cmd_save2");
        if (stored.isEmpty()) {
            // A refused amount shows this one message, keeps Adding mode and the typed text, and
            // leaves the three records (two of customer 1, one of customer 2) as they were.
            QCOMPARE(messages->texts(), QStringList{"金额[" + typed + "]不是有效的数字！"});
            QCOMPARE(form->Frame2->mode(), kv::EditState::Adding);
            QCOMPARE(box("BtxtJe"), typed);
            QCOMPARE(row(QStringLiteral("select count(*) from ACustomOperation")), QStringLiteral("3"));
        } else {
            QVERIFY(messages->messages.isEmpty());
            QCOMPARE(row(QStringLiteral("select je from ACustomOperation where id=601")), stored);
        }
    }

    void businessEditRevertDelete()
    {
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        // Without a selected row edit and delete do nothing.
        click("Cmd_edit2");
        click("Cmd_delete2");
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(businessButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ list+ locked"));

        clickListRow(0);
        click("Cmd_edit2");
        QCOMPARE(businessButtons(), QStringLiteral("新增- 恢复+ 保存+ 删除- list- open"));
        type(control("BTxt_nr"), QStringLiteral("丢掉的修改"));
        type(control("BcmbJDR"), QStringLiteral("业务员"));
        // 恢复 puts back the values of the selected list row, dropping both typed changes.
        click("Cmd_edit2");  // 恢复: the values of the list row come back
        QCOMPARE(businessButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ list+ locked"));
        QCOMPARE(box("BTxt_nr"), QStringLiteral("别的客户"));
        QCOMPARE(box("BcmbJDR"), QStringLiteral("经理"));

        click("Cmd_edit2");
        type(control("BcmbJDR"), QString());
        click("Cmd_save2");
        // An empty 接洽人 is refused with an empty title and Editing mode stays, so the corrected
        // values can be saved next.
        QCOMPARE(messages->texts(), QStringList{"请选择接洽人！"});
        QCOMPARE(messages->last().title, QString());
        QCOMPARE(form->Frame2->mode(), kv::EditState::Editing);
        type(control("BcmbJDR"), QStringLiteral("业务员"));
        type(control("BTxt_nr"), QStringLiteral("改'过"));
        messages->clear();
        click("Cmd_save2");
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(row(QStringLiteral("select manager||nr from ACustomOperation where id=503")), QStringLiteral("业务员改'过"));
        // After the save the edited record is still the one selected in the list.
        QCOMPARE(list()->selectionModel()->selectedRows().value(0).data(kv::CategoryTreeModel::KeyRole).toString(),
                 QStringLiteral("k503"));

        messages->answer(vl::MsgAnswer::Yes);
        click("Cmd_delete2");
        // The delete question quotes the record's content, here the 改'过 just saved.
        QCOMPARE(messages->texts(), QStringList{"您确定删除内容[改'过]吗?"});
        QCOMPARE(row(QStringLiteral("select count(*) from ACustomOperation where id=503")), QStringLiteral("0"));
        // Customer 2 had only record 503, so the list becomes empty and the boxes are cleared.
        QCOMPARE(list()->model()->rowCount(), 0);
        QCOMPARE(box("BTxt_nr"), QString());
        QCOMPARE(box("BcmbJDR"), QString());
    }

    // The customer tree stays usable while a record is edited; another customer drops the edit.
    void businessModesIndependent()
    {
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        click("Cmd_add2");
        QVERIFY(tree()->isEnabled());
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        // Choosing another customer while a record is being added ends the add: the record half is
        // back in its browse state and the list shows customer 1's two records.
        QVERIFY(kvtest::clickNode(tree(), "m2"));
        QCOMPARE(businessButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ list+ locked"));
        QCOMPARE(list()->model()->rowCount(), 2);
    }

    // Escape closes the browsing form; while a customer or a business record is added or edited
    // it does nothing, so the typing is kept.
    void typedDates_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("boxName");
        QTest::newRow("birthday") << "Cmd_add" << "dtpCsrq";
        QTest::newRow("business record") << "Cmd_add2" << "DTPicker1";
    }

    // A date typed with slashes lands as typed in the form's date boxes.
    void typedDates()
    {
        QFETCH(QString, command);
        QFETCH(QString, boxName);
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        // click() takes a C string, so the command name is converted.
        click(command.toLatin1().constData());
        auto *box = form->findChild<QDateEdit *>(boxName);
        control<QTabWidget>("SSTab1")->setCurrentIndex(1);
        // Key events and focus need the form to be the active window, so the test waits for that
        // before focusing the box.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, QStringLiteral("2028/02/29"));
        QCOMPARE(box->date(), QDate(2028, 2, 29));
        QVERIFY(messages->messages.isEmpty());
    }

    // answer -1 means no reply is set, for the browsing row where nothing is asked. The "adding
    // without code" row answers 是 but the save is refused, so the form stays open. The record rows
    // start from amount 3 on record 503, which 否 keeps and 是 replaces with 7.
    void leavingWhileEditingAsks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEscape");  // else the 关闭 button of the row being edited
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");  // the column of customer 3 / record 503 afterwards
        const int cancel = int(vl::MsgAnswer::Cancel), no = int(vl::MsgAnswer::No), yes = int(vl::MsgAnswer::Yes);
        QTest::newRow("browsing") << QString() << "Txt_Name1" << QString() << true << -1 << true << "100% Quality";
        QTest::newRow("adding a customer, Escape, 取消") << "Cmd_add" << "Txt_Name1" << "打了一半" << true << cancel << false << "100% Quality";
        QTest::newRow("editing a customer, 关闭, 否") << "Cmd_edit" << "Txt_Name1" << "打了一半" << false << no << true << "100% Quality";
        QTest::newRow("editing a customer, Escape, 是") << "Cmd_edit" << "Txt_Name1" << "打完了" << true << yes << true << "打完了";
        QTest::newRow("adding a customer without code, 关闭, 是") << "Cmd_add" << "Txt_Name1" << "打了一半" << false << yes << false << "100% Quality";
        QTest::newRow("adding a record, Escape, 取消") << "Cmd_add2" << "BtxtJe" << "7" << true << cancel << false << "";
        QTest::newRow("editing a record, 关闭, 是") << "Cmd_edit2" << "BtxtJe" << "7" << false << yes << true << "7";
        QTest::newRow("editing a record, Escape, 否") << "Cmd_edit2" << "BtxtJe" << "7" << true << no << true << "3";
    }

    // Escape and 关闭 close the form while browsing; while a customer or a business record is
    // being added or edited they ask first: 是 saves (a refused save keeps the form open), 否
    // throws the typing away, 取消 goes back to it.
    void leavingWhileEditingAsks()
    {
        QFETCH(QString, command);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(bool, byEscape);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        // Only Cmd_add2 and Cmd_edit2 end in '2', so the browsing row, with an empty command,
        // counts as a customer row and uses customer 3.
        const bool record = command.endsWith(QLatin1Char('2'));
        QVERIFY(kvtest::clickNode(tree(), record ? "m3" : "m1"));  // O'Brien (2, record 503) or 100% Quality (3)
        // Editing a record needs a selected row, so the first list row is clicked before 修改.
        if (command == QLatin1String("Cmd_edit2"))
            clickListRow(0);
        if (!command.isEmpty())
            click(command.toLatin1().constData());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *box = form->findChild<QLineEdit *>(boxName);
        box->setFocus();
        if (!typed.isEmpty())
            box->setText(typed);
        if (answer >= 0)
            messages->answer(vl::MsgAnswer(answer));
        // Escape goes to whatever has the focus, which is the box just typed into.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            click(record ? "Cmd_close2" : "Cmd_close");
        QCOMPARE(form->isVisible(), !closes);
        if (command.isEmpty()) {
            QVERIFY(messages->messages.isEmpty());
        } else {
            // first() is used because a 是 answer can be followed by further messages from the save
            // itself.
            QCOMPARE(messages->messages.first().text, QStringLiteral("正在新增或修改的内容尚未保存，是否保存？"));
            QCOMPARE(messages->messages.first().buttons, vl::MsgButtons::YesNoCancel);
            QCOMPARE(messages->messages.first().title, QStringLiteral("提示"));
        }
        // A form that stays open still shows exactly what was typed.
        if (!closes)
            QCOMPARE(box->text(), typed);
        // Rows with an empty stored value are not checked against the database.
        if (record && !stored.isEmpty())
            QCOMPARE(data->column("select je from ACustomOperation where id=503"), QStringList{stored});
        if (!record)
            QCOMPARE(data->column("select name1 from Acustom where ID=3"), QStringList{stored});
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Ctrl+N in the tree") << "TVw1" << QKeySequence(Qt::CTRL | Qt::Key_N) << "customer adding";
        QTest::newRow("Ctrl+E in the tree") << "TVw1" << QKeySequence(Qt::CTRL | Qt::Key_E) << "customer editing";
        QTest::newRow("Ctrl+N in the record list") << "LVw1" << QKeySequence(Qt::CTRL | Qt::Key_N) << "record adding";
        QTest::newRow("Delete in the tree") << "TVw1" << QKeySequence(Qt::Key_Delete) << "asks 您确定删除客户[华兴贸易]吗?";
        QTest::newRow("Delete in the record list") << "LVw1" << QKeySequence(Qt::Key_Delete) << "asks 您确定删除内容[首次拜访]吗?";
        QTest::newRow("Ctrl+F") << "TVw1" << QKeySequence(Qt::CTRL | Qt::Key_F) << "search box";
    }

    // The commands' keys act on the row the focus is in.
    void shortcuts()
    {
        QFETCH(QString, focus);
        QFETCH(QKeySequence, key);
        QFETCH(QString, outcome);
        QVERIFY(kvtest::clickNode(tree(), "m2"));  // 华兴贸易, with business records
        if (focus == QLatin1String("LVw1"))
            clickListRow(0);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // No is answered in advance, so the delete keys only ask and remove nothing.
        messages->answer(vl::MsgAnswer::No);
        control(focus.toLatin1().constData())->setFocus();
        QTest::keySequence(QApplication::focusWidget(), key);
        // The outcome is read in a fixed order: a question first, then the focus in the search box
        // CTxt_CustomName, then the customer mode, then the record half's 取消 caption; if none
        // holds, "seen" stays empty and the comparison fails.
        QString seen;
        if (!messages->messages.isEmpty())
            seen = QStringLiteral("asks ") + messages->last().text;
        else if (QApplication::focusWidget() == control("CTxt_CustomName"))
            seen = QStringLiteral("search box");
        else if (form->mode() != kv::EditState::Browse)
            seen = form->mode() == kv::EditState::Adding ? QStringLiteral("customer adding") : QStringLiteral("customer editing");
        else if (button("Cmd_add2")->text() == QStringLiteral("取消"))
            seen = QStringLiteral("record adding");
        QCOMPARE(seen, outcome);
    }

    // What a screen reader reads for each control (through Qt's accessibility interface).
    static QString readName(QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

    // Every control the keyboard reaches has a name of its own: the two rows of commands, the
    // two trees and the boxes the customer and its business records both have are told apart,
    // and the command names follow the captions of each mode.
    void screenReaderNamesTellControlsApart()
    {
        // Groups the object names of all keyboard-reachable controls by what a screen reader reads
        // for them.
        QMap<QString, QStringList> byName;
        for (QWidget *w : form->findChildren<QWidget *>()) {
            // Counts buttons, line edits, combo boxes, spin and date boxes, plain text edits and
            // item views as controls.
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                                 || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPlainTextEdit *>(w)
                                 || qobject_cast<QAbstractItemView *>(w);
            QWidget *owner = w->parentWidget();
            // The parts of a combo box, date box or tab strip belong to it (a combo box's list is a
            // window of its own); Qt's own helpers are not the form's.
            if (!control || w->focusPolicy() == Qt::NoFocus || w->window() != form.get() || qobject_cast<QComboBox *>(owner)
                || qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<QTabBar *>(owner)
                || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // Several object names under one key means that a screen reader could not tell those
            // controls apart.
            byName[readName(w)] << w->objectName();
        }
        QStringList duplicates;
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            // A control without a name, or a name shared by several controls, is reported as
            // "name=objA,objB".
            if (it.key().isEmpty() || it.value().size() > 1)
                duplicates << it.key() + QLatin1Char('=') + it.value().join(u',');
        }
        QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(QLatin1String("; "))));

        const QList<QPair<const char *, QString>> expected = {
            {"Cmd_add", "新增（客户）"},         {"Cmd_add2", "新增（业务往来）"},   {"Cmd_saveuser", "保存（客户）"},
            {"Cmd_save2", "保存（业务往来）"},   {"Cmd_close", "关闭（客户）"},      {"Cmd_close2", "关闭（业务往来）"},
            {"TVw1", "客户类别和客户"},         {"tvwCLass", "客户所属类别"},       {"cmbZyd", "客户重要度"},
            {"BcmBTelZyd", "业务往来重要度"},   {"Txt_bz", "客户备注"},             {"BTxt_nr", "业务往来备注"},
            {"Txt_Name1", "名称"},
        };
        for (const auto &[name, read] : expected)
            QCOMPARE(readName(control(name)), read);
        // In Adding mode only the customer command's name follows its caption, now 取消（客户）, while
        // the record command keeps its own name.
        click("Cmd_add");
        QCOMPARE(readName(control("Cmd_add")), QStringLiteral("取消（客户）"));
        QCOMPARE(readName(control("Cmd_add2")), QStringLiteral("新增（业务往来）"));
    }

    // A customer added by keyboard alone: Ctrl+N, the code, Enter, the name, Ctrl+L to the
    // categories, Space ticks the first one, Ctrl+S; five keys besides the typing (the issue
    // counted 57 with 32 Tab before).
    void addingACustomerByKeyboard()
    {
        // The typing starts from the search box, so every key counted below is needed from that
        // point.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        control("CTxt_CustomName")->setFocus();
        int commands = 0;
        // Only the keys passed to press() are counted; typing text through type() is not.
        const auto press = [&commands](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            ++commands;
        };
        const auto type = [](const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); };
        press(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), control("Txt_Number1"));
        type(QStringLiteral("C100"));
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control("Txt_Name1"));
        type(QStringLiteral("Hongxing"));
        press(Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), checks());
        // Ctrl+L lands on the first category, 华东, and Space ticks it.
        QCOMPARE(checks()->currentIndex().data().toString(), QStringLiteral("华东"));
        press(Qt::Key_Space);
        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(messages->messages.isEmpty(), qPrintable(messages->texts().join(u'|')));
        QCOMPARE(form->mode(), kv::EditState::Browse);
        // The new customer is stored under category 10, the one ticked with Space.
        QCOMPARE(data->column("select c.customclass_id from Acustom a join ACustomAndClass c on c.custom_id=a.ID"
                              " where a.number1='C100' and a.name1='Hongxing'"),
                 QStringList{"10"});
        // Ctrl+N, Return, Ctrl+L, Space and Ctrl+S make five command keys.
        QCOMPARE(commands, 5);
    }

    // Ctrl+T goes to the customer tree, Ctrl+L to the category ticks on their first category.
    void treeKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("current");
        QTest::newRow("Ctrl+T") << QKeySequence(Qt::CTRL | Qt::Key_T) << "TVw1" << "客户类别";
        QTest::newRow("Ctrl+L") << QKeySequence(Qt::CTRL | Qt::Key_L) << "tvwCLass" << "华东";
    }

    // From the search box, each key must move the focus to its tree with the expected current
    // item.
    void treeKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, tree);
        QFETCH(QString, current);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        control("CTxt_CustomName")->setFocus();
        QTest::keySequence(QApplication::focusWidget(), key);
        QCOMPARE(QApplication::focusWidget(), control(tree.toLatin1().constData()));
        QCOMPARE(qobject_cast<QTreeView *>(control(tree.toLatin1().constData()))->currentIndex().data().toString(), current);
    }

    // Ctrl+S saves; F5 shows what another program instance stored meanwhile.
    void saveAndRefreshKeys()
    {
        // Node m1 is customer 3, 100% Quality.
        QVERIFY(kvtest::clickNode(tree(), "m1"));
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        click("Cmd_edit");
        control("Txt_Name1")->setFocus();
        kv::setBoxText(control("Txt_Name1"), QStringLiteral("改过的名称"));
        // Ctrl+S is sent to the name box while editing and saves the customer directly, returning
        // to Browse mode.
        QTest::keySequence(control("Txt_Name1"), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(form->mode(), kv::EditState::Browse);
        QCOMPARE(data->column("select name1 from Acustom where ID=3"), QStringList{"改过的名称"});

        // A new category and a changed address are written directly, standing for another instance
        // of the program.
        QVERIFY(data->run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(40,0,'','别处新增')")));
        QVERIFY(data->run(QStringLiteral("update Acustom set address='别处改的地址' where ID=3")));
        tree()->setFocus();
        // F5 in the tree reloads both trees, which then contain category 40, and the boxes, which
        // show the new address, without asking anything.
        QTest::keyClick(tree(), Qt::Key_F5);
        QVERIFY(kvtest::nodeOf(tree(), "k40").isValid());
        QVERIFY(kvtest::nodeOf(checks(), "k40").isValid());
        QCOMPARE(box("Txt_address"), QStringLiteral("别处改的地址"));
        QVERIFY(messages->messages.isEmpty());
    }

    // Tab moves on from the multi-line boxes instead of typing a tab into them.
    void tabLeavesMultiLineBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("boxName");
        QTest::newRow("evaluation") << "Cmd_add" << "TxtZhpj";
        QTest::newRow("business record content") << "Cmd_add2" << "BTxt_nr";
    }

    // Return inserts a newline in a multi-line box, but Tab must leave it without adding a tab
    // character.
    void tabLeavesMultiLineBoxes()
    {
        QFETCH(QString, command);
        QFETCH(QString, boxName);
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        click(command.toLatin1().constData());
        auto *box = form->findChild<QPlainTextEdit *>(boxName);
        // The pages holding the boxes are made current before focusing them.
        control<QTabWidget>("SSTab1")->setCurrentIndex(2);
        control<QTabWidget>("SSTab2")->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("line one"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), QStringLiteral("line one\n"));
        QVERIFY(QApplication::focusWidget() != box);
    }

    // Enter on a focused button presses it, as Space does: 新增 starts adding, then 取消 ends it.
    void enterPressesTheFocusedButton()
    {
        // Return on the focused 新增 starts adding; pressed again on the same button, which now
        // reads 取消, it ends the add without a message.
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        button("Cmd_add")->setFocus();
        QTest::keyClick(button("Cmd_add"), Qt::Key_Return);
        QCOMPARE(customerButtons(), QStringLiteral("取消+ 修改- 保存+ 删除- tree- open"));
        button("Cmd_add")->setFocus();
        QTest::keyClick(button("Cmd_add"), Qt::Key_Return);
        QCOMPARE(customerButtons(), QStringLiteral("新增+ 修改+ 保存- 删除+ tree+ locked"));
        QVERIFY(messages->messages.isEmpty());
    }

    // Enter moves on from every one-line box of both halves, as Tab does, in every mode (a locked
    // combo box lets it through); in a multi-line box it stays for a new line.
    void enterMovesOn_data()
    {
        // Every one-line customer box is tried while adding and every record box while adding a
        // record; two locked combo boxes are tried in browse mode, and the two multi-line boxes
        // must keep the focus.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("movesOn");
        for (const char *name : {"Txt_Number1", "Txt_Name1", "txtJm", "txtJc", "Txt_address", "txtDh1", "txtDH2",
                                 "txtDh3", "Txt_Fax", "Txt_Yb", "cmbKhly", "Txt_bz", "Txt_lxr", "txtSj", "txtJtdh",
                                 "txtMsn", "txtQQ", "Txt_Email", "dtpCsrq", "cmbZyd", "cmbMyd", "cmbYhd"})
            QTest::addRow("adding %s", name) << "adding" << name << true;
        for (const char *name : {"DTPicker1", "DTPicker2", "BcmbJDR", "BCmb_lx", "BcmBTelZyd", "BcmBTelMyd",
                                 "BcmbTelYhd", "BtxtJe", "BcmbYwlx", "BcmbQtjg"})
            QTest::addRow("record %s", name) << "record" << name << true;
        QTest::newRow("browsing, locked cmbKhly") << "browse" << "cmbKhly" << true;
        QTest::newRow("browsing, locked BcmbJDR") << "browse" << "BcmbJDR" << true;
        QTest::newRow("multi-line TxtZhpj") << "adding" << "TxtZhpj" << false;
        QTest::newRow("multi-line BTxt_nr") << "record" << "BTxt_nr" << false;
    }

    void enterMovesOn()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(bool, movesOn);
        QVERIFY(kvtest::clickNode(tree(), "m3"));
        // "adding" starts a customer add, "record" starts a record add, and "browse" leaves the
        // form as it is.
        if (mode == QLatin1String("adding"))
            click("Cmd_add");
        else if (mode == QLatin1String("record"))
            click("Cmd_add2");
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *box = form->findChild<QWidget *>(name);
        QVERIFY(box);
        // The box's tab page is shown first, as the user would.
        for (QWidget *page = box; page && page != form.get(); page = page->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
                tabs->setCurrentWidget(page);
        }
        box->setFocus();
        // The focus can land on a child of the box, such as the line edit inside a date box or an
        // editable combo box, hence the ancestor test.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused == box || box->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Return);
        focused = QApplication::focusWidget();
        const bool stayed = focused == box || box->isAncestorOf(focused);
        QVERIFY2(stayed != movesOn, qPrintable(focused ? focused->objectName() : QStringLiteral("<none>")));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrmCustomEdit)
#include "test_FrmCustom_edit.moc"
