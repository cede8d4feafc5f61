// The COM_* functions (model/UPSInterface.h) for the fuzz build: every port
// is open and answers with what the receive handling makes of the fuzz input.

#include "FuzzSerial.h"

#include "model/UPSInterface.h"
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

int COM_InitSerialSimplify(quint8, qint32, quint8, quint8, quint8, quint8) { return 0; }
int COM_OpenSerial(quint8) { return 0; }
int COM_CloseSerial(quint8) { return 0; }
int COM_IsOpen(quint8) { return 0; }

int COM_FindSerial(quint8 *buffer, qint32 *count)
{
    buffer[0] = 1;
    *count = 1;
    return 0;
}

int COM_ReadWriteSerial(quint8, const char *tx, int txLen, char *rx, int capacity, int)
{
    const QByteArray reply = FuzzSerial::Receive(QByteArray(tx, std::max(txLen, 0)));
    const int count = int(std::min<qsizetype>(reply.size(), std::max(capacity, 0)));
    if (count > 0)
        std::memcpy(rx, reply.constData(), size_t(count));
    return count;
}

QString COM_DeviceName(quint8) { return QStringLiteral("fuzz"); }
quint8 COM_AddDevice(const QString &) { return 1; }
int COM_OpenFailure(quint8) { return ComOpenFailure::None; }
