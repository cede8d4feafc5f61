#include "platform/TextsBuffer.h"

#include <algorithm>

namespace TextsBuffer {

namespace {
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

qsizetype Utf8PrefixLength(QByteArrayView text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    if (text.size() <= maxBytes)
        return text.size();
    // The byte just past the cut belongs to the character being cut when it
    // is a continuation byte; step back to that character's first byte.
    qsizetype n = maxBytes;
    while (n > 0 && isContinuationByte(text[n]))
        --n;
    return n;
}

qsizetype CopyUtf8(QByteArrayView text, char *buffer, qsizetype bufferSize)
{
    if (!buffer || bufferSize < 1)
        return 0;
    const qsizetype n = Utf8PrefixLength(text, bufferSize - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return n;
}

} // namespace TextsBuffer
