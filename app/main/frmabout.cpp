/*
 * Builds the about box: an enlarged bold title, the version line, a read-only text and two
 * buttons. 确定 accepts the dialog. 系统信息 runs StartSysInfo, which looks for the system-information
 * tool and starts it, and tells the user when that fails. VersionLine joins the build's major,
 * minor and patch numbers with a fixed outer version.
 */
#include "app/main/frmabout.h"

#include "app/controls/EnterKeys.h"
#include "app/controls/FormControls.h"
#include "app/main/SystemInfo.h"
#include "syscom/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmabout::frmabout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("关于 "));

    lblTitle = kv::makeLabel("lblTitle", QStringLiteral("Kelvanto"), this);
    QFont titleFont = lblTitle->font();
    // The title is scaled from the dialog's own font rather than given a fixed size; for example,
    // 9 points becomes 14.4 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);

    lblVersion = kv::makeLabel("lblVersion", VersionLine(), this);

    Txt_infor = new QPlainTextEdit(this);
    Txt_infor->setTabChangesFocus(true);  // Tab moves on to the buttons
    Txt_infor->setObjectName(QStringLiteral("Txt_infor"));
    // The text can be selected and copied but not edited.
    Txt_infor->setReadOnly(true);
    Txt_infor->setPlainText(QStringLiteral("感谢您使用 Kelvanto 客户管理系统！\n\n"
                                           "本系统帮助您管理客户资料、业务往来记录和提醒事项，"
                                           "让每一位客户都得到及时的关照。"));
    Txt_infor->setAccessibleName(QStringLiteral("说明"));

    cmdSysInfo = kv::makeButton("cmdSysInfo", QStringLiteral("系统信息(&S)..."), this);
    cmdOK = kv::makeButton("cmdOK", QStringLiteral("确定"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(lblTitle);
    outer->addWidget(lblVersion);
    outer->addWidget(Txt_infor);
    outer->addLayout(buttons);

    // Enter presses 确定, unless the focus is on 系统信息, which then takes the Enter itself.
    kv::EnterKeys::of(this)->pressesFocusedButton(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmabout::StartSysInfo);
}

QString frmabout::VersionLine()
{
    // Only the inner version follows the build numbers; the outer version is fixed text and stays
    // 2.1 whatever the build.
    return QStringLiteral("内部版本号: ") + QString::number(KV_VERSION_MAJOR) + QLatin1Char('.')
           + QString::number(KV_VERSION_MINOR) + QLatin1Char('.') + QString::number(KV_VERSION_PATCH)
           + QStringLiteral("  外部版本号:2.1");
}

void frmabout::StartSysInfo()
{
    // A tool that is found but cannot be started counts as unavailable too.
    if (!kv::StartSystemInfoTool(kv::FindSystemInfoTool()))
        vl::MsgBox(QStringLiteral("此时系统信息不可用"));
}
