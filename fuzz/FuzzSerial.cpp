// The COM_* functions (model/UPSInterface.h) for the fuzz build: every port
// is open and answers with the reply set by FuzzSerial::SetReply.

#include "FuzzSerial.h"

#include "model/UPSInterface.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint8_t *Reply = nullptr;
std::size_t ReplySize = 0;

} // namespace

namespace FuzzSerial {

void SetReply(const std::uint8_t *data, std::size_t size)
{
    Reply = data;
    ReplySize = size;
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

int COM_ReadWriteSerial(quint8, const char *, int, char *rx, int capacity, int)
{
    const std::size_t count = std::min<std::size_t>(ReplySize, std::size_t(std::max(capacity, 0)));
    if (count > 0)
        std::memcpy(rx, Reply, count);
    return int(count);
}

QString COM_DeviceName(quint8) { return QStringLiteral("fuzz"); }
quint8 COM_AddDevice(const QString &) { return 1; }
