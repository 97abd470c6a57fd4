#include "app/maintenance/PathChoice.h"

#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace kv {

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
