// mkaccountset [--empty] [--keep] <path | postgresql://user@host:port/db>
// Creates a new account set: a file, or the tables, indexes and functions of one in a server
// database (which must exist; its password comes from ~/.pgpass or PGPASSFILE). The delivered
// content, or with --empty no lookup-list entries. An existing file, or a server database that
// already holds an account set, is never replaced; with --keep that is not an error.
//
// mkaccountset --copy [--replace] SOURCE TARGET
// Copies the account set SOURCE to TARGET, each a file path or a server URI: every table, every
// row, the numbers the next records will take. A TARGET that already holds an account set is
// replaced only with --replace; the copy is all or nothing. A copy that lasts prints how far it
// has come about once a second.
#include "app/data/AccountSet.h"
#include "app/data/AccountSetTransfer.h"
#include "app/data/Schema.h"
#include "app/maintenance/CopyFolders.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

const char *const kUsage = "usage: mkaccountset [--empty] [--keep] <path | postgresql://user@host:port/db>\n"
                           "       mkaccountset --copy [--replace] <source> <target>   (each a path or a URI)\n";

int create(const QString &path, bool empty, bool keep)
{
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

int copy(const QString &source, const QString &target, bool replace)
{
    const QString from = vl::WithoutPassword(source);
    const QString to = vl::WithoutPassword(target);
    kv::TransferOptions options;
    options.replace = replace;
    QElapsedTimer started;
    started.start();
    qint64 lastShownMs = 0;
    options.progress = [&](qint64 done, qint64 total) {
        const qint64 now = started.elapsed();
        if (done >= total || now - lastShownMs < 1000)
            return;
        lastShownMs = now;
        std::printf("copying: %lld of %lld rows (%d%%)\n", static_cast<long long>(done), static_cast<long long>(total),
                    total > 0 ? int(done * 100 / total) : 0);
        std::fflush(stdout);
    };
    // A copy killed half-way leaves its temporary file beside the target: the program sweeps it.
    if (!vl::IsServerUri(target))
        kv::RememberCopyFolder(target);
    QString errText;
    const kv::TransferResult result = kv::TransferAccountSet(source, target, options, errText);
    if (result == kv::TransferResult::Done) {
        std::printf("copied %s to %s\n", qPrintable(from), qPrintable(to));
        return 0;
    }
    std::fprintf(stderr, "cannot copy %s to %s: %s\n", qPrintable(from), qPrintable(to), qPrintable(errText));
    if (result == kv::TransferResult::TargetHoldsAccountSet)
        std::fprintf(stderr, "(add --replace to replace it)\n");
    return 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool copying = args.removeAll(QStringLiteral("--copy")) > 0;
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    const bool empty = args.removeAll(QStringLiteral("--empty")) > 0;
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    for (const QString &arg : std::as_const(args)) {
        if (arg.startsWith(QLatin1String("--"))) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (copying) {
        if (args.size() != 2 || empty || keep) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return copy(args[0], args[1], replace);
    }
    if (args.size() != 1 || replace) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return create(args.first(), empty, keep);
}
