#include "app/data/AccountSet.h"

#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/DbConnection.h"

#include <QStringList>

namespace kv {

QString DefaultIniPath() { return vl::ProgramPath(QStringLiteral("data/ZtDefault.ini")); }
QString DeliveredAccountSet() { return vl::ProgramPath(QStringLiteral("data/vlcustom.dll")); }
QString LoginMarkerFolder() { return vl::ProgramPath(QStringLiteral("logEd")); }
QString ShowAtStartIniPath() { return vl::ConfigPath(QStringLiteral("IfDisplayWhenRun.ini")); }

QString NormaliseDataPath(const QString &defaultPath)
{
    if (defaultPath.right(3).toLower() == QLatin1String("dll"))
        return defaultPath;
    const int keep = int(defaultPath.trimmed().size()) - 1;
    if (keep <= 0)
        return QString();
    return defaultPath.left(keep).trimmed();
}

QString AccountSetPath(const QString &defaultPath) { return vl::AbsoluteProgramPath(NormaliseDataPath(defaultPath)); }

QString PasswordClause(const QString &key) { return QLatin1String(";Password='") + key + QLatin1Char('\''); }

QString MakeConnectionString(const QString &path, const QString &key)
{
    return QLatin1String("Provider=SQLCipher;Data Source=") + path + PasswordClause(key)
        + QLatin1String(";Persist Security Info=False");
}

namespace {

// Splits "<path>;Password='<key>'" into path and key. The path may itself hold ';'.
void splitSource(const QString &source, QString &path, QString &key)
{
    const int at = int(source.lastIndexOf(QLatin1String(";Password="), -1, Qt::CaseInsensitive));
    if (at < 0) {
        path = source;
        key.clear();
        return;
    }
    path = source.left(at);
    key = source.mid(at + 10);
    if (key.size() >= 2 && key.startsWith(QLatin1Char('\'')) && key.endsWith(QLatin1Char('\'')))
        key = key.mid(1, key.size() - 2);
}

}  // namespace

CnnCheck CheckConnection(const QString &source)
{
    QString path, key;
    splitSource(source, path, key);
    CnnCheck check;
    check.CnnStr = MakeConnectionString(path, key);
    vl::DbConnection cn(path, key);
    check.Ok = cn.isOpen();
    if (!check.Ok)
        check.ErrText = cn.errorText();
    return check;
}

TableCheck FindTable(const QString &path, const QString &table, QString *errText)
{
    vl::DbConnection cn(path, DbPassword);
    if (!cn.isOpen()) {
        if (errText)
            *errText = cn.errorText();
        return TableCheck::Unopened;
    }
    const QStringList tables = cn.database().tables();
    for (const QString &name : tables) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return TableCheck::Present;
    }
    return TableCheck::Absent;
}

}  // namespace kv
