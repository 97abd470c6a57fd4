/*
 * A stateless class that forwards to the shared vl routines; NUM_limite additionally shows a
 * thrown error in a message box.
 */
#include "syscom/input/EnterCntral.h"

#include "syscom/input/CMdl.h"
#include "syscom/input/Focus.h"
#include "syscom/MsgBox.h"

#include <stdexcept>

void EnterCntral::Endata(qint16 &key)
{
    if (key == 13)
        vl::FocusNextControl();
}

QString EnterCntral::Get_txt_jm(const QString &Txt_source)
{
    return vl::GetPyCode(Txt_source);
}

QVariant EnterCntral::Txt_limite(qint16 &KeyAscii, const QString &Str_source, qint16 Str_length)
{
    // Example: with Str_length 10, "ab" followed by four Chinese characters is 2 + 8 = 10 GBK
    // bytes, so the next key is refused.
    if (KeyAscii != 13 && !vl::IsEditKey(KeyAscii) && vl::GbkByteLength(Str_source) >= Str_length)
        KeyAscii = 0;
    return QVariant();
}

void EnterCntral::NUM_limite(qint16 &KeyAscii, const QString &Str_source, qint16 L_STR_length, qint16 L_dot)
{
    try {
        vl::LimitNumKey(KeyAscii, Str_source, L_STR_length, L_dot);
    } catch (const std::exception &e) {
        vl::MsgBox(QString::fromUtf8(e.what()), vl::MsgButtons::Ok, vl::MsgIcon::Exclamation,
                   QStringLiteral("警告！"));
    }
}
