/*
 * Keeps a SQL Server connection and a database-file connection, opens recordsets on them, and runs
 * the combined query dialog f_find over a source recordset. link opens a connection under a newly
 * generated library name. On success it records that name in m_ownConnections, and the destructor
 * drops only those names, so connections a client handed in are left alone. ShowQueryFrm and
 * ShowQueryFrm_Access check both recordsets and the connection. showQuery then fills the single
 * dialog's public fields, runs it modally and copies its result into m_recBack. The recordset,
 * query and link calls clear m_lastError first and set it to the failure text, beside a message
 * box.
 */
#include "syscom/query/CmmSeach.h"

#include "syscom/input/CMdl.h"
#include "syscom/MsgBox.h"
#include "syscom/server/ServerTimeLimits.h"
#include "syscom/server/SqlServerLink.h"
#include "syscom/query/f_find.h"

namespace vl {

// The validity test comes first, so a "nothing" handle gets the "nothing" message rather than the
// "closed" one. Either failure shows a modal box before returning false.
bool CheckConn(const QSqlDatabase &connection)
{
    if (!connection.isValid()) {
        MsgBox(QStringLiteral("dll error!\rthe connection object is nothing !"), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("警告"));
        return false;
    }
    if (!connection.isOpen()) {
        MsgBox(QStringLiteral("dll error!\rthe connection hase closed!"), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("警告！"));
        return false;
    }
    return true;
}

// Same order as CheckConn: isNothing is tested before State, so a "nothing" recordset is reported
// as nothing rather than as closed.
bool CheckRec(const Recordset &rec)
{
    if (rec.isNothing()) {
        MsgBox(QStringLiteral("dll error!\rThe recordset object is nothing !"), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("警告"));
        return false;
    }
    if (rec.State() == adStateClosed) {
        MsgBox(QStringLiteral("dll error!\rThe recordset hase closed!"), MsgButtons::Ok, MsgIcon::Exclamation,
               QStringLiteral("警告！"));
        return false;
    }
    return true;
}

}  // namespace vl

CmmSeach::CmmSeach() = default;

// The member handles are reset before the names are dropped, so no copy held by this object still
// refers to a connection whose name is being removed.
CmmSeach::~CmmSeach()
{
    m_source = QSqlDatabase();
    m_sourceAccess = QSqlDatabase();
    m_command = vl::Command();
    for (const QString &name : std::as_const(m_ownConnections))
        vl::DropLibraryConnection(name);
}

void CmmSeach::setFind_caption(const QString &caption)
{
    m_findCaption = vl::TrimSpaces(caption).toString();
}

void CmmSeach::initdb(const QSqlDatabase &CONN, const vl::Recordset &rec)
{
    m_recordsetSource = rec;
    m_source = CONN;
}

// A failed check yields an invalid handle, and the message has already been shown. Callers
// therefore only test isValid, as ShowQueryFrm does.
QSqlDatabase CmmSeach::Connect_source() const
{
    return vl::CheckConn(m_source) ? m_source : QSqlDatabase();
}

// A nothing or closed connection leaves the previous m_source in place.
void CmmSeach::setConnect_source(const QSqlDatabase &connection)
{
    if (vl::CheckConn(connection))
        m_source = connection;
}

QSqlDatabase CmmSeach::Connect_source_Access() const
{
    return vl::CheckConn(m_sourceAccess) ? m_sourceAccess : QSqlDatabase();
}

void CmmSeach::setConnect_source_Access(const QSqlDatabase &connection)
{
    if (vl::CheckConn(connection))
        m_sourceAccess = connection;
}

// f_find::runQuery also calls this through a temporary CmmSeach. On failure the box shows the
// driver text only when the open timed out, and the generic wrong-condition text otherwise. The
// result is then an empty Recordset.
vl::Recordset CmmSeach::GetRecordset(const QString &strsql, const QSqlDatabase &CONN)
{
    m_lastError.clear();
    vl::Recordset rec = vl::Recordset::create();
    if (rec.Open(strsql, CONN, vl::adOpenForwardOnly, vl::adLockReadOnly))
        return rec;
    m_lastError = rec.errorText();
    // A server that did not answer is no wrong condition.
    vl::MsgBox(rec.TimedOut() ? m_lastError : QStringLiteral("所选条件错误！"), vl::MsgButtons::Ok, vl::MsgIcon::Critical,
               QStringLiteral("警告!"));
    // instance(false) only finds an existing dialog, so no dialog is created just to reset its
    // join options.
    if (vl::f_find *dialog = vl::f_find::instance(false))
        dialog->resetJoinOptions();
    return {};
}

// Both Recordset_source and Find_init_recordset must be open: the dialog lists fields from the
// first and takes column names from the second.
void CmmSeach::ShowQueryFrm()
{
    m_lastError.clear();
    if (!vl::CheckRec(m_recordsetSource) || !vl::CheckRec(m_findInit))
        return;
    const QSqlDatabase connection = Connect_source();
    if (!connection.isValid())
        return;  // the check has said why
    showQuery(connection, false);
}

void CmmSeach::ShowQueryFrm_Access()
{
    m_lastError.clear();
    if (!vl::CheckRec(m_recordsetSource) || !vl::CheckRec(m_findInit))
        return;
    const QSqlDatabase connection = Connect_source_Access();
    if (!connection.isValid())
        return;
    showQuery(connection, true);
}

