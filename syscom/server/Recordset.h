#pragma once
// The library's recordset: the rows of one statement, read on a Qt SQL connection and kept in
// memory (a client-side cursor), so a recordset stays readable after its connection closed.
//
// Copies share one recordset, as object references do: closing one copy closes them all. A
// default-constructed Recordset is "nothing"; Recordset::create() gives a new, closed one.
//
// Field kinds are reported with the type numbers clients know from the old data-access library:
// 202 text, 3 integer, 4 single, 5 double, 131 decimal, 7 date and date-time, 134 time,
// 11 Boolean, 205 binary, 12 anything else.
#include "syscom/VlSysComExport.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

namespace vl {

namespace FieldTypes {
inline constexpr int SmallInt = 2;
inline constexpr int Integer = 3;
inline constexpr int Single = 4;
inline constexpr int Double = 5;
inline constexpr int Currency = 6;
inline constexpr int Date = 7;
inline constexpr int Boolean = 11;
inline constexpr int Variant = 12;
inline constexpr int Char = 129;
inline constexpr int Numeric = 131;
inline constexpr int DBTime = 134;
inline constexpr int VarChar = 200;
inline constexpr int VarWChar = 202;
inline constexpr int LongVarBinary = 205;
}  // namespace FieldTypes

enum CursorTypeEnum { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

class VLSYSCOM_EXPORT Recordset
{
public:
    Recordset() = default;  // nothing
    static Recordset create();
    // A new recordset opened on `source`; when opening fails it is closed and errorText() says why.
    static Recordset open(const QString &source, const QSqlDatabase &connection,
                          CursorTypeEnum cursor = adOpenForwardOnly, LockTypeEnum lock = adLockReadOnly);

    bool isNothing() const { return !d; }
    explicit operator bool() const { return bool(d); }
    bool sameAs(const Recordset &other) const { return d == other.d; }

    // Runs `source` on `connection` and reads its rows; the first record becomes current.
    // A statement that returns no rows (an update, say) runs and leaves the recordset closed.
    // Returns false, with errorText(), when the statement fails. Opening an open recordset
    // closes it first.
    bool Open(const QString &source, const QSqlDatabase &connection, CursorTypeEnum cursor = adOpenForwardOnly,
              LockTypeEnum lock = adLockReadOnly);
    void Close();
    // adStateOpen or adStateClosed (nothing counts as closed).
    int State() const;
    QString errorText() const;
    // The last Open failed because the server did not answer within the statement time limit
    // (errorText() then starts with "查询超时").
    bool TimedOut() const;

    QString Source() const;
    // The connection the recordset was read on (invalid when it is gone).
    QSqlDatabase ActiveConnection() const;
    CursorTypeEnum CursorType() const;
    LockTypeEnum LockType() const;

    int FieldCount() const;
    QString FieldName(int index) const;
    // -1 when there is no field of that name (names compare without regard to case).
    int FieldIndex(const QString &name) const;
    int FieldType(int index) const;
    int FieldType(const QString &name) const;

    int RecordCount() const;
    // Position of the current record, 0-based; RecordCount() after the last one.
    int AbsolutePosition() const;
    bool isBOF() const;
    bool isEOF() const;
    bool MoveFirst();
    bool MoveNext();
    bool MovePrevious();
    bool MoveLast();

    // Values of the current record; an invalid QVariant off the records or for an unknown field.
    QVariant Value(int index) const;
    QVariant Value(const QString &name) const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};

// A statement bound to a connection, run on demand (the command object of the old library).
struct VLSYSCOM_EXPORT Command {
    QString CommandText;
    QSqlDatabase ActiveConnection;
    int CommandType = 1;  // text
    // Runs the statement; a failed run gives a closed recordset with the driver's error text.
    Recordset Execute() const;
};

// The text a recordset value reads as in lists and cells: dates as yyyy-MM-dd, date-times as
// yyyy-MM-dd HH:mm:ss, numbers without exponent where possible, Null as "".
VLSYSCOM_EXPORT QString ValueText(const QVariant &value);

}  // namespace vl
