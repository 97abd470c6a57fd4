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
    bool GetBinaryFileFromByte(const QByteArray &FileSource, const QString &GetFileNameAndPath);
    // Lets the user drag `window` (which may have no title bar) from a mouse-press handler.
    void MoveNOTILE(QWidget *window);
    // `key` of [`Section`] in `iniFIle`; section and key names compare without regard to case;
    // a missing file, section or key gives `defValue`. At most 254 characters come back.
    QString GetINI(const QString &iniFIle, const QString &Section, const QString &key,
                   const QString &defValue = QString());
    // Writes `key`=`Value` (cut to 256 characters) into [`Section`], creating file, section
    // and key as needed. Returns false when the file could not be written.
    bool WriteIni(const QString &iniFIle, const QString &Section, const QString &key, const QString &Value);
    sys_modle Get_sysVersion();
    // Appends the bytes of the picture file `Bfile` to the value of `Fld`.
    bool SavePicToDb(QSqlField &Fld, const QString &Bfile);
    // Writes the bytes of `Fld` to the file `Bfile`.
    bool GetpicFromdb(const QSqlField &Fld, const QString &Bfile);
    void CreateBatFile(const QString &Cmd, const QString &BatFilePath);
    // The information file: a zero byte, then one scrambled byte per character.
    QString writeInforToBinaryFile(const QString &fpath, const QString &strInfor);
    QString getInforFromBinaryFile(const QString &fpath);
};
