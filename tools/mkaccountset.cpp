// mkaccountset [--empty] [--keep] <path>
// Creates a new account-set file: the delivered content, or with --empty no lookup-list
// entries. An existing file is never replaced; with --keep that is not an error.
#include "app/data/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool empty = args.removeAll(QStringLiteral("--empty")) > 0;
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: mkaccountset [--empty] [--keep] <path>\n");
        return 2;
    }
    const QString path = args.first();
    if (QFileInfo::exists(path)) {
        if (keep) {
            std::printf("%s exists; kept as it is\n", qPrintable(path));
            return 0;
        }
        std::fprintf(stderr, "%s already exists\n", qPrintable(path));
        return 1;
    }
    QString errText;
    if (!kv::CreateAccountSetFile(path, empty ? kv::AccountSetContent::Empty : kv::AccountSetContent::Delivered, errText)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(errText));
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
    return 0;
}
