#include "app/data/Dbms.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "app/data/SqlDialect.h"

#include <optional>
#include <QSqlError>
#include <QSqlRecord>

namespace kv {

vl::DbConnection OpenClientConnection()
{
    // Another account set chosen: the connections kept for the previous one are of no more use.
    static QString lastPath;
    if (lastPath != DataPath) {
        vl::CloseIdleConnections();
        lastPath = DataPath;
    }
    vl::DbConnection cn(DataPath, DbPassword, QString(), vl::Reuse::Warm);
    // A connection opened afresh may meet a file made by an earlier version (a restored backup,
    // another account set): it is brought up to date first. One that cannot be (a read-only file)
    // is used as it is; the statements that need the newer schema then fail with their reason.
    if (cn.isOpen() && !cn.wasWarm()) {
        QString errText;
        UpgradeSchema(cn, errText);
        cn.setError(QString());
    }
    return cn;
}

std::optional<qint64> GetNewId(vl::DbConnection &cn, const QString &counter)
{
    if (!cn.isOpen())
        return std::nullopt;
    const bool ownTransaction = !cn.inTransaction();
    std::optional<vl::Transaction> tx;
    if (ownTransaction) {
        tx.emplace(cn);
        if (!tx->isActive())
            return std::nullopt;
    }
    // Counter names compare without regard to case: the column is declared so on both engines.
    const QVariant count = cn.scalar(QStringLiteral("select count(*) as sl from idtable where tablename=?"), {counter});
    if (!count.isValid())
        return std::nullopt;
    // A counter another user creates at the same moment is taken as it is.
    if (count.toLongLong() <= 0
        && !cn.exec(sql::InsertIfAbsent(cn, QStringLiteral("idtable(tablename,maxid,caption) values(?,0,'')")), {counter})
                .isActive())
        return std::nullopt;
    // The increment locks the counter's row until the transaction ends: another user's number
    // waits for it and follows it.
    if (!cn.exec(QStringLiteral("update idtable set maxid=maxid+1 where tablename=?"), {counter}).isActive())
        return std::nullopt;
    const QVariant id = cn.scalar(QStringLiteral("select max(maxid) from idtable where tablename=?"), {counter});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    if (ownTransaction && !tx->commit())
        return std::nullopt;
    return id.toLongLong();
}

Outcome ReadChoices(vl::DbConnection &cn, const QString &sql, const QString &valueField, const QString &textField,
                    QList<Choice> &out)
{
    out.clear();
    QSqlQuery q = cn.exec(sql);
    if (!q.isActive())
        return Outcome::Failed;
    const int value = q.record().indexOf(valueField);
    const int text = q.record().indexOf(textField);
    while (q.next())
        out.append(Choice{q.value(text).toString(), q.value(value).toInt()});
    return Outcome::Done;
}

}  // namespace kv
