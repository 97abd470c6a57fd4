#pragma once
// A small account set for the customer form: categories on three levels, a customer filed in
// two categories, one with an apostrophe in its name, one with a percent sign, one filed in no
// category, and business records of the first. Helpers find the form's controls and tree nodes.
#include "app/customer/CategoryTreeModel.h"
#include "app/customer/FrmCustom.h"
#include "app/customer/InputBoxes.h"
#include "support/AccountSetFixture.h"
#include "support/TestSupport.h"

#include <QTreeView>

#include <memory>

namespace kvtest {

inline QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

class CustomerFixture : public AccountSetFixture
{
public:
    CustomerFixture()
    {
        // 华东 (10) > 上海 (11) > 浦东 (12); 华北 (20); 空类别 (30), an empty top-level category.
        const char *categories[][3] = {{"10", "0", "华东"}, {"11", "10", "上海"}, {"12", "11", "浦东"},
                                       {"20", "0", "华北"}, {"30", "0", "空类别"}};
        for (const auto &c : categories)
            ok = ok && run(QStringLiteral("insert into CustomLb(id,parentid,code,mc) values(?,?,'',?)"),
                           {QString::fromLatin1(c[0]).toInt(), QString::fromLatin1(c[1]).toInt(), QString::fromUtf8(c[2])});
        ok = ok && run(QStringLiteral("update idtable set maxid=100 where tablename='CustomLb'"));
        ok = ok && run(QStringLiteral("update idtable set maxid=600 where tablename='ACustomOperation'"));
        ok = ok
             && run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,jc,address,tel1,tel2,tel3,mobile,homeTel,fax,"
                                   "email,yb,lxr,bz,zyd,myd,yhd,khly,zhpj,QQ,msn,birthDate,birthday_prompt)"
                                   " values(1,'C001','华兴贸易','HXMY','华兴','北京市海淀区','010-1111','010-2222',"
                                   "'010-3333','13900001111','010-4444','010-5555','hx@example.com','100080','张三',"
                                   "'老客户','重要','满意','友好','朋友介绍','信誉好','12345','hx@msn','1980-05-06','Y')"));
        ok = ok
             && run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,address,birthDate,birthday_prompt)"
                                   " values(2,'C002','O''Brien Trading','OBT','Dublin',NULL,'N')"));
        ok = ok
             && run(QStringLiteral("insert into Acustom(ID,number1,name1,jm,address) values(3,'C003','100% Quality',"
                                   "'QUALITY','北京市朝阳区')"));
        ok = ok && run(QStringLiteral("insert into Acustom(ID,number1,name1,jm) values(4,'C004','无类别客户','WLBKH')"));
        for (const auto &m : {std::pair{1, 11}, std::pair{1, 20}, std::pair{2, 12}, std::pair{3, 10}})
            ok = ok && run(QStringLiteral("insert into ACustomAndClass(custom_id,customclass_id) values(?,?)"),
                           {m.first, m.second});
        ok = ok
             && run(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,lx,zyd,myd,yhd,nr,je,ywlx,qtjg)"
                                   " values(501,1,'2024-03-01 09:05:03','经理','上门拜访','重要','满意','友好',"
                                   "'首次拜访',12.5,'产品销售','有意向')"));
        ok = ok
             && run(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,nr,je)"
                                   " values(502,1,'2024-04-02 14:00:00','业务员','电话回访',NULL)"));
        ok = ok
             && run(QStringLiteral("insert into ACustomOperation(id,Custom_Id,rq,manager,nr,je)"
                                   " values(503,2,'2024-05-01 08:00:00','经理','别的客户',3)"));
    }

    bool ok = created;
};

// The tree under `node` written out: "key text[children]" with the children separated by ",".
inline QString describe(const QAbstractItemModel *model, const QModelIndex &node)
{
    QString text = kv::CategoryTreeModel::key(node) + QLatin1Char(' ') + node.data().toString();
    const int rows = model->rowCount(node);
    if (rows > 0) {
        QStringList children;
        for (int i = 0; i < rows; ++i)
            children << describe(model, model->index(i, 0, node));
        text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

inline QModelIndex nodeOf(const QTreeView *tree, const QString &key)
{
    return static_cast<kv::CategoryTreeModel *>(tree->model())->nodeOfKey(key);
}

// Clicks the node with `key` as the user would.
inline bool clickNode(QTreeView *tree, const QString &key, Qt::MouseButton button = Qt::LeftButton)
{
    const QModelIndex node = nodeOf(tree, key);
    if (!node.isValid())
        return false;
    tree->scrollTo(node);
    QTest::mouseClick(tree->viewport(), button, {}, tree->visualRect(node).center());
    return true;
}

// The customer form on a fresh CustomerFixture, for a test class to inherit: open() in init(),
// close() in cleanup(), and the form's controls found by name.
class CustomerFormDriver
{
protected:
    std::unique_ptr<CustomerFixture> data;
    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<FrmCustom> form;

    void open()
    {
        data = std::make_unique<CustomerFixture>();
        QVERIFY(data->ok);
        messages = std::make_unique<MessageRecorder>();
        openForm();
    }

    // A new form on the account set in use.
    void openForm()
    {
        form = std::make_unique<FrmCustom>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Nothing left open: no window, no hourglass, no connection.
    void close()
    {
        form.reset();
        messages.reset();
        data.reset();
        QVERIFY(visibleTopLevels().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        checkTestEnd();
    }

    template <typename T = QWidget>
    T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    // The text of box `name`, whatever its kind.
    QString box(const char *name) const
    {
        const QWidget *w = control(name);
        return w ? kv::boxText(w) : QStringLiteral("<no box>");
    }
    QTreeView *tree() const { return control<QTreeView>("TVw1"); }
    QTreeView *checks() const { return control<QTreeView>("tvwCLass"); }
    QTreeView *list() const { return control<QTreeView>("LVw1"); }
    kv::CategoryTreeModel *treeModel() const { return static_cast<kv::CategoryTreeModel *>(tree()->model()); }
};

}  // namespace kvtest
