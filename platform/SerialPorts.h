#pragma once
// The serial-port layer behind the COM_* functions (model/UPSInterface.h).
//
// All QSerialPort objects live in one I/O thread of their own, so the
// functions can be called from any thread: each call is carried out in the
// I/O thread while the caller waits. Port numbers 1..16 name ports; on
// Windows number n is COMn, elsewhere the layer numbers the system's serial
// ports plus device paths added by the user, and keeps the numbers in
// "ports.ini" in the user's configuration folder so that a port keeps its
// number from one start to the next.

#include <QString>
#include <QStringList>

namespace SerialPorts {

constexpr int MaxPorts = 16;

// Extra device paths to offer besides the ports the system lists, read from
// the environment variable VELMORA_PORTS (separated by ':' or ';') and from
// the "Extra/Devices" list of ports.ini.
QStringList ExtraDevices();

// Whether the lines keep the pace of their rate, so that an answer of N
// characters takes N character times to arrive (see TReplyCollector). True
// unless the environment variable VELMORA_UNPACED_LINE is 1: a simulator in
// fast mode hands whole answers over at once, and the time rule would refuse
// them all. Tests may set it directly.
bool LinePaced();
void SetLinePaced(bool paced);

// Closes every port and ends the I/O thread. Called when the application ends.
void Shutdown();

} // namespace SerialPorts
