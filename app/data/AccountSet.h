#pragma once
// The account set in use: its path, the connection string built from it, the fixed key every
// account-set file carries, and the connection test that start-up, account-set selection and
// restore rely on.
#include <QString>

namespace kv {

// The key of every account-set file; the program has no way to change it.
inline const QString DbPassword = QStringLiteral("_#QK_@RTM$uXb&_%$云木");

inline QString DefaultPath;  // the Dfile value exactly as read from the INI
inline QString DataPath;     // the full path of the account-set file in use (AccountSetPath)

// Paths of the program's own files (program folder = the executable's folder).
QString DefaultIniPath();        // data/ZtDefault.ini
QString DeliveredAccountSet();   // data/vlcustom.dll
QString LoginMarkerFolder();     // logEd
QString ShowAtStartIniPath();    // IfDisplayWhenRun.ini in the configuration folder

// A Dfile value ending in "dll" (any case) is used as it is; otherwise its last character is
// dropped and the rest trimmed. An empty value stays empty. A server account set's URI
// (postgresql://...) is used trimmed.
QString NormaliseDataPath(const QString &defaultPath);
// The account-set file a Dfile value names: normalised as above, then a relative path taken from
// the program folder (vl::AbsoluteProgramPath), whatever folder the program was started from.
QString AccountSetPath(const QString &defaultPath);

// "Provider=SQLCipher;Data Source=<path>;Password='<key>';Persist Security Info=False"
QString MakeConnectionString(const QString &path, const QString &key = DbPassword);

struct CnnCheck {
    bool Ok = false;
    QString CnnStr;
    QString ErrText;
};

// Opens the account-set file at `path` with `key` and closes it again; CnnStr is the connection
// string tried (MakeConnectionString);
// on failure ErrText holds the driver's description. Shows nothing: the forms' TestConnection
// (app/maintenance/ConnectionCheck.h) adds the message.
CnnCheck CheckConnection(const QString &path, const QString &key = DbPassword);

enum class TableCheck { Present, Absent, Unopened };
// Whether the account-set file at `path` opens with the account-set key and holds a table named
// `table` (compared without regard to case). Shows nothing; `errText`, when given, receives the
// driver's description of a file that does not open.
TableCheck FindTable(const QString &path, const QString &table, QString *errText = nullptr);

// What a user reads when the server database `uri` opens but holds no account set.
QString NoAccountSetOnServerText(const QString &uri);

}  // namespace kv
