#pragma once
// Functions of the serial-port layer and the text-and-password layer.
// Both are implemented in platform/ on top of Qt; the rest of the program
// calls only these functions.

#include <QString>
#include <QtGlobal>

// ---- Serial ports (platform/SerialPorts.cpp) -------------------------------
// Ports are named by number 1..16. Every function may be called from any thread.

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
// and their count into *count.
int COM_FindSerial(quint8 *buffer, qint32 *count);
// Writes the request, then collects the reply into rx (at most capacity characters)
// and returns the number stored. Returns as soon as a whole reply frame ("~" .. CR)
// has arrived, else when timeoutMs has passed. A negative value means the port
// is not open or was lost.
int COM_ReadWriteSerial(quint8 port, const char *tx, int txLen, char *rx, int capacity,
                        int timeoutMs);

// Extensions of the port layer for systems whose ports are not called COMn.
// The system's device name behind a port number ("ttyUSB0", "COM3"); empty when unknown.
QString COM_DeviceName(quint8 port);
// Gives a device path that the system does not list (a pseudo-terminal, a
// Bluetooth serial device) a port number and remembers it; 0 when all 16 are taken.
quint8 COM_AddDevice(const QString &devicePath);
