#pragma once
// TSerialPortSet: the serial ports 1..16 themselves: their settings, opening
// and closing them, and one exchange (quiet-line guard, request, reply
// collected by platform/SerialReceive.h). Which device a number names is
// its TPortRegistry's.
//
// Owned by the serial I/O thread (platform/SerialPorts.cpp), where every
// QSerialPort is made and used; IsOpen and DevicePath may be asked from any
// thread.

#include "platform/PortRegistry.h"
#include "platform/SerialPorts.h"
#include "platform/SerialReceive.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <array>
#include <atomic>
#include <memory>

class TSerialPortSet : public QObject
{
public:
    TSerialPortSet() = default;

    // Settings for the next open: dataBits 5..8, stopBits 1 or 2, parity 0 none, 1 odd, 2 even.
    void Init(int port, qint32 baud, quint8 dataBits, quint8 stopBits, quint8 parity);
    // 0 when the port is now open; else 1 (no device for the number) or 2
    // (it cannot be opened), the reason in Failure(port).
    int Open(int port);
    void Close(int port);
    void CloseAll();
    bool IsOpen(int port) const { return openFlags[port]; }
    // Why the last open of the port failed (ComOpenFailure).
    int Failure(int port) const { return failures[port]; }
    // See COM_ReadWriteSerialTraced; the pointers may be null.
    int Exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs,
                 QByteArray *arrived = nullptr, QByteArray *discarded = nullptr, qint32 *settleUs = nullptr);

    QString DevicePath(int port) { return Registry.DevicePath(port); }
    QList<int> Refresh() { return Registry.Refresh(); }
    quint8 AddDevice(const QString &path) { return Registry.Add(path); }

private:
    struct PortSettings
    {
        qint32 baud = 9600;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
        QSerialPort::Parity parity = QSerialPort::NoParity;
    };

    double charTimeUs(int port) const;
    static void keep(QByteArray *kept, const QByteArray &bytes);
    void discardInput(QSerialPort &serial, QByteArray *discarded = nullptr);
    void settleLine(int port, QSerialPort &serial, QByteArray *discarded);
    int fail(int port, int why, int result);
#ifndef Q_OS_WIN
    static int probeDevice(const QString &device);
#endif
    void onError(int port, QSerialPort::SerialPortError e);
    void markLost(int port);

    std::array<PortSettings, SerialPorts::MaxPorts + 1> settings;
    // Why the last open of each port failed (ComOpenFailure); I/O thread only.
    std::array<int, SerialPorts::MaxPorts + 1> failures{};
    std::array<std::atomic<bool>, SerialPorts::MaxPorts + 1> openFlags{};
    std::array<std::unique_ptr<QSerialPort>, SerialPorts::MaxPorts + 1> ports;
    // Kept across closing and reopening: a late answer outlives a reopen.
    std::array<TLineGuard, SerialPorts::MaxPorts + 1> guards;
    TPortRegistry Registry{[this](int port) { return bool(openFlags[port]); }};
};
