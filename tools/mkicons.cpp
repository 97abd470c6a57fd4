// mkicons <folder>: writes the program's icon as <folder>/<n>x<n>/apps/kelvanto.png for each size
// the icon is drawn at (the hicolor icon theme's layout), for the desktop's menu.
#include "app/main/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mkicons <folder>\n");
        return 2;
    }
    const QIcon icon = kv::ProgramIcon();
    for (const QSize &size : icon.availableSizes()) {
        const QString folder = QStringLiteral("%1/%2x%3/apps").arg(args[0]).arg(size.width()).arg(size.height());
        const QString file = folder + QStringLiteral("/kelvanto.png");
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
