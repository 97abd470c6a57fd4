// search_bench [--runs N] <account set>: the customer search on a large account set.
//
// The account set is upgraded when it lacks the search index, which is then built (its time is
// the first figure); every later run finds it built. Then each kind of keyword (initials, full
// pinyin, mixed Chinese and pinyin, telephone digits, no match), taken from the account set's
// own customers, is searched as the quick search does (CustomerFinder::rank, warm) against its
// floor: the bare index query of the keyword's first prefix range, rows read and nothing else.
#include "BenchTable.h"

#include "app/data/AccountSet.h"
#include "app/data/Dbms.h"
#include "app/lookup/CustomerFinder.h"
#include "app/lookup/SearchIndex.h"
#include "app/lookup/SearchText.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

namespace {

// The full pinyin of `name` with the common reading of each character.
QString pinyinOf(const QString &name) { return kv::NameOrderKey(name).remove(QLatin1Char(' ')); }

// One customer's name and first telephone, the one in the middle of the account set.
struct Sample {
    QString name, phone;
};
Sample sampleCustomer(vl::DbConnection &cn)
{
    QSqlQuery q = cn.exec(QStringLiteral("select name1,tel1 from Acustom where tel1 is not null and length(name1)>=3"
                                         " order by ID limit 1 offset 50000"));
    Sample s;
    if (q.next()) {
        s.name = q.value(0).toString();
        s.phone = q.value(1).toString();
    }
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 9;
    if (args.size() >= 2 && args.first() == QLatin1String("--runs")) {
        runs = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: search_bench [--runs N] <account set>\n");
        return 2;
    }
    kv::DataPath = args.first();

    auto cn = kv::OpenClientConnection();  // applies the schema step when the file lacks it
    if (!cn.isOpen()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(kv::DataPath), qPrintable(cn.errorText()));
        return 1;
    }
    const qint64 customers = cn.scalar(QStringLiteral("select count(*) from Acustom")).toLongLong();
    QString err;
    const qint64 pending = kv::PendingSearchKeys(cn, err);
    std::printf("customers: %lld, pending search keys: %lld\n", customers, pending);
    const bool building = pending > 0;
    const double buildMs = kvbench::elapsedMs([&] {
        if (!(building ? kv::UpdateSearchIndex(cn, err) : kv::RebuildSearchIndex(cn, err)))
            std::fprintf(stderr, "index build failed: %s\n", qPrintable(err));
    });
    std::printf("%s the search index of %lld customers: %.2f s (%lld keys)\n\n", building ? "building" : "rebuilding",
                customers, buildMs / 1000, cn.scalar(QStringLiteral("select count(*) from CustomerSearchKey")).toLongLong());

    const Sample s = sampleCustomer(cn);
    const QString pinyin = pinyinOf(s.name);
    const QString initials = [&] {
        QString out;
        for (const QString &syllable : kv::NameOrderKey(s.name).split(QLatin1Char(' ')))
            out += syllable.left(1);
        return out;
    }();
    const QString digits = kv::PhoneDigitsOf(s.phone);
    struct Case {
        const char *kind;
        QString keyword;
    };
    const Case cases[] = {
        {"initials", initials},
        {"initials, two letters", initials.left(2)},
        {"full pinyin", pinyin},
        {"mixed: character + pinyin", s.name.left(1) + pinyinOf(s.name.mid(1))},
        {"phone digits (middle four)", digits.mid(3, 4)},
        {"phone digits (whole, typed +86 with blanks)", QStringLiteral("+86 ") + digits.left(3) + QLatin1Char(' ') + digits.mid(3)},
        {"no match", QStringLiteral("qqxqqx")},
    };

    kvbench::printComparisonHeader();
    for (const Case &c : cases) {
        kv::CustomerFinder finder(cn);
        QList<qint64> ids;
        finder.rank(c.keyword, ids);  // warm
        const int found = int(ids.size());
        // The floor: the index's own range for the keyword's first prefix, rows read.
        const bool phone = kv::IsPhoneKeyword(c.keyword);
        const QStringList prefixes = kv::KeywordIndexPrefixes(kv::SearchKeyOf(c.keyword));
        const QString prefix = phone ? kv::PhoneDigitsOf(c.keyword) : prefixes.value(0);
        const auto floor = [&] {
            QSqlQuery q = cn.exec(QStringLiteral("select custom_id from CustomerSearchKey where skey>=? and skey<? and kind=?"),
                                  {prefix, prefix + QString::fromUcs4(U"\U0010FFFF", 1), phone ? 1 : 0});
            while (q.next()) {
            }
        };
        const kvbench::Comparison cmp = kvbench::compareRuns(runs, [&] { finder.rank(c.keyword, ids); }, floor);
        kvbench::printCompared(QStringLiteral("%1 \"%2\"").arg(QLatin1String(c.kind), c.keyword), cmp, {2.0, 0},
                               QStringLiteral("%1 found, %2 prefix ranges").arg(found).arg(phone ? 1 : prefixes.size()));
    }

    // The finder's list: the rows of the matches read in rank order.
    {
        kv::CustomerFinder finder(cn);
        kv::FoundCustomers rows;
        finder.find(initials.left(2), rows);
        const kvbench::Timing t = kvbench::timeRuns(runs, [&] { finder.find(initials.left(2), rows); });
        kvbench::printAlone(QStringLiteral("finder rows for \"%1\" (%2 rows)").arg(initials.left(2)).arg(rows.size()), t, 50);
    }
    return 0;
}
