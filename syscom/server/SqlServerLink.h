#pragma once
// Connections of the library's classes to a SQL Server database (through ODBC, the FreeTDS
// driver unless another ODBC driver is named) and to a database file of the program's engine.
//
// The ODBC driver name is taken from setSqlServerOdbcDriver(), else from the environment
// variable VLSYSCOM_ODBC_DRIVER (or its older name KELVANTO_ODBC_DRIVER), else "FreeTDS"; so
// the same code runs against any ODBC source (tests use PostgreSQL's). Opening gives up after
// ConnectTimeLimit() seconds, and statements are held to StatementTimeLimit()
// (ServerTimeLimits.h).
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>

namespace vl {

VLSYSCOM_EXPORT QString SqlServerOdbcDriver();
// An empty name goes back to the environment / the default.
VLSYSCOM_EXPORT void setSqlServerOdbcDriver(const QString &name);

// The ODBC connection string for the four parameters. `server` may carry a port as
// "host,port" or "host:port".
VLSYSCOM_EXPORT QString SqlServerConnectionString(const QString &password, const QString &user,
                                                  const QString &database, const QString &server);
// The string naming a database file of the program's engine opened without a key.
VLSYSCOM_EXPORT QString EngineFileConnectionString(const QString &path);

// A new, unique connection name for connections the library opens itself.
QString NewLibraryConnectionName(const QString &prefix);

// Opens a new connection named `name` to the ODBC source `connectionString`, or to the engine
// file `path`. On failure the connection is removed again, the returned handle is invalid and
// `error` says why ("连接超时：" first when the server did not answer in time).
QSqlDatabase OpenOdbcConnection(const QString &connectionString, const QString &name, QString &error);
QSqlDatabase OpenEngineFile(const QString &path, const QString &name, QString &error);

// Closes and removes a connection the library opened.
void DropLibraryConnection(const QString &name);

}  // namespace vl
