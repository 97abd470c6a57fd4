#pragma once
// File utilities: INI files with private-profile semantics, byte arrays and pictures to and
// from files and database fields, batch files, the information file, window dragging.
#include "syscom/VlSysComExport.h"

#include <QByteArray>
#include <QString>

class QSqlField;
class QWidget;

enum sys_modle { Sys_Nt = 0, sys_95or98 = 1, sys_win32 = 2, sys_unKnown = 3 };

class VLSYSCOM_EXPORT Comm_oper
{
public:
    // Writes `FileSource` as the file's whole content, replacing what it held.
    bool GetBinaryFileFromByte(const QByteArray &FileSource, const QString &GetFileNameAndPath);
    // Lets the user drag `window` (which may have no title bar) from a mouse-press handler.
    void MoveNOTILE(QWidget *window);
    // `key` of [`Section`] in `iniFIle`; section and key names compare without regard to case;
    // a missing file, section or key gives `defValue`. At most 254 characters come back.
    // Spaces and tabs around names and values do not count, and a value in quotation marks
    // comes back without them. The file is UTF-8 (GBK is read too). Only a regular file of at
    // most 1 MB is read; anything else in its place (a FIFO, a device, a huge file) gives
    // `defValue` at once.
    QString GetINI(const QString &iniFIle, const QString &Section, const QString &key,
                   const QString &defValue = QString());
    // Writes `key`=`Value` (cut to 256 characters) into [`Section`], creating file, section
    // and key as needed; every other line stays as it was. The file is replaced in one step.
    // A value with blanks at its ends, or in quotation marks itself, is written in quotation
    // marks, so that GetINI returns it exactly.
    // Returns false when nothing was written: the file or its folder cannot be written (a
    // missing folder is not created), the file in place is not one GetINI reads, or a name or
    // value would break the file's lines.
    bool WriteIni(const QString &iniFIle, const QString &Section, const QString &key, const QString &Value);
    sys_modle Get_sysVersion();
    // Puts the bytes of the picture file `Bfile` into `Fld` (its whole value); the caller saves
    // the record.
    bool SavePicToDb(QSqlField &Fld, const QString &Bfile);
    // Writes the bytes of `Fld` to the file `Bfile`, replacing it.
    bool GetpicFromdb(const QSqlField &Fld, const QString &Bfile);
    void CreateBatFile(const QString &Cmd, const QString &BatFilePath);
    // The information file: a zero byte, then one byte per character (its code plus 120). Only
    // codes 0..135 can be stored; writing replaces the whole file. Reading returns at most 120
    // characters, spaces trimmed; a missing file is created empty.
    QString writeInforToBinaryFile(const QString &fpath, const QString &strInfor);
    QString getInforFromBinaryFile(const QString &fpath);
};