// Without a GUI the dialog cannot be built, so m_recBack is emptied and the reason goes to
// m_lastError as well as to the box.
void CmmSeach::showQuery(const QSqlDatabase &connection, bool isAccess)
{
    if (!vl::CanShowWindows()) {
        m_lastError = QStringLiteral("组合查询需要图形界面（QApplication），不能在控制台程序中打开。");
        vl::MsgBox(m_lastError, vl::MsgButtons::Ok, vl::MsgIcon::Critical, QStringLiteral("组合查询"));
        m_recBack = vl::Recordset();
        return;
    }
    vl::f_find *dialog = vl::f_find::instance();
    // These fields must be set before load(), which reads frmrec and findform_caption to fill the
    // field list and title.
    dialog->frmrec = m_recordsetSource;
    dialog->frmconn = connection;
    dialog->init_recordset = m_findInit;
    dialog->findform_caption = m_findCaption;
    // Cleared beforehand, so a cancelled or condition-less run leaves m_recBack empty.
    dialog->query_rec_source = vl::Recordset();
    dialog->IsAccess = isAccess;
    dialog->load();
    dialog->exec();
    m_recBack = dialog->query_rec_source;
    // The dialog keeps no hold on the client's connection once it is closed.
    dialog->frmconn = QSqlDatabase();
    dialog->frmcomm = vl::Command();
    dialog->IsAccess = false;
}

// Unlike GetRecordset, this opens a keyset recordset with optimistic locking on m_source. A
// connection check failure shows CheckConn's message and also sets m_lastError.
vl::Recordset CmmSeach::EXEC_GetRecordset(const QString &Subsql)
{
    m_lastError.clear();
    if (!vl::CheckConn(m_source)) {
        m_lastError = QStringLiteral("连接未打开，不能执行语句。");
        return {};
    }
    vl::Recordset rec = vl::Recordset::create();
    if (rec.Open(Subsql, m_source, vl::adOpenKeyset, vl::adLockOptimistic))
        return rec;
    m_lastError = rec.errorText();
    vl::ShowErrMsg(QStringLiteral("exec_GetRecordset"), QString(), nullptr, QStringLiteral("VuSysCom"), true,
                   rec.errorText());
    return {};
}

// Works on m_sourceAccess, keyset and read-only; failures show the driver text in an exclamation
// box.
vl::Recordset CmmSeach::Access_GetRec(const QString &SQL)
{
    m_lastError.clear();
    if (!vl::CheckConn(m_sourceAccess)) {
        m_lastError = QStringLiteral("连接未打开，不能执行语句。");
        return {};
    }
    vl::Recordset rec = vl::Recordset::create();
    if (rec.Open(SQL, m_sourceAccess, vl::adOpenKeyset, vl::adLockReadOnly))
        return rec;
    m_lastError = rec.errorText();
    vl::MsgBox(rec.errorText(), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation, QStringLiteral("error!"));
    return {};
}

Connect_State CmmSeach::ToLinkSqlServer(const QString &Password, const QString &UserId, const QString &DatabaseName,
                                        const QString &Servername)
{
    const QString connectionString = vl::SqlServerConnectionString(Password, UserId, DatabaseName, Servername);
    return link(connectionString, false, m_source, m_sqlLinkString, QString());
}

// The file is opened by path; the built connection string is only recorded in Access_linkString
// and the state.
Connect_State CmmSeach::ToLinkAccess(const QString &Mdb_path)
{
    return link(vl::EngineFileConnectionString(Mdb_path), true, m_sourceAccess, m_accessLinkString, Mdb_path);
}

// Shared by both link calls: `engineFile` selects the opener, while `target` and `linkString` are
// the member pair being replaced.
Connect_State CmmSeach::link(const QString &connectionString, bool engineFile, QSqlDatabase &target,
                             QString &linkString, const QString &path)
{
    const QString name = vl::NewLibraryConnectionName(engineFile ? QStringLiteral("access") : QStringLiteral("sql"));
    QString error;
    const QSqlDatabase opened = engineFile ? vl::OpenEngineFile(path, name, error)
                                           : vl::OpenOdbcConnection(connectionString, name, error);
    // Set before the outcome is known, so the link string holds the attempted string even after a
    // failure.
    linkString = connectionString;
    m_lastError.clear();
    m_state = Connect_State();
    m_state.Connection_Sql = connectionString;
    if (opened.isValid()) {
        m_ownConnections << name;
        target = opened;
        m_state.IsSucessful = true;
        return m_state;
    }
    // A failed link leaves the target invalid. Later calls on that connection then stop at the
    // "nothing" check, not at an older connection.
    target = QSqlDatabase();
    m_state.IsSucessful = false;
    m_state.ErrString = error;
    m_lastError = error;
    // A server that did not answer in time is said to be the reason.
    const bool timedOut = error.startsWith(vl::kConnectTimeoutText);
    vl::ShowErrMsg(QString(),
                   timedOut ? QStringLiteral("数据库连接失败!\r") + vl::kConnectTimeoutText : QStringLiteral("数据库连接失败!"),
                   nullptr, QString(), false);
    return m_state;
}
