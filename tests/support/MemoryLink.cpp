/*
 * Implements the in-memory link port. Open ports are kept in a set guarded by one mutex. Each
 * exchange records the request and runs the test's handler outside the lock. It then passes the
 * answer through the serial layer's reply collector and copies what survives into the caller's
 * buffer. Exchange is ExchangeTraced with an arrival record that is thrown away.
 */
#include "MemoryLink.h"

#include "platform/SerialReceive.h"

#include <algorithm>

void MemoryLink::setHandler(Handler h)
{
    const std::lock_guard lock(Mutex);
    Answer = std::move(h);
}

void MemoryLink::setPresent(bool present)
{
    const std::lock_guard lock(Mutex);
    Present = present;
}

int MemoryLink::requestCount() const
{
    const std::lock_guard lock(Mutex);
    return Requests;
}

QByteArray MemoryLink::lastRequest() const
{
    const std::lock_guard lock(Mutex);
    return Last;
}

// Nothing to prepare: a port exists only as an entry in OpenPorts.
void MemoryLink::Init(quint8) { }

bool MemoryLink::Open(quint8 port)
{
    const std::lock_guard lock(Mutex);
    // An absent device leaves the set untouched, so the port stays closed and Open reports false.
    if (Present)
        OpenPorts.insert(port);
    return Present;
}

int MemoryLink::Close(quint8 port)
{
    const std::lock_guard lock(Mutex);
    OpenPorts.erase(port);
    return 0;
}

bool MemoryLink::IsOpen(quint8 port)
{
    const std::lock_guard lock(Mutex);
    // Ports stay in the set while the device is absent, so marking it present again makes them
    // read as open without a new Open.
    return Present && OpenPorts.count(port) != 0;
}

int MemoryLink::Exchange(quint8 port, std::span<const char> request, std::span<char> reply, int timeoutMs)
{
    RLinkArrival arrival;
    return ExchangeTraced(port, request, reply, timeoutMs, arrival);
}

int MemoryLink::ExchangeTraced(quint8 port, std::span<const char> request, std::span<char> reply, int,
                               RLinkArrival &arrival)
{
    Handler answer;
    QByteArray text(request.data(), qsizetype(request.size()));
    {
        const std::lock_guard lock(Mutex);
        // A closed or absent port gives -1, and neither the count nor the last request changes.
        if (!Present || OpenPorts.count(port) == 0)
            return -1;
        ++Requests;
        Last = text;
        // The handler is copied under the lock, so setHandler from another thread can replace it
        // during a call.
        answer = Answer;
    }
    // The handler runs unlocked: it may call back into the test. What it
    // sends goes through the serial layer's own receive handling (an echo of
    // the request is dropped), as it would on a line.
    TReplyCollector received;
    received.Start(text);
    if (answer) {
        arrival.Received = answer(text);
        received.Append(arrival.Received);
    }
    const QByteArray &back = received.Text();
    // A longer reply is cut to the buffer: 10 bytes back into a 6-byte span copies 6 and returns
    // 6.
    const auto stored = std::min(std::size_t(back.size()), reply.size());
    std::copy_n(back.constData(), stored, reply.data());
    return int(stored);
}
