#pragma once
// TPortRegistry: which port number names which serial device. On Windows
// number n is COMn; elsewhere the system's serial ports and the device paths
// added by the user (COM_AddDevice) get the numbers 1..16, kept in
// "ports.ini" in the user's configuration folder so that a device keeps its
// number from one start to the next. The device servers' numbers 17..32 are
// TTcpPorts' (platform/TcpPorts.h).
//
// Held by the serial ports (platform/SerialPortSet.h) in the serial I/O
// thread; DevicePath may be asked from any thread: the numbers are under the
// registry's own mutex.

#include "platform/SerialPorts.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TPortRegistry
{
public:
    // `isOpen` tells whether the port of a number is open: an open port
    // keeps its number even while the system does not list its device.
    explicit TPortRegistry(std::function<bool(int)> isOpen) : IsOpen(std::move(isOpen)) { }

    // The device path of a number (off Windows; "COMn" on Windows); empty when unknown.
    QString DevicePath(int port);
    // Lists present ports, giving new devices free numbers. Returns the numbers in order.
    QList<int> Refresh();
    // The number of a device path, given one when it has none; 0 when all are taken.
    quint8 Add(const QString &path);
#ifndef Q_OS_WIN
    // A device added by path is remembered (its number and the extra
    // device list in ports.ini) once it has opened as a serial port.
    void RememberOpened(int port);
#endif

private:
#ifndef Q_OS_WIN
    int numberOf(const QString &device) const;
    int assignNumber(const QString &device, const QStringList &present);
    void loadRegistry();
    void saveRegistry();
#endif

    std::function<bool(int)> IsOpen;
    // Numbers given to a device by path that has not opened yet.
    std::array<bool, SerialPorts::MaxPorts + 1> pendingExtra{};
    QMutex registryMutex;
    std::array<QString, SerialPorts::MaxPorts + 1> registry;
};
