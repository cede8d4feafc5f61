#pragma once
// TTcpPorts: the port numbers of serial device servers reached over TCP.
// Numbers ComPortRange::FirstNetwork..Last (17..32) name "tcp://HOST:PORT"
// addresses, apart from the serial ports' 1..16 on every system, so the rest
// of the program keeps naming a port by its number. An address gets its
// number from Add and keeps it in "ports.ini" (section Tcp) once it has
// connected, so the window can open it again at the next start.
//
// Owned by the serial I/O thread (platform/SerialPorts.cpp), which makes
// and uses every socket, as it does with the serial ports; IsOpen and Name
// may be asked from any thread.

#include "platform/SerialPorts.h"
#include "platform/SerialReceive.h"
#include "platform/TcpLine.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <array>
#include <atomic>

class TTcpPorts
{
public:
    static bool Owns(int port) { return port >= ComPortRange::FirstNetwork && port <= ComPortRange::Last; }

    int Open(int port);
    void Close(int port);
    void CloseAll();
    bool IsOpen(int port) const;
    int Exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs, QByteArray *arrived,
                 QByteArray *discarded, qint32 *settleUs);
    int Failure(int port) const;

    // The number of the address, given one when it has none; 0 when the
    // text is no valid address or every number is taken by an open one.
    int Add(const QString &text);
    // The numbers that have an address, in order.
    QList<int> Known();
    // "tcp://host:port"; empty for a number without an address.
    QString Name(int port);

private:
    static constexpr int Count = ComPortRange::Last - ComPortRange::FirstNetwork + 1;
    static std::size_t Index(int port) { return std::size_t(port - ComPortRange::FirstNetwork); }
    void Load();
    void Remember(int port);

    std::array<TTcpLine, Count> Lines;
    // Kept across closing and reopening: a late answer outlives a reconnect.
    std::array<TLineGuard, Count> Guards;
    std::array<int, Count> Failures{};
    // Addresses by number, and those not yet kept in ports.ini (not yet connected).
    QMutex NamesMutex;
    std::array<QString, Count> Names;
    std::array<bool, Count> Pending{};
};
