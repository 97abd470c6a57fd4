#include "app/lookup/SearchIndex.h"

#include "app/data/Schema.h"
#include "app/data/SearchIndexSchema.h"
#include "app/lookup/SearchText.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace kv {

namespace {

// The columns a customer's keys are made from, in the order CustomerSearchText takes them.
const QString kSearchedColumns = QStringLiteral("ID,name1,jm,number1,tel1,tel2,tel3,mobile,homeTel");

// A second program writing the index at the same moment waits for the first (a server's lock of
// the transaction; a file's write transaction waits by itself).
constexpr qint64 kSearchIndexLockKey = 0x4b765349;  // "KvSI"

// Rows with more keys than this are written by one statement each time the buffer fills.
constexpr int kRowsPerInsert = 200;

CustomerSearchText textOf(const QSqlQuery &row)
{
    CustomerSearchText t;
    t.name1 = row.value(1).toString();
    t.jm = row.value(2).toString();
    t.number1 = row.value(3).toString();
    for (int c = 4; c <= 8; ++c)
        t.phones << row.value(c).toString();
    return t;
}

// Buffers keys and writes them by many rows per statement (one round trip to a server per
// kRowsPerInsert rows).
class KeyWriter
{
public:
    explicit KeyWriter(vl::DbConnection &cn) : m_cn(cn) {}

    bool add(qint64 id, const QList<SearchKey> &keys, QString &errText)
    {
        for (const SearchKey &k : keys) {
            m_values << k.key << k.kind << id;
            if (m_values.size() == kRowsPerInsert * 3 && !flush(errText))
                return false;
        }
        return true;
    }

    bool flush(QString &errText)
    {
        const int rows = int(m_values.size() / 3);
        if (rows == 0)
            return true;
        QSqlQuery &insert = rows == kRowsPerInsert ? m_full : m_partial;
        if (rows != kRowsPerInsert || !m_fullPrepared) {
            insert = m_cn.query();
            QStringList marks(rows, QStringLiteral("(?,?,?)"));
            if (!insert.prepare(QStringLiteral("insert into CustomerSearchKey(skey,kind,custom_id) values")
                                + marks.join(QLatin1Char(',')))) {
                errText = vl::describeError(insert.lastError());
                return false;
            }
            m_fullPrepared = m_fullPrepared || rows == kRowsPerInsert;
        }
        for (int i = 0; i < m_values.size(); ++i)
            insert.bindValue(i, m_values[i]);
        m_values.clear();
        if (!insert.exec()) {
            errText = vl::describeError(insert.lastError());
            return false;
        }
        return true;
    }

private:
    vl::DbConnection &m_cn;
    QVariantList m_values;
    QSqlQuery m_full;
    QSqlQuery m_partial;
    bool m_fullPrepared = false;
};

bool run(vl::DbConnection &cn, const QString &sql, const QVariantList &values, QString &errText)
{
    if (cn.exec(sql, values).isActive())
        return true;
    errText = cn.errorText();
    return false;
}

bool lockIndex(vl::DbConnection &cn, QString &errText)
{
    return !cn.isServer() || run(cn, QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSearchIndexLockKey), {}, errText);
}

// Customer `id`'s keys, written anew; within the caller's transaction.
bool writeKeys(vl::DbConnection &cn, KeyWriter &writer, qint64 id, QString &errText)
{
    if (!run(cn, QStringLiteral("delete from CustomerSearchKey where custom_id=?"), {id}, errText)
        || !run(cn, QStringLiteral("delete from CustomerSearchPending where custom_id=?"), {id}, errText))
        return false;
    QSqlQuery row = cn.exec(QStringLiteral("select ") + kSearchedColumns + QStringLiteral(" from Acustom where ID=?"), {id});
    if (!row.isActive()) {
        errText = cn.errorText();
        return false;
    }
    return !row.next() || writer.add(id, SearchKeysOf(textOf(row)), errText);
}

