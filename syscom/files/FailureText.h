#pragma once
// The one place that words a failure of the engine or of the system for the user: each kind of
// failure a user can meet has one Chinese sentence, followed on the next line by the technical
// detail (the engine's or the system's own words). Account-set connections, copies and the
// registry store word their failures here, so every message built from their error texts says
// in Chinese what happened.
#include "syscom/VlSysComExport.h"

#include <QString>

namespace vl {

enum class Failure {
    DiskFull,          // no space left on the disk (or the user's quota)
    ReadOnly,          // the file or its disk may not be written
    Locked,            // another program (instance) holds the file
    Damaged,           // the account-set file is damaged
    NotAccountSet,     // not a database, or not one this key opens
    PermissionDenied,  // the user may not open or change the file
    Replaced,          // another instance replaced the file while it was open (a restore)
    Other,             // anything else: the detail says what
};

// The sentence for a kind of failure.
VLSYSCOM_EXPORT QString FailureSentence(Failure kind);

// The sentence, then the detail on a line of its own (the sentence alone when there is none).
VLSYSCOM_EXPORT QString FailureText(Failure kind, const QString &detail);

// The kind of a system error number (errno).
VLSYSCOM_EXPORT Failure FailureOfErrno(int error);

// The kind of a system error given only as text (Qt's file classes report errors so): the
// text is compared with the system's own texts of the errors that have a kind.
VLSYSCOM_EXPORT Failure FailureOfSystemText(const QString &text);

// The kind of an SQLite result code (primary or extended) met while using an open account set.
VLSYSCOM_EXPORT Failure FailureOfSqlite(int code);

// True when `text` already starts with one of the sentences (it was worded here before).
VLSYSCOM_EXPORT bool IsWorded(const QString &text);

}  // namespace vl
