#include "app/maintenance/PathChoice.h"

#include "app/controls/FormControls.h"
#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDir>
#include <QFileInfo>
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

QString PathInBox(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    // A server account set's address is no file: it stays as typed.
    return vl::IsServerUri(text) ? text : vl::AbsoluteProgramPath(text);
}

QString DialogStartFolder(const QLineEdit *box)
{
    const QString path = PathInBox(box);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir())
            return QDir::cleanPath(path);
        if (info.dir().exists())
            return QDir::cleanPath(info.absolutePath());
    }
    const QString data = vl::ProgramPath(QStringLiteral("data"));
    return QFileInfo(data).isDir() ? data : vl::ProgramFolder();
}

void ChooseFileInto(QLineEdit *box, vl::FileDialogRequest request)
{
    const QString folder = DialogStartFolder(box);
    request.fileName = request.mode == vl::FileDialogRequest::Save && !request.fileName.isEmpty()
                           ? folder + QLatin1Char('/') + request.fileName
                           : folder;
    if (const auto path = vl::FileDialog(request))
        box->setText(*path);
}

}  // namespace kv
