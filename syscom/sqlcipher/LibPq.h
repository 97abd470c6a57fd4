#pragma once
// libpq, the PostgreSQL client library, loaded the first time a server account set needs it
// rather than with the library: a program on a local account set starts without it and the
// twenty libraries it brings (Kerberos, LDAP, TLS). Qt's QPSQL driver loads the same libpq, so
// a query of that driver finds it already there. Internal to the library (not installed).
#include <libpq-fe.h>

#include <QString>

namespace vl::libpq {

struct Functions {
    decltype(&PQconnectdbParams) connectdbParams;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQstatus) status;
    decltype(&PQconnectionNeedsPassword) connectionNeedsPassword;
    decltype(&PQconnectionUsedPassword) connectionUsedPassword;
    decltype(&PQfinish) finish;
    decltype(&PQtransactionStatus) transactionStatus;
    decltype(&PQnfields) nfields;
    decltype(&PQntuples) ntuples;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQpingParams) pingParams;
};

// The functions, loading libpq on the first call; null when it cannot be loaded (`why`, when
// given, receives the reason).
const Functions *Load(QString *why = nullptr);

}  // namespace vl::libpq
