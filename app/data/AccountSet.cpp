/*
 * Locates the program's data and configuration files and turns an account-set path and key into
 * connection strings and checks. A path is either a server URI, which is used as it stands, or a
 * local file path resolved against the program folder. The checks open a DbConnection and report
 * whether it opens or whether a named table exists.
 */
#include "app/data/AccountSet.h"

#include "syscom/files/AppPaths.h"
#include "syscom/sqlcipher/DbConnection.h"
#include "syscom/sqlcipher/ServerAccountSet.h"

#include <QStringList>

namespace kv {

QString DefaultIniPath() { return vl::ProgramPath(QStringLiteral("data/ZtDefault.ini")); }
QString DeliveredAccountSet() { return vl::ProgramPath(QStringLiteral("data/vlcustom.dll")); }
QString LoginMarkerFolder() { return vl::ProgramPath(QStringLiteral("logEd")); }
QString ShowAtStartIniPath() { return vl::ConfigPath(QStringLiteral("IfDisplayWhenRun.ini")); }

// A local path that does not end in dll (in any case) loses its last character and is trimmed; for
// example "abc;" gives "abc". A trimmed path of one character or none gives an empty string.
QString NormaliseDataPath(const QString &defaultPath)
{
    if (vl::IsServerUri(defaultPath))
        return defaultPath.trimmed();  // a server account set's address is used as it is
    if (defaultPath.right(3).toLower() == QLatin1String("dll"))
        return defaultPath;
    const int keep = int(defaultPath.trimmed().size()) - 1;
    if (keep <= 0)
        return QString();
    return defaultPath.left(keep).trimmed();
}

QString AccountSetPath(const QString &defaultPath)
{
    const QString path = NormaliseDataPath(defaultPath);
    // Only local paths are made absolute against the program folder.
    return vl::IsServerUri(path) ? path : vl::AbsoluteProgramPath(path);
}

QString MakeConnectionString(const QString &path, const QString &key)
{
    if (vl::IsServerUri(path))  // the server's own password is never part of it
        return QLatin1String("Provider=PostgreSQL;Data Source=") + vl::WithoutPassword(path);
    // A local file gets the SQLCipher provider, with the key quoted as its password.
    return QLatin1String("Provider=SQLCipher;Data Source=") + path + QLatin1String(";Password='") + key
        + QLatin1String("';Persist Security Info=False");
}

CnnCheck CheckConnection(const QString &path, const QString &key)
{
    CnnCheck check;
    // The connection string is filled in whether or not the connection opens; ErrText is set only
    // on failure.
    check.CnnStr = MakeConnectionString(path, key);
    vl::DbConnection cn(path, key);
    check.Ok = cn.isOpen();
    if (!check.Ok)
        check.ErrText = cn.errorText();
    return check;
}

TableCheck FindTable(const QString &path, const QString &table, QString *errText)
{
    // Opens with DbPassword, not a caller's key. A failed open returns Unopened and fills errText
    // only when the caller passed one.
    vl::DbConnection cn(path, DbPassword);
    if (!cn.isOpen()) {
        if (errText)
            *errText = cn.errorText();
        return TableCheck::Unopened;
    }
    const QStringList tables = cn.database().tables();
    for (const QString &name : tables) {
        // Table names compare case-insensitively, so any capitalisation of the name counts as
        // Present.
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return TableCheck::Present;
    }
    return TableCheck::Absent;
}

QString NoAccountSetOnServerText(const QString &uri)
{
    // The URI is shown without its password.
    return QStringLiteral("服务器数据库“%1”中没有帐套（没有表 ACustomOperation）。").arg(vl::WithoutPassword(uri));
}

}  // namespace kv
