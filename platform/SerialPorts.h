#pragma once
// The serial-port layer: the COM_* functions by which the rest of the
// program opens ports and exchanges frames, and the layer's own settings.
//
// All QSerialPort objects live in one I/O thread of their own, so the
// functions can be called from any thread: each call is carried out in the
// I/O thread while the caller waits. Port numbers 1..16 name ports; on
// Windows number n is COMn, elsewhere the layer numbers the system's serial
// ports plus device paths added by the user, and keeps the numbers in
// "ports.ini" in the user's configuration folder so that a port keeps its
// number from one start to the next.
//
// Built from: platform/SerialPorts.cpp (the I/O thread and these functions),
// platform/SerialPortSet.h (the serial ports themselves), platform/PortRegistry.h
// (which number names which device) and platform/TcpPorts.h (device servers).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Ports are named by number: 1..16 are serial ports, 17..32 serial device
// servers reached over TCP ("tcp://HOST:PORT", numbered by COM_AddDevice),
// which every function below serves the same way. Every function may be
// called from any thread.
namespace ComPortRange {
constexpr int LastSerial = 16;
constexpr int FirstNetwork = 17;
constexpr int Last = 32;
} // namespace ComPortRange

// Prepares the port's settings for the next open. Always returns 0.
int COM_InitSerialSimplify(quint8 port, qint32 baud, quint8 dataBits, quint8 stopBits, quint8 parity, quint8 reserved);
// 0 when the port is now open, another value otherwise.
int COM_OpenSerial(quint8 port);
// Closes the port if it is open; safe on a closed port. Returns 0.
int COM_CloseSerial(quint8 port);
// 0 when the port is open, another value when it is not (or its device vanished).
int COM_IsOpen(quint8 port);
// Writes the numbers of the present ports into buffer (one per byte, at most 16)
// and their count into *count: the serial ports, then the device servers'
// addresses that have connected before (or were added since the start).
int COM_FindSerial(quint8 *buffer, qint32 *count);
// Writes the request, then collects the reply into rx (at most capacity characters)
// and returns the number stored. Returns as soon as a whole reply frame ("~" .. CR)
// has arrived, else when timeoutMs has passed. A negative value means the port
// is not open or was lost.
int COM_ReadWriteSerial(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs);

// COM_ReadWriteSerial that also hands out, when the pointers are not null,
// every character that arrived after the request exactly as it arrived (the
// echo and line noise the reply has been cleaned of) and the characters
// thrown away before the request went out (a late answer to an earlier one),
// and the microseconds spent before sending waiting for a quiet line.
int COM_ReadWriteSerialTraced(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs,
                              QByteArray *received, QByteArray *discarded, qint32 *settleUs);

// Extensions of the port layer for systems whose ports are not called COMn.
// The system's device name behind a port number ("ttyUSB0", "COM3"); empty when unknown.
QString COM_DeviceName(quint8 port);
// Why the last COM_OpenSerial of the port failed (ComOpenFailure), None after
// an open that succeeded.
namespace ComOpenFailure {
constexpr int None = 0;
constexpr int NoDevice = 1;   // nothing at that path (or no path for the number)
constexpr int NotSerial = 2;  // a file, a directory or a device that is no serial port
constexpr int Permission = 3; // the user may not open it
constexpr int InUse = 4;      // another program (or another port number) holds it
constexpr int Other = 5;
// A device server's address (tcp://HOST:PORT):
constexpr int Refused = 6;      // the host refused the connection (nothing listens on that port)
constexpr int Unreachable = 7;  // no connection within the time allowed, or no route to the host
constexpr int HostNotFound = 8; // the host name is unknown
constexpr int BadAddress = 9;   // not of the form tcp://HOST:PORT
} // namespace ComOpenFailure
int COM_OpenFailure(quint8 port);
// Gives a device path that the system does not list (a pseudo-terminal, a
// Bluetooth serial device) a port number; 0 when all 16 are taken. The number
// is remembered in ports.ini once the device has opened as a serial port.
// A device server's address "tcp://HOST:PORT" gets a number from 17 to 32;
// 0 when the address is malformed (COM_AddressFailure tells).
quint8 COM_AddDevice(const QString &devicePath);
// Why COM_AddDevice gives the path no number: BadAddress for a tcp:// text
// that is no valid address, None when the path is well-formed.
int COM_AddressFailure(const QString &devicePath);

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
