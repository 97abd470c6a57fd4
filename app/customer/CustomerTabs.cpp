/*
 * Builds the three customer tabs and moves a CustomerRecord into and out of their boxes. kFields
 * pairs each box's object name with a record member and its column. The constructor caps each box
 * at kCustomerTable's text limit for that column, showCustomer fills the boxes, and typedCustomer
 * reads them back, each finding the box by that name. PairGrid places label and box pairs two to a
 * row and gives the boxes their names, so the names in kFields must match those passed to
 * PairGrid::add. The birth date and its two check boxes are set and read by hand.
 */
#include "app/controls/DateTyping.h"
#include "app/customer/CustomerTabs.h"

#include "app/controls/EditMode.h"
#include "app/controls/TextLimit.h"
#include "app/data/TableColumns.h"
#include "app/customer/InputBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using kv::CustomerRecord;

namespace {

namespace C = kv::CustomerColumn;

// Each box beside the field it shows and the column that field is stored in.
struct Field {
    // Must equal the object name PairGrid::add gives the box, since every use finds the box by it.
    const char *control;
    QString CustomerRecord::*field;
    const QString &column;
};
// One entry for each text member of CustomerRecord except birthdayPrompt; the birth date and the
// check boxes are handled by hand.
const Field kFields[] = {
    {"Txt_Number1", &CustomerRecord::number1, C::number1}, {"Txt_Name1", &CustomerRecord::name1, C::name1},
    {"txtJm", &CustomerRecord::jm, C::jm},                 {"txtJc", &CustomerRecord::jc, C::jc},
    {"Txt_address", &CustomerRecord::address, C::address}, {"txtDh1", &CustomerRecord::tel1, C::tel1},
    {"txtDH2", &CustomerRecord::tel2, C::tel2},            {"txtDh3", &CustomerRecord::tel3, C::tel3},
    {"Txt_Fax", &CustomerRecord::fax, C::fax},             {"Txt_Yb", &CustomerRecord::yb, C::yb},
    {"cmbKhly", &CustomerRecord::khly, C::khly},           {"Txt_bz", &CustomerRecord::bz, C::bz},
    {"Txt_lxr", &CustomerRecord::lxr, C::lxr},             {"txtSj", &CustomerRecord::mobile, C::mobile},
    {"txtJtdh", &CustomerRecord::homeTel, C::homeTel},     {"txtMsn", &CustomerRecord::msn, C::msn},
    {"txtQQ", &CustomerRecord::qq, C::QQ},                 {"Txt_Email", &CustomerRecord::email, C::email},
    {"cmbZyd", &CustomerRecord::zyd, C::zyd},              {"cmbMyd", &CustomerRecord::myd, C::myd},
    {"cmbYhd", &CustomerRecord::yhd, C::yhd},              {"TxtZhpj", &CustomerRecord::zhpj, C::zhpj},
};

// A grid of label and box pairs, two pairs to a row.
class PairGrid
{
public:
    // The grid is installed as the page's layout, which is how contactPage reaches it later
    // through page->layout().
    explicit PairGrid(QWidget *page) : m_page(page), m_grid(new QGridLayout(page))
    {
        // Room to spare goes to the boxes, so each label stays beside its box.
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(3, 1);
    }

    template <typename Box>
    Box *add(const char *name, const QString &caption, Box *box, bool wide = false)
    {
        box->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, m_page);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
        label->setBuddy(box);
        // A wide box starts at column 0, spans the three columns after its label and sets m_column
        // to 1, so next() ends the row. In customerPage, 地址 follows four boxes and lands at column
        // 0 of row 2, which puts 电话1 on row 3.
        if (wide && m_column != 0)
            next();
        // A tall box (several lines) has its label at its first line.
        const bool tall = box->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag;
        m_grid->addWidget(label, m_row, m_column * 2, tall ? Qt::AlignTop : Qt::Alignment());
        m_grid->addWidget(box, m_row, m_column * 2 + 1, 1, wide ? 3 : 1);
        if (wide)
            m_column = 1;
        next();
        return box;
    }
    // A stretching row below the last pair keeps the pairs at the top of the page instead of
    // spreading them down.
    void finish() { m_grid->setRowStretch(m_row + 1, 1); }

private:
    void next()
    {
        if (++m_column == 2) {
            m_column = 0;
            ++m_row;
        }
    }
    QWidget *m_page;
    QGridLayout *m_grid;
    int m_row = 0;
    int m_column = 0;
};

// Editable so any value can be typed, and NoInsert keeps what is typed out of the drop-down list.
QComboBox *newCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

}  // namespace

CustomerTabs::CustomerTabs(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab1"));
    // The pages are built before the limits are set, because each box is found by the object name
    // PairGrid::add gave it.
    addTab(customerPage(), QStringLiteral("客户信息"));
    addTab(contactPage(), QStringLiteral("联系人信息"));
    addTab(ratingPage(), QStringLiteral("评价信息"));
    // Each box takes what its column takes.
    for (const Field &f : kFields)
        kv::LimitText(findChild<QWidget *>(QString::fromLatin1(f.control)), kv::kCustomerTable.textLimit(f.column));
}

