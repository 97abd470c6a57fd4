/*
 * Holds connection parameters and connections for a client. Each object may clone a connection of
 * its own under a generated library name, which it drops when that connection is replaced or the
 * object is destroyed. Without one, it falls back to a single library-wide connection shared by
 * all objects. sysConnect tests the parameters with a throwaway connection, and the dialog methods
 * refuse to run until the client folder is set and windows can be shown.
 */
#include "syscom/server/Cls_init.h"

#include "syscom/server/Mdl_init.h"
#include "syscom/MsgBox.h"
#include "syscom/server/SqlServerLink.h"
#include "syscom/server/log.h"
#include "syscom/server/log_re.h"

namespace {

// One QSqlDatabase for the whole library, built on first use and invalid until a client assigns
// one.
QSqlDatabase &shared()
{
    static QSqlDatabase connection;
    return connection;
}

}  // namespace

Cls_init::Cls_init() = default;

Cls_init::~Cls_init()
{
    vl::DropLibraryConnection(m_ownConnectionName);
}

QSqlDatabase Cls_init::Connection() const
{
    // The own connection is used only while its name is still registered, and it is fetched
    // without being opened.
    if (!m_ownConnectionName.isEmpty() && QSqlDatabase::contains(m_ownConnectionName))
        return QSqlDatabase::database(m_ownConnectionName, false);
    return shared();
}

void Cls_init::setConnection(const QSqlDatabase &connection)
{
    // The previous own connection is dropped first, so an invalid argument leaves the object with
    // none, and Connection then falls back to the shared one.
    vl::DropLibraryConnection(m_ownConnectionName);
    m_ownConnectionName.clear();
    if (!connection.isValid())
        return;
    m_ownConnectionName = vl::NewLibraryConnectionName(QStringLiteral("cls_init"));
    QSqlDatabase::cloneDatabase(connection, m_ownConnectionName);
}

Connect_State Cls_init::sysConnect()
{
    Connect_State state;
    // A failed read leaves the properties as they were and the attempt goes on with them.
    // ErrString keeps the read failure even when the connection then opens.
    if (!vl::ReadConnConfig(m_servername, m_databaseName, m_userName, m_password)) {
        state.IsSucessful = false;
        state.ErrString = QStringLiteral("连接参数获取失败！");
    }
    const QString connectionString =
        vl::SqlServerConnectionString(m_password, m_userName, m_databaseName, m_servername);
    // A fresh name keeps the test connection apart from the shared connection and from the
    // object's own.
    const QString name = vl::NewLibraryConnectionName(QStringLiteral("sysconnect"));
    QString error;
    const bool opened = vl::OpenOdbcConnection(connectionString, name, error).isValid();
    if (opened) {
        state.IsSucessful = true;
        state.Connection_Sql = connectionString;
        vl::DropLibraryConnection(name);
    } else {
        state.IsSucessful = false;
        state.ErrString = error;
    }
    return state;
}

bool Cls_init::sysColse()
{
    QSqlDatabase &connection = shared();
    if (connection.isValid() && connection.isOpen())
        connection.close();
    // Assigning a default QSqlDatabase leaves the shared connection invalid, not merely closed.
    connection = QSqlDatabase();
    return false;
}

void Cls_init::setExeCurrentPath(const QString &strCurrentPath)
{
    vl::setExeCurrentPath(strCurrentPath);
}

bool Cls_init::currentPathSet() const
{
    if (vl::ExeCurrentPath().trimmed().isEmpty()) {
        vl::MsgBox(QStringLiteral("YOU HAVE NOT SET THE  CURRENT PATH ON client!"));
        return false;
    }
    // The dialogs need a widget application; a console program edits the parameter file's
    // values through the properties and sysConnect instead.
    if (!vl::CanShowWindows()) {
        vl::MsgBox(QStringLiteral("数据库连接参数对话框需要图形界面（QApplication），不能在控制台程序中打开。"));
        return false;
    }
    return true;
}

void Cls_init::Show_sysConnectInformation()
{
    if (!currentPathSet())
        return;
    vl::log dialog;
    dialog.exec();
}

void Cls_init::ReSet_sysConnectInformation()
{
    if (!currentPathSet())
        return;
    vl::log_re dialog;
    dialog.exec();
    m_isReSetConnstring = false;
    m_isReSetConnstring = dialog.IsReSetConnstring();
}

QSqlDatabase Cls_init::sharedConnection() { return shared(); }
void Cls_init::setSharedConnection(const QSqlDatabase &connection) { shared() = connection; }
