#pragma once
// The search index of an account set: for every customer the keys the quick search looks up by
// prefix ranges (see SearchText.h), kept in two tables of their own (schema step 5):
//
//   CustomerSearchKey(skey, kind, custom_id)  kind 0: initials of the name, the pinyin code (jm)
//                                                     or the code (number1), from each unit on;
//                                             kind 1: the digits of a telephone number (tel1,
//                                                     tel2, tel3, mobile, homeTel) from each digit on.
//   CustomerSearchPending(custom_id)          customers whose keys are to be written again.
//
// Triggers on Acustom (plain SQL, no function of the program) put every added customer and every
// change of a searched column into CustomerSearchPending and take a deleted customer's keys away,
// whoever writes: this program's stores, another instance, an older program or a tool. The
// customer store writes the keys of the customer it saves in the same transaction
// (WriteSearchKeys); whatever else is pending is written before the next search
// (UpdateSearchIndex), so a save of another program instance is found by the next search. The
// schema step marks every customer pending, so an account set that lacks the index (an older
// one, a restored older backup) gets it on first use; the maintenance menu rebuilds it whole
// (RebuildSearchIndex).
//
// The tables are derived data: a copy of an account set need not carry them, the triggers of the
// target mark its customers pending.
#include <QList>
#include <QString>

#include <functional>

namespace vl {
class DbConnection;
}

namespace kv {

inline const QString kSearchKeyTable = QStringLiteral("CustomerSearchKey");
inline const QString kSearchPendingTable = QStringLiteral("CustomerSearchPending");

enum SearchKeyKind { TextKey = 0, PhoneKey = 1 };

// The keys of one customer (distinct), from its searched columns.
struct CustomerSearchText {
    QString name1, jm, number1;
    QStringList phones;  // tel1, tel2, tel3, mobile, homeTel
};
struct SearchKey {
    QString key;
    int kind = TextKey;
};
QList<SearchKey> SearchKeysOf(const CustomerSearchText &customer);

// done/total of the customers written; called now and then during a long build.
using SearchIndexProgress = std::function<void(qint64 done, qint64 total)>;

// Writes the keys of customer `id` (none when it does not exist) and takes it off the pending
// list. Runs inside the caller's transaction (the customer store's save).
bool WriteSearchKeys(vl::DbConnection &cn, qint64 id, QString &errText);

// The number of customers whose keys are still to be written, or -1 on failure.
qint64 PendingSearchKeys(vl::DbConnection &cn, QString &errText);

// Writes the keys of every pending customer, in one transaction (a second instance doing the
// same waits, then finds nothing left). When many are pending the index is built anew instead.
bool UpdateSearchIndex(vl::DbConnection &cn, QString &errText, const SearchIndexProgress &progress = {});

// Builds the index anew from every customer, in one transaction.
bool RebuildSearchIndex(vl::DbConnection &cn, QString &errText, const SearchIndexProgress &progress = {});

}  // namespace kv
