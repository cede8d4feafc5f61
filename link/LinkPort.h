#pragma once
// TLinkPort: where the link's requests leave the program and the answers come
// back. TDevOper does all its port work through one of these: by default the
// serial layer (SerialLinkPort()); tests and the fuzzer put an in-memory
// responder in its place, so the whole command path runs without a port.
//
// Every function may be called from any thread; TDevOper calls Exchange under
// its command lock, so exchanges never overlap.

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <span>

// What the line carried during one exchange, for the trace.
struct RLinkArrival
{
    QByteArray Received;  // everything after the request, echo and noise included
    QByteArray Discarded; // what was thrown away before the request went out
    qint32 SettleUs = 0;  // time spent waiting for a quiet line before sending
};

class TLinkPort
{
public:
    virtual ~TLinkPort() = default;

    // Prepares the port's settings for the next open (9600 baud, 8N1).
    virtual void Init(quint8 port) = 0;
    // True when the port is open afterwards.
    virtual bool Open(quint8 port) = 0;
    // Closes the port if it is open; safe on a closed port.
    virtual int Close(quint8 port) = 0;
    // False when the port is closed or its device vanished.
    virtual bool IsOpen(quint8 port) = 0;
    // Sends `request`, then collects the reply into `reply` until a whole
    // reply frame ("~" .. CR) has arrived or timeoutMs has passed. Returns the
    // number of characters stored; negative when the port is not open or was lost.
    virtual int Exchange(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs) = 0;
    // Exchange, also telling what arrived exactly as it arrived. A port that
    // cannot tell gives the reply it stored.
    virtual int ExchangeTraced(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs,
                               RLinkArrival &arrival)
    {
        const int count = Exchange(port, request, reply, timeoutMs);
        if (count > 0)
            arrival.Received =
                QByteArray(reply.data(), qsizetype(std::min<std::size_t>(std::size_t(count), reply.size())));
        return count;
    }
};

// The serial layer (platform/SerialPorts), shared by every TDevOper that has
// no other port set.
TLinkPort &SerialLinkPort();

// The port every new TDevOper starts with: the serial layer, unless a test or
// the fuzzer has put another in its place before the TDevOper was created.
// nullptr puts the serial layer back.
TLinkPort &DefaultLinkPort();
void SetDefaultLinkPort(TLinkPort *port);
