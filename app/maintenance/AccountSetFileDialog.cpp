/*
 * Builds the shared account-set-file dialog from an AccountSetFileTexts. The texts label the
 * window and the controls, while the open dialog's title, filter and start folder are kept for
 * chooseFile. 确定 calls the subclass's confirm(). 取消 goes through CopyDialog::reject, so it cannot
 * close the dialog while a copy runs. chosenPath and setPathText let subclasses read and fill the
 * path box.
 */
#include "app/maintenance/AccountSetFileDialog.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/maintenance/PathChoice.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

AccountSetFileDialog::AccountSetFileDialog(const char *objectName, const AccountSetFileTexts &texts,
                                           EnterInPath enter, QWidget *parent)
    : CopyDialog(parent), m_dialogTitle(texts.dialogTitle), m_filter(texts.filter), m_startFolder(texts.startFolder)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(texts.title);
    setWindowIcon(QApplication::windowIcon());

    Label1 = makeLabel("Label1", texts.label, this);
    Cmd_select = makeButton("Cmd_select", texts.choose, this);
    Txt_path = makeLineEdit("Txt_path", this, Label1);
    Txt_path->setMinimumWidth(420);
    Txt_path->setPlaceholderText(texts.placeholder);
    Cmd_sure = makeButton("Cmd_sure", texts.sure, this);
    Cmd_exit = makeButton("Cmd_exit", texts.exit, this);
    // A focused button takes Enter (CopyDialog); elsewhere, in the path box, it may stand for 确定.
    if (enter == EnterInPath::Confirms)
        EnterKeys::of(this)->pressesFocusedButton(Cmd_sure);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Cmd_select, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Txt_path, 1, 1, 1, 2);
    grid->addWidget(Cmd_sure, 2, 1);
    grid->addWidget(Cmd_exit, 2, 2);

    connect(Cmd_select, &QPushButton::clicked, this, &AccountSetFileDialog::chooseFile);
    connect(Cmd_sure, &QPushButton::clicked, this, &AccountSetFileDialog::confirm);
    // reject is CopyDialog's, which refuses to close while a copy runs.
    connect(Cmd_exit, &QPushButton::clicked, this, &AccountSetFileDialog::reject);
}

void AccountSetFileDialog::chooseFile()
{
    // An open request with no suggested file name.
    ChooseFileInto(Txt_path, {vl::FileDialogRequest::Open, m_dialogTitle, m_filter, QString()}, m_startFolder);
}

QString AccountSetFileDialog::chosenPath() const { return PathInBox(Txt_path); }

void AccountSetFileDialog::setPathText(const QString &text) { Txt_path->setText(text); }

}  // namespace kv
