#pragma once
// The data routines every form shares: connections to the account set in use, record numbers
// from the counter table, rights, combo filling and Enter as Tab.
#include "syscom/DbConnection.h"

#include <QString>

class QComboBox;

namespace kv {

// A connection to the account set in use (DataPath). Check isOpen(); errorText() tells why not.
vl::DbConnection OpenClientConnection();
// The same connection; kept as a name of its own for the callers that use it.
inline vl::DbConnection OpenConnection() { return OpenClientConnection(); }

// The next number of `counter` ('CustomLb', 'ACustomOperation', 'prompt'; names compared
// without regard to case). The counter row is created at 0 when missing, so its first number
// is 1. The increment and the read-back run in one write transaction, so a second program
// instance cannot hand out the same number. On failure returns an empty string and sets
// `errText`: the caller must report it and insert nothing.
QString GetNewId(const QString &counter, QString &errText);
// The same on a connection of the caller's: inside the caller's transaction when one is open
// (so the number and the rows that use it are committed together), else in its own.
QString GetNewId(vl::DbConnection &cn, const QString &counter, QString &errText);

// Every user has full rights (level 2).
inline int GetRight(const QString &functionKey)
{
    Q_UNUSED(functionKey);
    return 2;
}

// Clears `combo`, adds the blank choice " " (item data 0), then one item per row of `sql`:
// text = `textField`, item data (Qt::UserRole) = `valueField` as an integer. Returns false and
// sets `errText` when the query fails.
bool FillCombo(QComboBox *combo, const QString &sql, const QString &valueField, const QString &textField,
               QString *errText = nullptr);

// Enter (13) moves the focus to the next control; the key code is left as it is.
void EnterToTab(int &keyCode);

}  // namespace kv
