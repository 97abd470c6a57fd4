#include "app/dialer/ModemPorts.h"

#include "app/data/Settings.h"

namespace kv {

QStringList DevicesOfPort(int port)
{
    const int index = port - 1;
    return {QStringLiteral("/dev/ttyACM%1").arg(index), QStringLiteral("/dev/ttyUSB%1").arg(index),
            QStringLiteral("/dev/ttyS%1").arg(index)};
}

QString ModemDeviceOverride()
{
    const QString fromEnvironment = qEnvironmentVariable("KELVANTO_MODEM").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return GetSetting(QStringLiteral("Talvory"), QStringLiteral("frmDirl"), QStringLiteral("Device")).trimmed();
}

QStringList ModemDevicesToTry()
{
    const QString named = ModemDeviceOverride();
    if (!named.isEmpty())
        return {named};
    // USB devices exist only while plugged in; a built-in port opens whether or not a modem is
    // attached to it, so the built-in ports come last.
    QStringList usb;
    QStringList builtIn;
    for (int port = kFirstModemPort; port <= kLastModemPort; ++port) {
        for (const QString &device : DevicesOfPort(port))
            (device.startsWith(QLatin1String("/dev/ttyS")) ? builtIn : usb) << device;
    }
    return usb + builtIn;
}

}  // namespace kv
