#include "platform/TextsBuffer.h"

#include <algorithm>

namespace TextsBuffer {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the character that starts with lead (1 for a stray byte).
qsizetype sequenceLength(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    if (b >= 0xF0)
        return 4;
    if (b >= 0xE0)
        return 3;
    if (b >= 0xC0)
        return 2;
    return 1;
}

} // namespace

qsizetype Utf8PrefixLength(QByteArrayView text, qsizetype maxBytes)
{
    const qsizetype n = std::min(text.size(), std::max<qsizetype>(maxBytes, 0));
    // Find the first byte of the last character that starts before n, and
    // drop that character when it does not end by n: either the cut falls
    // inside it or the text itself ends in half a character.
    qsizetype lead = n;
    while (lead > 0 && n - lead < 4) {
        --lead;
        if (!isContinuationByte(text[lead]))
            return lead + sequenceLength(text[lead]) <= n ? n : lead;
    }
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
