#pragma once
// Self-update of a client program: when the copy of the program named in the update source file
// ("myUpgradSource.ini" in the program's folder) is newer than the installed program, the small
// updater program of the library (written next to the client on first use) replaces the
// installed program with that copy and starts it again. A program installed by the package
// manager is never replaced: the user is told to install the new version through it.
#include "syscom/VlSysComExport.h"

#include <QString>

class VLSYSCOM_EXPORT subAutoUpMe
{
public:
    // The client program's folder and its file name without the executable suffix; both are
    // stored trimmed.
    void setApp_PATH(const QString &value);
    void setApp_ExE(const QString &value);

    // Compares the file times of the installed program and of its newer copy and starts the
    // updater when the copy is newer. `ISWarmWhenNoNew`: say so when there is nothing newer;
    // `AskOrNotWhenUpMe`: announce the new version first; `IsSetupFilePath`: let the user pick
    // the newer copy (Frm_Selfile). True when the updater was started: the client should end.
    bool UpdateMe(bool ISWarmWhenNoNew = false, bool AskOrNotWhenUpMe = true, bool IsSetupFilePath = false);
    void SetCurrentPathAndExE(const QString &Current_PATH, const QString &Current_ExE);

    // The platform's suffix of program files ("" here, ".exe" on Windows).
    static QString ExecutableSuffix();
    // The update source file, the updater program and the installed program, in `folder`.
    static QString SourceFileName() { return QStringLiteral("myUpgradSource.ini"); }
    static QString UpdaterFileName();
    static QString SourceSection() { return QStringLiteral("维森软件"); }
    static QString SourcePathKey() { return QStringLiteral("the newest program and it's path"); }
    static QString SourceNameKey() { return QStringLiteral("the newest program"); }
    // The updater program carried by the library.
    static QByteArray UpdaterProgram();

private:
    bool CheckUpInit() const;
    bool YieldUpdater();
    bool RunUpdater();
    bool SameExeName(const QString &path) const;
    // Why the installed program cannot be replaced here (a package's file, a folder that cannot
    // be written), or "".
    QString WhyNotReplaceable() const;
    QString programFile() const;  // App_PATH/App_ExE + suffix
    QString inFolder(const QString &name) const;

    QString m_path;
    QString m_exe;
};
