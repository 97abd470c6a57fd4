#pragma once
// The outcome of opening a connection: whether it opened, the connection string that opened it,
// and the failure text.
#include <QString>

struct Connect_State {
    bool IsSucessful = false;
    QString Connection_Sql;
    QString ErrString;
};
