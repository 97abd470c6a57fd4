#include "app/dialer/ModemPorts.h"

#include "syscom/AppPaths.h"

#include <QSettings>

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
    const QSettings settings(vl::ConfigPath(QStringLiteral("vorlandCustom.conf")), QSettings::IniFormat);
    return settings.value(QStringLiteral("Dialer/Device")).toString().trimmed();
}

QStringList ModemDevicesToTry()
{
    const QString named = ModemDeviceOverride();
    if (!named.isEmpty())
        return {named};
    QStringList devices;
    for (int port = kFirstModemPort; port <= kLastModemPort; ++port)
        devices << DevicesOfPort(port);
    return devices;
}

}  // namespace kv
