// mkbigaccountset [--customers N] [--operations N] [--reminders N] [--seed S] [--today yyyy-MM-dd] <path>
// Writes a realistic large account set for benchmarks (default: 100,000 customers, 1,000,000
// business records, 100,000 reminders, 296 categories over three levels). The same seed and day
// give the same content. An existing file at <path> is replaced once the new one is complete.
#include "bench/BigAccountSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: mkbigaccountset [--customers N] [--operations N] [--reminders N] [--seed S]"
                 " [--today yyyy-MM-dd] <path>\n");
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    kvbench::BigAccountSetSize size;
    QString path;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            if (!path.isEmpty())
                return usage();
            path = a;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        const QString value = args[++i];
        bool ok = true;
        if (a == QLatin1String("--customers"))
            size.customers = value.toInt(&ok);
        else if (a == QLatin1String("--operations"))
            size.operations = value.toInt(&ok);
        else if (a == QLatin1String("--reminders"))
            size.reminders = value.toInt(&ok);
        else if (a == QLatin1String("--seed"))
            size.seed = value.toULongLong(&ok);
        else if (a == QLatin1String("--today"))
            ok = (size.today = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))).isValid();
        else
            return usage();
        if (!ok || size.customers < 1 || size.operations < 0 || size.reminders < 0)
            return usage();
    }
    if (path.isEmpty())
        return usage();

    QElapsedTimer timer;
    timer.start();
    QString errText;
    const bool ok = kvbench::makeBigAccountSet(path, size, errText, [&timer](const QString &line) {
        std::fprintf(stderr, "\r%-40s %6.1f s", qPrintable(line), double(timer.elapsed()) / 1000);
        std::fflush(stderr);
    });
    std::fprintf(stderr, "\n");
    if (!ok) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(errText));
        return 1;
    }
    std::printf("%s: %d customers, %d business records, %d reminders, %.1f MB, %.1f s\n", qPrintable(path),
                size.customers, size.operations, size.reminders, double(QFileInfo(path).size()) / 1e6,
                double(timer.elapsed()) / 1000);
    return 0;
}
