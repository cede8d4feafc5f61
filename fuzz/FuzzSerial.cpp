// The fuzz input as the line's content, handed through the serial layer's
// receive handling.

#include "FuzzSerial.h"

#include "platform/SerialReceive.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint8_t *Line = nullptr;
std::size_t LineSize = 0;

} // namespace

namespace FuzzSerial {

void SetLine(const std::uint8_t *data, std::size_t size)
{
    Line = data;
    LineSize = size;
}

QByteArray LineText()
{
    if (LineSize < 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(Line + 1), qsizetype(LineSize - 1));
}

QByteArray Receive(const QByteArray &request)
{
    if (LineSize < 1)
        return {};
    const std::uint8_t steer = Line[0];
    const char *text = reinterpret_cast<const char *>(Line + 1);
    const qsizetype size = qsizetype(LineSize - 1);
    const qsizetype waiting = std::min<qsizetype>(steer & 0x1F, size);
    const qsizetype piece = (steer >> 5) != 0 ? (steer >> 5) : std::max<qsizetype>(size, 1);

    TReplyCollector reply;
    reply.Append(text, waiting);
    reply.Start(request); // what was waiting is discarded
    for (qsizetype at = waiting; at < size && !reply.Complete(); at += piece)
        reply.Append(text + at, std::min(piece, size - at));

    // The guard's arithmetic on times taken from the input.
    TLineGuard guard;
    guard.TimedOut(steer);
    guard.Activity(qint64(size) * 3);
    (void)guard.WaitLeft(qint64(size) * 5, steer);
    return reply.Text();
}

} // namespace FuzzSerial
