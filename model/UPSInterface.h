#pragma once
// Functions of the serial-port layer and the text-and-password layer.
// Both are implemented in platform/ on top of Qt; the rest of the program
// calls only these functions.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// ---- Serial ports (platform/SerialPorts.cpp) -------------------------------
// Ports are named by number: 1..16 are serial ports, 17..32 serial device
// servers reached over TCP ("tcp://HOST:PORT", numbered by COM_AddDevice),
// which every function below serves the same way. Every function may be
// called from any thread.
namespace ComPortRange {
constexpr int LastSerial = 16;
constexpr int FirstNetwork = 17;
constexpr int Last = 32;
}

// Prepares the port's settings for the next open. Always returns 0.
int COM_InitSerialSimplify(quint8 port, qint32 baud, quint8 dataBits, quint8 stopBits,
                           quint8 parity, quint8 reserved);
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
int COM_ReadWriteSerial(quint8 port, const char *tx, int txLen, char *rx, int capacity,
                        int timeoutMs);

// COM_ReadWriteSerial that also hands out, when the pointers are not null,
// every character that arrived after the request exactly as it arrived (the
// echo and line noise the reply has been cleaned of) and the characters
// thrown away before the request went out (a late answer to an earlier one),
// and the microseconds spent before sending waiting for a quiet line.
int COM_ReadWriteSerialTraced(quint8 port, const char *tx, int txLen, char *rx, int capacity,
                              int timeoutMs, QByteArray *received, QByteArray *discarded,
                              qint32 *settleUs);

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
}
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

// ---- Texts and password (platform/Texts.cpp, platform/PasswordStore.cpp) ----
// Texts are UTF-8. Each text function writes a NUL-terminated text into the
// caller's buffer, cut on a character boundary when it does not fit, and an
// empty text when there is none for the number. May be called from any thread.

// Status values of the VCI_* functions.
namespace VciStatus {
constexpr qint32 Ok = 0;
constexpr qint32 NoText = 1;        // no text for the number; the buffer holds ""
constexpr qint32 BadArgument = 2;   // null buffer or a length out of range
constexpr qint32 NoPassword = 3;    // nothing stored (or the stored password is empty)
constexpr qint32 StoreFailed = 4;   // the password file could not be read or written
constexpr qint32 StoreDamaged = 5;  // the password file holds no password the program could have saved
}

// Later text calls answer in simplified Chinese, English or traditional Chinese.
qint32 VCI_InitTextSimplified();
qint32 VCI_InitTextEnglish();
qint32 VCI_InitTextTraditional();
// Language text by number into a 200-byte buffer (at most 199 bytes of text).
qint32 VCI_GetLanguageText(quint16 number, char *buffer200);
// Alarm text by the alarm number of a stored alarm record, 200-byte buffer;
// numbers without a text of their own get the "unknown alarm" text.
qint32 VCI_GetAlarmText(quint8 alarm, char *buffer200);
// Error text by result code, 200-byte buffer; codes without a text of their
// own get the "unknown error" text.
qint32 VCI_GetErrorText(quint8 code, char *buffer200);
// Unit text by unit code into a 10-byte buffer (at most 9 bytes of text).
qint32 VCI_GetUnitText(quint8 unit, char *buffer10);

// Copies the stored password (at most 20 bytes) and a NUL into a 21-byte
// buffer. Ok when a password is stored, NoPassword when none is.
qint32 VCI_ReadPwd(char *buffer21);
// Stores the password held in a zero-filled 20-byte buffer. The text ends at
// the first NUL or after 20 bytes; see platform/PasswordStore.h for len.
// An empty password is refused (BadArgument) and the stored one kept.
qint32 VCI_SavePwd(const char *buffer20, qint32 len);

// Extension of the text layer: every language text number the data of a
// language kind (0, 1, 2) defines, in ascending order; empty for other kinds.
QList<quint16> VCI_ListLanguageTexts(quint8 kind);
