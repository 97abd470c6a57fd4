#pragma once
// Input services for data-entry forms: Enter as Tab, pinyin-initials codes, byte-length and
// numeric key filters.
#include "syscom/VlSysComExport.h"

#include <QString>
#include <QVariant>

class VLSYSCOM_EXPORT EnterCntral
{
public:
    // Enter (13) moves the focus to the next control in tab order; `key` is left unchanged.
    void Endata(qint16 &key);
    // The pinyin-initials code of `Txt_source` (see vl::GetPyCode).
    QString Get_txt_jm(const QString &Txt_source);
    // Refuses (KeyAscii = 0) any key but Enter and the edit keys once `Str_source` holds
    // `Str_length` GBK bytes or more. Always returns an empty variant.
    QVariant Txt_limite(qint16 &KeyAscii, const QString &Str_source, qint16 Str_length);
    // The numeric key filter (see vl::LimitNumKey); an error is reported in a message box.
    void NUM_limite(qint16 &KeyAscii, const QString &Str_source, qint16 L_STR_length, qint16 L_dot);
};