QWidget *CustomerTabs::customerPage()
{
    auto *page = new QWidget(this);
    PairGrid grid(page);
    Txt_Number1 = grid.add("Txt_Number1", QStringLiteral("编号"), new QLineEdit(page));
    Txt_Name1 = grid.add("Txt_Name1", QStringLiteral("名称"), new QLineEdit(page));
    txtJm = grid.add("txtJm", QStringLiteral("简码"), new QLineEdit(page));
    txtJc = grid.add("txtJc", QStringLiteral("简称"), new QLineEdit(page));
    Txt_address = grid.add("Txt_address", QStringLiteral("地址"), new QLineEdit(page), true);
    txtDh1 = grid.add("txtDh1", QStringLiteral("电话1"), new QLineEdit(page));
    txtDH2 = grid.add("txtDH2", QStringLiteral("电话2"), new QLineEdit(page));
    txtDh3 = grid.add("txtDh3", QStringLiteral("电话3"), new QLineEdit(page));
    Txt_Fax = grid.add("Txt_Fax", QStringLiteral("传真"), new QLineEdit(page));
    Txt_Yb = grid.add("Txt_Yb", QStringLiteral("邮编"), new QLineEdit(page));
    cmbKhly = grid.add("cmbKhly", QStringLiteral("客户来源"), newCombo(page));
    Txt_bz = grid.add("Txt_bz", QStringLiteral("备注"), new QLineEdit(page), true);
    Txt_bz->setAccessibleName(QStringLiteral("客户备注"));
    grid.finish();
    return page;
}

QWidget *CustomerTabs::contactPage()
{
    auto *page = new QWidget(this);
    PairGrid grid(page);
    Txt_lxr = grid.add("Txt_lxr", QStringLiteral("联系人"), new QLineEdit(page));
    txtSj = grid.add("txtSj", QStringLiteral("手机"), new QLineEdit(page));
    txtJtdh = grid.add("txtJtdh", QStringLiteral("家庭电话"), new QLineEdit(page));
    txtMsn = grid.add("txtMsn", QStringLiteral("MSN"), new QLineEdit(page));
    txtQQ = grid.add("txtQQ", QStringLiteral("QQ"), new QLineEdit(page));
    Txt_Email = grid.add("Txt_Email", QStringLiteral("E_mail"), new QLineEdit(page));
    dtpCsrq = grid.add("dtpCsrq", QStringLiteral("出生日期"), new QDateEdit(QDate::currentDate(), page));
    dtpCsrq->setCalendarPopup(true);
    dtpCsrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    kv::AcceptTypedDates(dtpCsrq);
    Chk_birthday_prompt = new QCheckBox(QStringLiteral("启用生日提醒"), page);
    Chk_birthday_prompt->setObjectName(QStringLiteral("Chk_birthday_prompt"));
    // The check boxes have no label of their own: this one takes the box column beside the birth
    // date, row 3 column 3, the cell the grid would have filled next.
    static_cast<QGridLayout *>(page->layout())->addWidget(Chk_birthday_prompt, 3, 3);
    // The birthday is then celebrated on the lunar month and day of the birth date.
    Chk_birthLunar = new QCheckBox(QStringLiteral("农历生日"), page);
    Chk_birthLunar->setObjectName(QStringLiteral("Chk_birthLunar"));
    // One row below, in the same column.
    static_cast<QGridLayout *>(page->layout())->addWidget(Chk_birthLunar, 4, 3);
    grid.finish();
    return page;
}

QWidget *CustomerTabs::ratingPage()
{
    auto *page = new QWidget(this);
    PairGrid grid(page);
    cmbZyd = grid.add("cmbZyd", QStringLiteral("重要度"), newCombo(page));
    cmbMyd = grid.add("cmbMyd", QStringLiteral("满意度"), newCombo(page));
    cmbYhd = grid.add("cmbYhd", QStringLiteral("友好度"), newCombo(page));
    // After 友好度 fills the left of row 1, the wide 评价 box is pushed to row 2 and spans the full
    // width.
    TxtZhpj = grid.add("TxtZhpj", QStringLiteral("评价"), new QPlainTextEdit(page), true);
    TxtZhpj->setTabChangesFocus(true);  // Tab moves on; Enter starts a new line
    // The business records have boxes of the same captions: screen readers tell them apart.
    cmbZyd->setAccessibleName(QStringLiteral("客户重要度"));
    cmbMyd->setAccessibleName(QStringLiteral("客户满意度"));
    cmbYhd->setAccessibleName(QStringLiteral("客户友好度"));
    grid.finish();
    return page;
}

void CustomerTabs::showCustomer(const CustomerRecord &customer)
{
    for (const Field &f : kFields)
        kv::setBoxText(findChild<QWidget *>(QString::fromLatin1(f.control)), customer.*(f.field));
    // The edit always holds a date, so a customer with none stored shows today, and typedCustomer
    // then returns today's date for it.
    dtpCsrq->setDate(customer.birthDate.isValid() ? customer.birthDate : QDate::currentDate());
    // Trimmed, so a stored "Y " still shows ticked.
    Chk_birthday_prompt->setChecked(customer.birthdayPrompt.trimmed() == QLatin1String("Y"));
    Chk_birthLunar->setChecked(customer.lunarBirthday);
}

CustomerRecord CustomerTabs::typedCustomer() const
{
    CustomerRecord customer;
    for (const Field &f : kFields)
        customer.*(f.field) = kv::boxText(findChild<QWidget *>(QString::fromLatin1(f.control)));
    customer.birthDate = dtpCsrq->date();
    customer.birthdayPrompt = Chk_birthday_prompt->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    customer.lunarBirthday = Chk_birthLunar->isChecked();
    return customer;
}

void CustomerTabs::clearInputs() { kv::ClearBoxes(this, kv::RecordBoxes()); }
