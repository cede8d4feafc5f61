#include "platform/SerialReceive.h"

#include <algorithm>

void TReplyCollector::Start(const QByteArray &request, bool keepArrived)
{
    Request = request;
    Received.clear();
    Raw.clear();
    KeepRaw = keepArrived;
    EchoGone = false;
}

void TReplyCollector::Append(const char *data, qsizetype size)
{
    if (!data || size <= 0)
        return;
    Received.append(data, std::min(size, std::max<qsizetype>(0, HeldLimit - Received.size())));
    if (KeepRaw)
        Raw.append(data, std::min(size, std::max<qsizetype>(0, HeldLimit - Raw.size())));
    DropEcho();
}

void TReplyCollector::DropEcho()
{
    // Many RS-485 adapters send back what we sent, sometimes behind a few
    // characters of line noise. Only a copy that comes before any other "~"
    // is an echo; after that "~" it would be part of the reply.
    if (EchoGone || Request.isEmpty())
        return;
    const qsizetype at = Received.indexOf(Request);
    if (at < 0)
        return;
    if (Received.left(at).contains('~')) {
        EchoGone = true; // the reply started first: there is no echo to drop
        return;
    }
    Received.remove(at, Request.size());
    EchoGone = true;
}

bool TReplyCollector::Complete() const
{
    for (qsizetype start = Received.indexOf('~'); start >= 0; start = Received.indexOf('~', start + 1)) {
        // A part of the echo that is still arriving is no reply.
        if (!EchoGone && Request.startsWith(Received.mid(start)))
            return false;
        const qsizetype end = Received.indexOf('\r', start);
        if (end < 0)
            return false;
        if (end - start + 1 >= ShortestFrame)
            return true;
    }
    return false;
}

qint64 TLineGuard::WaitLeft(qint64 nowMs, qint64 startMs) const
{
    if (!Armed)
        return 0;
    const qint64 quietLeft = QuietMs - (nowMs - LastActivityMs);
    const qint64 limitLeft = LimitMs - (nowMs - startMs);
    return std::max<qint64>(0, std::min(quietLeft, limitLeft));
}
