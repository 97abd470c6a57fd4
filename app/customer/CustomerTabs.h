#pragma once
// The customer's details in three tabs (SSTab1): "客户信息", "联系人信息" and "评价信息". The
// input boxes are the text boxes named "TXT…" and the combo boxes named "CMB…".
#include "app/customer/CustomerRecords.h"

#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

class CustomerTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit CustomerTabs(QWidget *parent = nullptr);

    // Shows `customer` in the boxes; a birth date that is not stored shows today.
    void showCustomer(const kv::CustomerRecord &customer);
    // The customer as the boxes show it (the number is not among them: id stays 0).
    kv::CustomerRecord typedCustomer() const;
    // Empties every "TXT" and "CMB" box (ClearInputs without the category ticks).
    void clearInputs();

    // The drop-down lists filled from the lookup lists.
    QComboBox *cmbKhly = nullptr, *cmbZyd = nullptr, *cmbMyd = nullptr, *cmbYhd = nullptr;

    QLineEdit *Txt_Number1 = nullptr, *Txt_Name1 = nullptr, *txtJm = nullptr, *txtJc = nullptr, *Txt_address = nullptr;
    QLineEdit *txtDh1 = nullptr, *txtDH2 = nullptr, *txtDh3 = nullptr, *Txt_Fax = nullptr, *Txt_Yb = nullptr,
              *Txt_bz = nullptr;
    QLineEdit *Txt_lxr = nullptr, *txtSj = nullptr, *txtJtdh = nullptr, *txtMsn = nullptr, *txtQQ = nullptr,
              *Txt_Email = nullptr;
    QDateEdit *dtpCsrq = nullptr;
    QCheckBox *Chk_birthday_prompt = nullptr;
    QCheckBox *Chk_birthLunar = nullptr;  // 农历生日
    QPlainTextEdit *TxtZhpj = nullptr;

private:
    QWidget *customerPage();
    QWidget *contactPage();
    QWidget *ratingPage();
};
