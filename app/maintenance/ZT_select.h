#pragma once
// The default account set: which account-set file start-up opens.
#include "app/maintenance/AccountSetFileDialog.h"

class ZT_select : public kv::AccountSetFileDialog
{
    Q_OBJECT
public:
    explicit ZT_select(QWidget *parent = nullptr);

    // Checks the path in Txt_path and, when it is an account set, writes it to the INI file and
    // accepts the dialog. Messages tell the user why not otherwise.
    void confirm() override;
};
