#include "app/maintenance/PathChoice.h"

#include "app/controls/FormControls.h"

#include <QLineEdit>
#include <QPushButton>

namespace kv {

PathControls MakePathControls(QWidget *dialog, const QString &labelCaption, const QString &chooseCaption,
                              const QString &sureCaption, const QString &exitCaption)
{
    PathControls c;
    c.label = makeLabel("Label1", labelCaption, dialog);
    c.choose = makeButton("Cmd_select", chooseCaption, dialog);
    c.path = makeLineEdit("Txt_path", dialog, c.label);
    c.path->setMinimumWidth(420);
    c.sure = makeButton("Cmd_sure", sureCaption, dialog);
    c.exit = makeButton("Cmd_exit", exitCaption, dialog);
    return c;
}

void ChooseFileInto(QLineEdit *box, vl::FileDialogRequest request)
{
    if (const auto path = vl::FileDialog(request))
        box->setText(*path);
}

}  // namespace kv
