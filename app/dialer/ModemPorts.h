#pragma once
// Which serial devices the dialer tries for the modem, in order.
//
// The dialer knows the ports 1 to 4. Port p stands for three devices: /dev/ttyACM<p-1> (USB
// modems of the CDC class), /dev/ttyUSB<p-1> (USB serial adapters) and /dev/ttyS<p-1> (built-in
// serial ports). The USB devices of ports 1 to 4 are tried first (ACM before USB within a port),
// then the built-in ports 1 to 4; the first device that opens is used. A device named in the
// environment variable KELVANTO_MODEM, or else in the settings (application Talvory,
// section frmDirl, key Device), replaces the rule: then only that device is tried.
#include <QString>
#include <QStringList>

namespace kv {

inline constexpr int kFirstModemPort = 1;
inline constexpr int kLastModemPort = 4;

// The devices that stand for port `port` (1 to 4), in the order they are tried.
QStringList DevicesOfPort(int port);

// The device named by KELVANTO_MODEM or by the settings, or an empty string.
QString ModemDeviceOverride();

// The devices to try, in order: the override alone, or the devices of ports 1 to 4 as above.
QStringList ModemDevicesToTry();

}  // namespace kv
