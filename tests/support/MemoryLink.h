#pragma once
// An in-memory link port for tests: every request is answered at once by a
// handler, without a port or a clock; the answer passes the serial layer's
// receive handling (platform/SerialReceive.h) as it would on a line. A port opens unless the device is
// marked absent; an absent device fails every exchange as a lost port does.
// Thread-safe: the polling thread and the test may use it together.

#include "link/LinkPort.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <set>

class MemoryLink : public TLinkPort
{
public:
    // Called with each request text ("~" .. CR); returns what comes back
    // (empty: silence).
    using Handler = std::function<QByteArray(const QByteArray &request)>;

    void setHandler(Handler h);
    // False: the device vanished; opening fails and open ports read as closed.
    void setPresent(bool present);
    int requestCount() const;
    QByteArray lastRequest() const;

    void Init(quint8 port) override;
    bool Open(quint8 port) override;
    int Close(quint8 port) override;
    bool IsOpen(quint8 port) override;
    int Exchange(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs) override;
    // What the handler sent, echo and all, is what arrived.
    int ExchangeTraced(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs,
                       RLinkArrival &arrival) override;

private:
    mutable std::mutex Mutex;
    Handler Answer;
    std::set<quint8> OpenPorts;
    bool Present = true;
    int Requests = 0;
    QByteArray Last;
};