// Every customer's keys anew; within the caller's transaction. The key indexes are dropped while
// the rows are written and made again afterwards: one sort instead of a million scattered inserts.
bool rebuild(vl::DbConnection &cn, QString &errText, const SearchIndexProgress &progress)
{
    const QVariant total = cn.scalar(QStringLiteral("select count(*) from Acustom"));
    if (!total.isValid()) {
        errText = cn.errorText();
        return false;
    }
    if (!RunSchemaStatements(cn, DropSearchKeyIndexStatements(), errText)
        || !run(cn, QStringLiteral("delete from CustomerSearchKey"), {}, errText)
        || !run(cn, QStringLiteral("delete from CustomerSearchPending"), {}, errText))
        return false;
    QSqlQuery rows = cn.exec(QStringLiteral("select ") + kSearchedColumns + QStringLiteral(" from Acustom"));
    if (!rows.isActive()) {
        errText = cn.errorText();
        return false;
    }
    KeyWriter writer(cn);
    qint64 done = 0;
    while (rows.next()) {
        if (!writer.add(rows.value(0).toLongLong(), SearchKeysOf(textOf(rows)), errText))
            return false;
        if (progress && ++done % 2000 == 0)
            progress(done, total.toLongLong());
    }
    if (rows.lastError().isValid()) {
        errText = vl::describeError(rows.lastError());
        return false;
    }
    if (!writer.flush(errText) || !RunSchemaStatements(cn, SearchKeyIndexStatements(), errText))
        return false;
    if (progress)
        progress(total.toLongLong(), total.toLongLong());
    return true;
}

// Runs `work` in a transaction of its own (or the caller's) holding the index's lock.
template <typename Work>
bool inIndexTransaction(vl::DbConnection &cn, QString &errText, Work work)
{
    std::optional<vl::Transaction> tx;
    if (!cn.inTransaction()) {
        tx.emplace(cn);
        if (!tx->isActive()) {
            errText = cn.errorText();
            return false;
        }
    }
    if (!lockIndex(cn, errText) || !work())
        return false;
    if (tx && !tx->commit()) {
        errText = cn.errorText();
        return false;
    }
    return true;
}

}  // namespace

QList<SearchKey> SearchKeysOf(const CustomerSearchText &customer)
{
    QList<SearchKey> keys;
    QSet<QString> text;
    for (const QString *source : {&customer.name1, &customer.jm, &customer.number1}) {
        for (const IndexKey &k : InitialKeysOf(SearchUnitsOf(*source))) {
            if (!text.contains(k.key)) {
                text.insert(k.key);
                keys.append(SearchKey{k.key, TextKey});
            }
        }
    }
    QSet<QString> digits;
    for (const QString &phone : customer.phones) {
        const QString d = PhoneDigitsOf(phone);
        for (qsizetype i = 0; i < d.size(); ++i) {
            const QString suffix = d.mid(i);
            if (!digits.contains(suffix)) {
                digits.insert(suffix);
                keys.append(SearchKey{suffix, PhoneKey});
            }
        }
    }
    return keys;
}

bool WriteSearchKeys(vl::DbConnection &cn, qint64 id, QString &errText)
{
    KeyWriter writer(cn);
    return writeKeys(cn, writer, id, errText) && writer.flush(errText);
}

qint64 PendingSearchKeys(vl::DbConnection &cn, QString &errText)
{
    const QVariant n = cn.scalar(QStringLiteral("select count(*) from CustomerSearchPending"));
    if (!n.isValid()) {
        errText = cn.errorText();
        return -1;
    }
    return n.toLongLong();
}

bool UpdateSearchIndex(vl::DbConnection &cn, QString &errText, const SearchIndexProgress &progress)
{
    // Nothing pending is the usual case: one look at the table, no transaction.
    QSqlQuery any = cn.exec(QStringLiteral("select custom_id from CustomerSearchPending limit 1"));
    if (!any.isActive()) {
        errText = cn.errorText();
        return false;
    }
    if (!any.next())
        return true;
    any.finish();  // no statement may be open on the table when the rebuild drops its indexes
    return inIndexTransaction(cn, errText, [&] {
        QList<qint64> ids;
        QSqlQuery pending = cn.exec(QStringLiteral("select custom_id from CustomerSearchPending"));
        if (!pending.isActive()) {
            errText = cn.errorText();
            return false;
        }
        while (pending.next())
            ids.append(pending.value(0).toLongLong());
        pending.finish();
        // Many at once (a first build, a copied account set): cheaper to build the whole index.
        if (ids.size() > 1000) {
            const QVariant customers = cn.scalar(QStringLiteral("select count(*) from Acustom"));
            if (customers.isValid() && ids.size() * 4 > customers.toLongLong())
                return rebuild(cn, errText, progress);
        }
        KeyWriter writer(cn);
        for (const qint64 id : ids) {
            if (!writeKeys(cn, writer, id, errText))
                return false;
        }
        return writer.flush(errText);
    });
}

bool RebuildSearchIndex(vl::DbConnection &cn, QString &errText, const SearchIndexProgress &progress)
{
    return inIndexTransaction(cn, errText, [&] { return rebuild(cn, errText, progress); });
}

}  // namespace kv
