/*
 * Builds the 复制帐套 dialog, which copies the account set at kv::DataPath to a file or server address
 * typed or chosen into Txt_path. copy() runs each attempt through a lambda that holds the busy
 * state, the copying guard and a progress window for that attempt only. A target that cannot be
 * opened is tried once more after a password is asked for. A target that already holds an account
 * set is retried with replace only after the user says yes. CopyRefusalText builds the main
 * window's message for a refused copy.
 */
#include "app/maintenance/AccountSetCopyDialog.h"

#include "app/controls/FormControls.h"
#include "app/controls/MouseState.h"
#include "app/data/AccountSet.h"
#include "app/data/AccountSetTransfer.h"
#include "app/maintenance/CopyFolders.h"
#include "app/maintenance/CopyProgress.h"
#include "app/maintenance/PathChoice.h"
#include "app/maintenance/ServerPassword.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Vorland软件");
const QString kCrLf = QStringLiteral("\r\n");

// Every message of this dialog carries the same title and only an OK button.
void tell(const QString &text, vl::MsgIcon icon) { vl::MsgBox(text, vl::MsgButtons::Ok, icon, kTitle); }

}  // namespace

AccountSetCopyDialog::AccountSetCopyDialog(QWidget *parent) : CopyDialog(parent)
{
    setObjectName(QStringLiteral("AccountSetCopy"));
    setWindowTitle(kTitle + QStringLiteral("-----复制帐套"));
    setWindowIcon(QApplication::windowIcon());

    // A server address may carry a password; it is removed before the path is shown.
    Lbl_source = kv::makeLabel("Lbl_source", QStringLiteral("当前帐套：") + vl::WithoutPassword(kv::DataPath), this);
    Cmd_select = kv::makeButton("Cmd_select", QStringLiteral("选择目标文件"), this);
    Label1 = kv::makeLabel("Label1", QStringLiteral("复制到"), this);
    Txt_path = kv::makeLineEdit("Txt_path", this, Label1);
    Txt_path->setMinimumWidth(420);
    Txt_path->setPlaceholderText(QStringLiteral("帐套文件，或服务器帐套 postgresql://用户@主机:端口/数据库"));
    Cmd_sure = kv::makeButton("Cmd_sure", QStringLiteral("确定复制"), this);
    Cmd_exit = kv::makeButton("Cmd_exit", QStringLiteral("取消"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Lbl_source, 0, 0, 1, 3);
    grid->addWidget(Cmd_select, 1, 0, 1, 3);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(Txt_path, 2, 1, 1, 2);
    grid->addWidget(Cmd_sure, 3, 1);
    grid->addWidget(Cmd_exit, 3, 2);

    connect(Cmd_select, &QPushButton::clicked, this, &AccountSetCopyDialog::chooseFile);
    connect(Cmd_sure, &QPushButton::clicked, this, &AccountSetCopyDialog::copy);
    connect(Cmd_exit, &QPushButton::clicked, this, &AccountSetCopyDialog::reject);
}

void AccountSetCopyDialog::chooseFile()
{
    // The save dialog suggests 帐套副本 as the name and starts in the backups folder; the filter is
    // written as caption and pattern separated by "|".
    kv::ChooseFileInto(Txt_path, {vl::FileDialogRequest::Save, QStringLiteral("请您输入目标帐套的文件名"),
                                  QStringLiteral("(ACCESS文件)*.DLL|*.DLL"), QStringLiteral("帐套副本")},
                       kv::StartFolder::Backups);
}

void AccountSetCopyDialog::copy()
{
    // A second 确定 while a copy is running does nothing.
    if (copying())
        return;
    // An empty or blank box gives an empty target and stops here.
    const QString target = kv::PathInBox(Txt_path);
    if (target.isEmpty()) {
        tell(QStringLiteral("请您输入目标帐套：帐套文件或服务器帐套地址！"), vl::MsgIcon::Information);
        return;
    }
    // Each call builds fresh guards and a fresh progress window, so they all end when the attempt
    // returns, before any message box shows. Each attempt overwrites errText, so the failure
    // message reports the last attempt.
    const auto transfer = [this, &target](bool replace, QString &errText) {
        kv::BusyGuard busy;
        CopyingGuard copyRuns(*this);
        kv::CopyProgressWindow progress(this, QStringLiteral("正在复制帐套，请稍候..."));
        // A copy killed half-way leaves its temporary file beside the target: start-up sweeps it.
        if (!vl::IsServerUri(target))
            kv::RememberCopyFolder(target);
        kv::TransferOptions options;
        options.replace = replace;
        options.progress = progress.callback();
        return kv::TransferAccountSet(kv::DataPath, target, options, errText);
    };
    QString errText;
    // The first attempt never replaces an existing account set.
    kv::TransferResult result = transfer(false, errText);
    // A server that wants a password .pgpass does not give: asked for, then tried once more.
    if (result == kv::TransferResult::TargetUnopened && kv::AskServerPasswordIfWanted(target))
        result = transfer(false, errText);
    // This also covers the result of the retry after a password. The replacing attempt may
    // therefore be the third transfer.
    if (result == kv::TransferResult::TargetHoldsAccountSet) {
        const QString question = QStringLiteral("目标【") + vl::WithoutPassword(target) + QStringLiteral("】中已经有一个帐套。")
            + kCrLf + kCrLf + QStringLiteral("是否用当前帐套替换它？它原有的数据将全部被替换。");
        // Answering anything but Yes leaves the target untouched and the dialog open.
        if (vl::MsgBox(question, vl::MsgButtons::YesNo, vl::MsgIcon::Question, kTitle) != vl::MsgAnswer::Yes)
            return;
        result = transfer(true, errText);
    }
    // Every other result ends here, including a target still unopened after the password retry.
    if (result != kv::TransferResult::Done) {
        tell(QStringLiteral("帐套复制失败！目标没有改动。") + kCrLf + kCrLf + QStringLiteral(" 详细错误:") + kCrLf + errText,
             vl::MsgIcon::Exclamation);
        return;
    }
    tell(QStringLiteral("帐套复制成功！"), vl::MsgIcon::Information);
    accept();
}

namespace kv {

// For example, the caption 客户资料 gives "您正在进行【客户资料】相关操作！不可以复制帐套！".
QString CopyRefusalText(const QString &activeCaption)
{
    return QStringLiteral("您正在进行【") + activeCaption + QStringLiteral("】相关操作！不可以复制帐套！");
}

}  // namespace kv
