// mkaccountset [--empty] [--keep] <path | postgresql://user@host:port/db>
// Creates a new account set: a file, or the tables, indexes and functions of one in a server
// database (which must exist; its password comes from ~/.pgpass or PGPASSFILE). The delivered
// content, or with --empty no lookup-list entries. An existing file, or a server database that
// already holds an account set, is never replaced; with --keep that is not an error.
#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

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
        std::fprintf(stderr, "usage: mkaccountset [--empty] [--keep] <path | postgresql://user@host:port/db>\n");
        return 2;
    }
    const QString path = args.first();
    const QString shown = vl::WithoutPassword(path);
    const bool server = vl::IsServerUri(path);
    const bool exists = server ? kv::FindTable(path, QStringLiteral("ACustomOperation")) == kv::TableCheck::Present
                               : QFileInfo::exists(path);
    if (exists) {
        if (keep) {
            std::printf("%s exists; kept as it is\n", qPrintable(shown));
            return 0;
        }
        std::fprintf(stderr, "%s already %s\n", qPrintable(shown), server ? "holds an account set" : "exists");
        return 1;
    }
    QString errText;
    if (!kv::CreateAccountSetAt(path, empty ? kv::AccountSetContent::Empty : kv::AccountSetContent::Delivered, errText)) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(shown), qPrintable(errText));
        return 1;
    }
    std::printf("created %s\n", qPrintable(shown));
    return 0;
}
