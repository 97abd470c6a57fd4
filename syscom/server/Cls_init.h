#pragma once
// The client's handle to the connection manager: the SQL Server connection parameters, kept in
// the parameter file under the client's folder (setExeCurrentPath), edited in the dialogs log
// and log_re, and tested by opening a connection (sysConnect).
#include "syscom/server/Connect_State.h"
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>

class VLSYSCOM_EXPORT Cls_init
{
public:
    Cls_init();
    ~Cls_init();
    Cls_init(const Cls_init &) = delete;
    Cls_init &operator=(const Cls_init &) = delete;

    bool IsReSetConnstring() const { return m_isReSetConnstring; }
    void setIsReSetConnstring(bool value) { m_isReSetConnstring = value; }
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString &value) { m_userName = value; }
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &value) { m_databaseName = value; }
    QString Servername() const { return m_servername; }
    void setServername(const QString &value) { m_servername = value; }

    // The object's own connection (not opened by the library), or the library-wide shared one
    // when the object has none.
    QSqlDatabase Connection() const;
    // Takes over the given connection's settings (driver, connection string, user, password)
    // into the object's own connection; it is not opened.
    void setConnection(const QSqlDatabase &connection);

    // Reads the parameter file into the four properties (when there is one) and tests them by
    // opening a connection, which is closed again. A missing file is reported in ErrString
    // ("连接参数获取失败！") and the properties' own values are tried.
    Connect_State sysConnect();
    // Closes the library-wide shared connection if it is open. Always returns false.
    bool sysColse();
    void setExeCurrentPath(const QString &strCurrentPath);
    // Show the dialog log / log_re; log_re's outcome lands in IsReSetConnstring.
    void Show_sysConnectInformation();
    void ReSet_sysConnectInformation();

    // The library-wide shared connection; a client may assign it.
    static QSqlDatabase sharedConnection();
    static void setSharedConnection(const QSqlDatabase &connection);

private:
    bool currentPathSet() const;

    bool m_isReSetConnstring = false;
    QString m_password;
    QString m_userName;
    QString m_databaseName;
    QString m_servername;
    QString m_ownConnectionName;
};
