/*
 * The backup dialog: chooseFile fills the path box through the save file dialog, and makeBackup
 * copies the default account set (a file, or an account set on a server) to the file the box
 * names. During the copy a busy cursor, the copying flag and a delayed progress window are in
 * force. A damaged source and any other failure get different messages and leave the dialog open.
 * A success remembers the target's folder and closes the dialog.
 */
#include "app/maintenance/DataBackup.h"

#include "app/controls/FormControls.h"
#include "app/maintenance/PathChoice.h"
#include "app/controls/MouseState.h"
#include "app/maintenance/AccountSetFiles.h"
#include "app/maintenance/CopyProgress.h"
#include "syscom/MsgBox.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Vorland软件");
const QString kCrLf = QStringLiteral("\r\n");

// Every message of this dialog has one OK button and the same title.
void tell(const QString &text, vl::MsgIcon icon) { vl::MsgBox(text, vl::MsgButtons::Ok, icon, kTitle); }

// The general failure message, followed by the copy's own error text after a blank line; used for
// every failure except a damaged source.
QString failureText(const QString &description)
{
    return QStringLiteral("备份失败!请检查所使用数据文件是否被其它应用程序应用!请退出程序,然后重新备份!") + kCrLf + kCrLf
        + QStringLiteral(" 详细错误:") + kCrLf + description;
}

}  // namespace

DataBackup::DataBackup(QWidget *parent) : CopyDialog(parent)
{
    setObjectName(QStringLiteral("DataBackup"));
    setWindowTitle(kTitle + QStringLiteral("-----数据备份"));
    setWindowIcon(QApplication::windowIcon());

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *page = new QWidget(SSTab1);
    SSTab1->addTab(page, QStringLiteral("数据备份"));

    Cmd_select = kv::makeButton("Cmd_select", QStringLiteral("选择备份路径及备份之后的文件名"), page);
    Txt_path = kv::makeLineEdit("Txt_path", page);
    Txt_path->setMinimumWidth(420);
    Txt_path->setAccessibleName(QStringLiteral("备份文件"));
    Cmd_sure = kv::makeButton("Cmd_sure", QStringLiteral("确定备份"), page);
    Cmd_exit = kv::makeButton("Cmd_exit", QStringLiteral("取消备份"), page);

    auto *grid = new QGridLayout(page);
    grid->addWidget(Cmd_select, 0, 0, 1, 2);
    grid->addWidget(Txt_path, 1, 0, 1, 2);
    grid->addWidget(Cmd_sure, 2, 0);
    grid->addWidget(Cmd_exit, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);

    connect(Cmd_select, &QPushButton::clicked, this, &DataBackup::chooseFile);
    connect(Cmd_sure, &QPushButton::clicked, this, &DataBackup::makeBackup);
    // Goes through the overridden reject, so this button does nothing while a copy runs.
    connect(Cmd_exit, &QPushButton::clicked, this, &DataBackup::reject);
}

void DataBackup::chooseFile()
{
    // Opens where the box points, else in the backup folder; the suggested name, dated today, is
    // placed in that folder.
    kv::ChooseFileInto(Txt_path, {vl::FileDialogRequest::Save, QStringLiteral("请您输入备份文件名称"),
                                  QStringLiteral("(ACCESS文件)*.DLL|*.DLL"),
                                  kv::AccountSetFiles::suggestedBackupName(QDate::currentDate())},
                       kv::StartFolder::Backups);
}

void DataBackup::makeBackup()
{
    if (copying())
        return;
    // A relative name is resolved from the program folder, not from the current directory.
    const QString target = kv::PathInBox(Txt_path);
    if (target.isEmpty()) {
        tell(QStringLiteral("请您选择备份路径！"), vl::MsgIcon::Information);
        return;
    }
    // A server address cannot be tested as a file, so only a file source has to exist as a regular
    // file.
    const QString source = kv::AccountSetFiles::backupSource();
    // A server account set is written into a file of the same kind.
    if (source.isEmpty() || (!vl::IsServerUri(source) && !QFileInfo(source).isFile())) {
        tell(QStringLiteral("备份失败！原因如下：") + kCrLf + QStringLiteral("默认数据库不存在！！"), vl::MsgIcon::Information);
        return;
    }

    QString errText;
    vl::CopyFailure failure = vl::CopyFailure::None;
    bool done = false;
    {
        // The guards live only in this block, so the cursor, the copying flag and the progress
        // window are gone before any message box appears.
        kv::BusyGuard busy;
        // While the copy runs the dialog stays open (reject and close wait for it) and the
        // progress window, once shown, holds back clicks on every other window.
        CopyingGuard copyRuns(*this);
        kv::CopyProgressWindow progress(this, QStringLiteral("正在备份数据，请稍候..."));
        done = kv::AccountSetFiles::backup(source, target, errText, progress.callback(), &failure);
    }
    // Checked before the general failure, so a damaged account set gets its own message, which
    // points to an older backup.
    if (!done && failure == vl::CopyFailure::SourceDamaged) {
        tell(QStringLiteral("备份失败！帐套文件已损坏，无法备份。请用以前的备份恢复帐套。") + kCrLf + kCrLf + QStringLiteral(" 详细错误:")
                 + kCrLf + errText,
             vl::MsgIcon::Exclamation);
        return;
    }
    if (!done) {
        tell(failureText(errText), vl::MsgIcon::Exclamation);
        return;
    }
    // Only a finished backup updates the remembered folder.
    kv::RememberBackupFolder(target);
    tell(QStringLiteral("帐套备份成功！"), vl::MsgIcon::Information);
    accept();
}

namespace kv {

QString BackupRefusalText(const QString &activeCaption)
{
    return QStringLiteral("您正在进行【") + activeCaption + QStringLiteral("】相关操作！不可以备份");
}

}  // namespace kv
