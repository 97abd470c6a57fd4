#include "app/data/Dbms.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <optional>
#include <QSqlError>
#include <QSqlRecord>

namespace kv {

namespace {

// "device:inode" of `path`, empty when it cannot be read.
QString fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

// An account set made by an earlier version gets the indexes it lacks the first time this process
// opens it (a restored or replaced file is another file and is looked at again).
void ensureIndexesOnce(vl::DbConnection &cn)
{
    static QSet<QString> checked;
    const QString identity = fileIdentity(cn.path());
    if (identity.isEmpty() || checked.contains(identity))
        return;
    QString errText;
    if (EnsureIndexes(cn, errText))
        checked.insert(identity);
    cn.setError(QString());  // a file that cannot take them works as before, only slower
}

}  // namespace

vl::DbConnection OpenClientConnection()
{
    // Another account set chosen: the connections kept for the previous one are of no more use.
    static QString lastPath;
    if (lastPath != DataPath) {
        vl::CloseIdleConnections();
        lastPath = DataPath;
    }
    vl::DbConnection cn(DataPath, DbPassword, QString(), vl::Reuse::Warm);
    if (cn.isOpen())
        ensureIndexesOnce(cn);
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
    const QVariant count = cn.scalar(QStringLiteral("select count(*) as sl from idtable where tablename=? collate nocase"),
                                     {counter});
    if (!count.isValid())
        return std::nullopt;
    if (count.toLongLong() <= 0
        && !cn.exec(QStringLiteral("insert into idtable(tablename,maxid,caption) values(?,0,'')"), {counter}).isActive())
        return std::nullopt;
    if (!cn.exec(QStringLiteral("update idtable set maxid=maxid+1 where tablename=? collate nocase"), {counter}).isActive())
        return std::nullopt;
    const QVariant id = cn.scalar(QStringLiteral("select max(maxid) from idtable where tablename=? collate nocase"), {counter});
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
