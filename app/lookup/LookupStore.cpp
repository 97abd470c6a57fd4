#include "app/lookup/LookupStore.h"

#include "app/data/Dbms.h"

#include "syscom/sqlcipher/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace kv {

QString LookupListCaption(int lx)
{
    static const QString captions[kLookupListCount] = {
        QStringLiteral("重要度"),   QStringLiteral("友好度"),   QStringLiteral("满意度"),   QStringLiteral("拜访类型"),
        QStringLiteral("负责人"),   QStringLiteral("客户来源"), QStringLiteral("业务类型"), QStringLiteral("洽谈结果"),
    };
    return lx >= 0 && lx < kLookupListCount ? captions[lx] : QString();
}

std::optional<double> ParseLookupOrder(const QString &text)
{
    // QString::toDouble alone would also take "inf" and "nan"; the pattern keeps to plain numbers.
    static const QRegularExpression plainNumber(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!plainNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatLookupOrder(const QVariant &sl)
{
    if (sl.isNull() || !sl.isValid())
        return QString();
    bool ok = false;
    const double value = sl.toDouble(&ok);
    if (!ok)
        return sl.toString();
    return QString::number(value, 'g', 15);
}

bool LookupStore::fail(vl::DbConnection &cn)
{
    m_error = cn.errorText();
    return false;
}

LookupStore::Saved LookupStore::failedSave(vl::DbConnection &cn)
{
    fail(cn);
    return Saved::Failed;
}

bool LookupStore::entries(int lx, QList<LookupEntry> &out)
{
    out.clear();
    CallConnection cn(m_given);
    QSqlQuery q = cn->exec(QStringLiteral("select id,mc,sl from cssz where lx=? order by sl, id"), {lx});
    if (!q.isActive())
        return fail(*cn);
    while (q.next())
        out.append(LookupEntry{q.value(0).toLongLong(), q.value(1).toString(), q.value(2)});
    return true;
}

LookupStore::Taken LookupStore::nameTaken(int lx, const QString &name, qint64 exceptId)
{
    CallConnection cn(m_given);
    return nameTakenOn(*cn, lx, name, exceptId);
}

LookupStore::Taken LookupStore::nameTakenOn(vl::DbConnection &cn, int lx, const QString &name, qint64 exceptId)
{
    const QVariant count = cn.scalar(QStringLiteral("select count(*) as sl from cssz where mc=? and lx=? and id<>?"),
                                     {name.trimmed(), lx, exceptId});
    if (!count.isValid()) {
        fail(cn);
        return Taken::Failed;
    }
    return count.toLongLong() > 0 ? Taken::Yes : Taken::No;
}

LookupStore::Saved LookupStore::add(int lx, const QString &name, double sl, qint64 *newId)
{
    CallConnection cn(m_given);
    if (!cn->isOpen())
        return failedSave(*cn);
    // One transaction: a second program instance cannot slip the same name in between.
    vl::Transaction tx(*cn);
    if (!tx.isActive())
        return failedSave(*cn);
    switch (nameTakenOn(*cn, lx, name, 0)) {
    case Taken::Failed: return Saved::Failed;
    case Taken::Yes: return Saved::Duplicate;
    case Taken::No: break;
    }
    QSqlQuery q = cn->exec(QStringLiteral("insert into cssz(mc,sl,lx) values(?,?,?)"), {name.trimmed(), sl, lx});
    if (!q.isActive())
        return failedSave(*cn);
    const qint64 id = q.lastInsertId().toLongLong();
    if (!tx.commit())
        return failedSave(*cn);
    if (newId)
        *newId = id;
    return Saved::Done;
}

LookupStore::Saved LookupStore::change(qint64 id, int lx, const QString &name, double sl)
{
    CallConnection cn(m_given);
    if (!cn->isOpen())
        return failedSave(*cn);
    vl::Transaction tx(*cn);
    if (!tx.isActive())
        return failedSave(*cn);
    switch (nameTakenOn(*cn, lx, name, id)) {
    case Taken::Failed: return Saved::Failed;
    case Taken::Yes: return Saved::Duplicate;
    case Taken::No: break;
    }
    QSqlQuery q = cn->exec(QStringLiteral("update cssz set mc=?,sl=? where id=?"), {name.trimmed(), sl, id});
    if (!q.isActive())
        return failedSave(*cn);
    if (q.numRowsAffected() == 0) {
        // Removed meanwhile (by a second program instance): nothing was saved.
        m_error = QStringLiteral("该条目已不存在。");
        return Saved::Failed;
    }
    if (!tx.commit())
        return failedSave(*cn);
    return Saved::Done;
}

bool LookupStore::remove(qint64 id)
{
    CallConnection cn(m_given);
    if (!cn->exec(QStringLiteral("delete from cssz where id=?"), {id}).isActive())
        return fail(*cn);
    return true;
}

}  // namespace kv
