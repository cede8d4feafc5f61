/*
 * A serial port object wraps the platform serial calls, and a process-wide default pointer can
 * replace it; when that pointer is null, the serial object is used.
 */
#include "link/LinkPort.h"

#include "platform/SerialPorts.h"

#include <atomic>

namespace {

class TSerialLinkPort final : public TLinkPort
{
public:
    void Init(quint8 port) override { COM_InitSerialSimplify(port, 9600, 8, 1, 0, 11); }
    bool Open(quint8 port) override { return COM_OpenSerial(port) == 0; }
    int Close(quint8 port) override { return COM_CloseSerial(port); }
    // True only when COM_IsOpen returns 0.
    bool IsOpen(quint8 port) override { return COM_IsOpen(port) == 0; }
    int Exchange(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs) override
    {
        return COM_ReadWriteSerial(port, request.data(), int(request.size()), reply.data(), int(reply.size()),
                                   timeoutMs);
    }
    int ExchangeTraced(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs,
                       RLinkArrival &arrival) override
    {
        return COM_ReadWriteSerialTraced(port, request.data(), int(request.size()), reply.data(), int(reply.size()),
                                         timeoutMs, &arrival.Received, &arrival.Discarded, &arrival.SettleUs);
    }
};

// Set by tests and the fuzzer; null means the serial layer.
std::atomic<TLinkPort *> Default{nullptr};

} // namespace

TLinkPort &SerialLinkPort()
{
    // Built on first use and shared by every caller.
    static TSerialLinkPort serial;
    return serial;
}

TLinkPort &DefaultLinkPort()
{
    // Atomic load, so a pointer set from another thread is read whole; the pointed-to port is not
    // owned here and must outlive its use.
    TLinkPort *port = Default.load();
    return port ? *port : SerialLinkPort();
}

void SetDefaultLinkPort(TLinkPort *port) { Default.store(port); }
