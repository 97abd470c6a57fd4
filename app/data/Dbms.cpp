#include "app/data/Dbms.h"

#include "app/data/AccountSet.h"
#include "app/data/Schema.h"
#include "syscom/Focus.h"

#include <QComboBox>
#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <optional>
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
    vl::DbConnection cn(DataPath, DbPassword);
    if (cn.isOpen())
        ensureIndexesOnce(cn);
    return cn;
}

QString GetNewId(vl::DbConnection &cn, const QString &counter, QString &errText)
{
    if (!cn.isOpen()) {
        errText = cn.errorText();
        return QString();
    }
    const bool ownTransaction = !cn.inTransaction();
    std::optional<vl::Transaction> tx;
    if (ownTransaction) {
        tx.emplace(cn);
        if (!tx->isActive()) {
            errText = cn.errorText();
            return QString();
        }
    }
    const QVariant count = cn.scalar(QStringLiteral("select count(*) as sl from idtable where tablename=? collate nocase"),
                                     {counter});
    if (!count.isValid()) {
        errText = cn.errorText();
        return QString();
    }
    if (count.toLongLong() <= 0
        && !cn.exec(QStringLiteral("insert into idtable(tablename,maxid,caption) values(?,0,'')"), {counter}).isActive()) {
        errText = cn.errorText();
        return QString();
    }
    if (!cn.exec(QStringLiteral("update idtable set maxid=maxid+1 where tablename=? collate nocase"), {counter}).isActive()) {
        errText = cn.errorText();
        return QString();
    }
    const QVariant id = cn.scalar(QStringLiteral("select max(maxid) from idtable where tablename=? collate nocase"), {counter});
    if (!id.isValid() || id.isNull()) {
        errText = cn.errorText();
        return QString();
    }
    if (ownTransaction && !tx->commit()) {
        errText = cn.errorText();
        return QString();
    }
    return QString::number(id.toLongLong());
}

QString GetNewId(const QString &counter, QString &errText)
{
    auto cn = OpenConnection();
    return GetNewId(cn, counter, errText);
}

bool FillCombo(QComboBox *combo, const QString &sql, const QString &valueField, const QString &textField,
               QString *errText)
{
    auto cn = OpenClientConnection();
    QSqlQuery q = cn.exec(sql);
    combo->clear();
    combo->addItem(QStringLiteral(" "), 0);
    if (!q.isActive()) {
        if (errText)
            *errText = cn.errorText();
        return false;
    }
    const int value = q.record().indexOf(valueField);
    const int text = q.record().indexOf(textField);
    while (q.next())
        combo->addItem(q.value(text).toString(), q.value(value).toInt());
    return true;
}

void EnterToTab(int &keyCode)
{
    if (keyCode == 13)
        vl::FocusNextControl();
}

}  // namespace kv
