/*
 * Asks for a server account set's password, either through a prompt installed with
 * setServerPasswordPrompt or through a password input dialog. A given, non-empty password is
 * remembered for the process.
 */
#include "app/maintenance/ServerPassword.h"

#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace kv {

namespace {

std::optional<QString> askWithDialog(const QString &uri)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("ServerPassword"));
    dialog.setWindowTitle(QCoreApplication::applicationName());
    dialog.setLabelText(QStringLiteral("请输入服务器帐套 %1 的密码：").arg(vl::WithoutPassword(uri)));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

ServerPasswordPrompt &prompt()
{
    // Empty until a prompt is installed; empty means the dialog is used.
    static ServerPasswordPrompt current;
    return current;
}

}  // namespace

void setServerPasswordPrompt(ServerPasswordPrompt p) { prompt() = std::move(p); }

bool AskServerPasswordIfWanted(const QString &uri)
{
    if (!vl::IsServerUri(uri) || !vl::ServerWantsPassword(uri))
        return false;
    const std::optional<QString> password = prompt() ? prompt()(uri) : askWithDialog(uri);
    // A cancel and an empty answer both return false, so the caller does not retry the connection.
    if (!password || password->isEmpty())
        return false;
    vl::RememberServerPassword(uri, *password);
    return true;
}

}  // namespace kv
