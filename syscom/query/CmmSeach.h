#pragma once
// Recordset and query services for a client: a connection to a SQL Server database
// (ToLinkSqlServer) and one to a database file of the program's engine (ToLinkAccess),
// recordsets opened on them, and the combined query dialog f_find over a source recordset.
//
// Connections are Qt SQL connections (QSqlDatabase): "nothing" is an invalid handle, a closed
// connection a valid one that is not open. Connections this object opened are closed and
// removed when it is destroyed; connections a client handed in stay the client's.
#include "syscom/server/Connect_State.h"
#include "syscom/server/Recordset.h"
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class VLSYSCOM_EXPORT CmmSeach
{
public:
    CmmSeach();
    ~CmmSeach();
    CmmSeach(const CmmSeach &) = delete;
    CmmSeach &operator=(const CmmSeach &) = delete;

    QString Find_caption() const { return m_findCaption; }
    void setFind_caption(const QString &caption);
    vl::Recordset Find_init_recordset() const { return m_findInit; }
    void setFind_init_recordset(const vl::Recordset &rec) { m_findInit = rec; }
    vl::Recordset Rec_back() const { return m_recBack; }
    void setRec_back(const vl::Recordset &rec) { m_recBack = rec; }
    // Stores `rec` as Recordset_source and `CONN` as Connect_source, unchecked.
    void initdb(const QSqlDatabase &CONN, const vl::Recordset &rec);
    QString SQL_linkString() const { return m_sqlLinkString; }
    QString Access_linkString() const { return m_accessLinkString; }

    // Reading and setting check the connection: nothing or closed gives a message and nothing
    // (setting then keeps the old connection).
    QSqlDatabase Connect_source() const;
    void setConnect_source(const QSqlDatabase &connection);
    QSqlDatabase Connect_source_Access() const;
    void setConnect_source_Access(const QSqlDatabase &connection);
    vl::Recordset Recordset_source() const { return m_recordsetSource; }
    void setRecordset_source(const vl::Recordset &rec) { m_recordsetSource = rec; }
    vl::Command commond_source() const { return m_command; }
    void setCommond_source(const vl::Command &command) { m_command = command; }

    // Forward-only, read-only recordset of `strsql` on `CONN`; nothing (after "所选条件错误！")
    // when it cannot be opened.
    vl::Recordset GetRecordset(const QString &strsql, const QSqlDatabase &CONN);
    // The combined query over Recordset_source on Connect_source / Connect_source_Access; the
    // result lands in Rec_back (nothing when the user cancelled or ran no condition).
    void ShowQueryFrm();
    void ShowQueryFrm_Access();
    // Keyset recordset of `Subsql` on Connect_source; nothing on failure.
    vl::Recordset EXEC_GetRecordset(const QString &Subsql);
    Connect_State ToLinkSqlServer(const QString &Password, const QString &UserId, const QString &DatabaseName,
                                  const QString &Servername = QString());
    // Opens the engine's database file `Mdb_path` without a key.
    Connect_State ToLinkAccess(const QString &Mdb_path);
    // Keyset, read-only recordset of `SQL` on Connect_source_Access; nothing on failure.
    vl::Recordset Access_GetRec(const QString &SQL);

    // The outcome of the last link.
    Connect_State linkState() const { return m_state; }
    // Why the last link, recordset or query dialog failed (the driver's text; "查询超时…" when
    // the server did not answer in time); "" after a success. The messages say the same to the
    // user; a program without windows has only this.
    QString LastError() const { return m_lastError; }

private:
    void showQuery(const QSqlDatabase &connection, bool isAccess);
    Connect_State link(const QString &connectionString, bool engineFile, QSqlDatabase &target, QString &linkString,
                       const QString &path);

    QString m_findCaption;
    vl::Recordset m_findInit;
    vl::Recordset m_recBack;
    vl::Recordset m_recordsetSource;
    vl::Command m_command;
    QSqlDatabase m_source;
    QSqlDatabase m_sourceAccess;
    QString m_sqlLinkString;
    QString m_accessLinkString;
    Connect_State m_state;
    QString m_lastError;
    QStringList m_ownConnections;
};

namespace vl {
// The library's connection check: false, after a message, for nothing or a closed connection.
VLSYSCOM_EXPORT bool CheckConn(const QSqlDatabase &connection);
// The same for a recordset.
VLSYSCOM_EXPORT bool CheckRec(const Recordset &rec);
}  // namespace vl
