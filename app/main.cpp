// vorlandCustom: start-up finds the default account set, proves it opens and asks for the
// password; the program then lives in its windows and ends when the last one closes.
#include "app/main/MDIForm1.h"
#include "app/main/Startup.h"
#include "app/main/ProgramIcon.h"
#include "app/main/ProgramLanguage.h"
#include "syscom/files/PrivateFiles.h"
#include "syscom/sqlcipher/SqlCipherDriver.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    // Whatever the program writes (account sets, journals, backups, settings) is its user's alone.
    vl::KeepNewFilesPrivate();
    vl::CacheLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlandCustom"));
    QApplication::setOrganizationName(QStringLiteral("Kelvanto"));
    QApplication::setWindowIcon(kv::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvanto"));  // the installed menu entry
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_PATCH));

    // Qt's own texts and the widgets' dates in Chinese, whatever the system's locale.
    kv::UseProgramLanguage();

    // A file named on the command line (a double-clicked backup) is offered for restoring.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty() && !files.first().startsWith(QLatin1Char('-')))
        MDIForm1::offerRestoreAtStart(QFileInfo(files.first()).absoluteFilePath());

    kv::InstallProgramLifetime();
    kv::Main();
    if (!kv::AnyWindowVisible())
        return 0;
    return QApplication::exec();
}
