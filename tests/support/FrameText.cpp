/*
 * Encodes response frames as text: the header and INFO as upper-case hex, a LENGTH word carrying
 * its own check nibble, and a checksum over the hex characters.
 */
#include "FrameText.h"

namespace FrameText {

QByteArray hex(const QByteArray &bytes) { return bytes.toHex().toUpper(); }

quint16 lengthWord(quint16 lenid)
{
    lenid &= 0x0FFF;
    const int sum = (lenid >> 8 & 0xF) + (lenid >> 4 & 0xF) + (lenid & 0xF);
    // LCHK makes the three LENID nibbles plus itself a multiple of 16: LENID 0x0C8 gives 0 + 12 +
    // 8 = 20, so LCHK is 12 and the word is 0xC0C8.
    const int lchk = (16 - sum % 16) % 16;
    return quint16(lchk << 12 | lenid);
}

quint16 checksum(const QByteArray &body)
{
    unsigned total = 0;
    for (char c : body)
        total += quint8(c);
    // The complement of the character sum modulo 65536: a total of 256 gives 0xFF00, and a total
    // of zero gives 0.
    return quint16((65536 - total % 65536) % 65536);
}

QByteArray response(quint8 address, quint8 rtn, const QByteArray &info, quint8 version, quint8 cid1)
{
    QByteArray head;
    head.append(char(version)).append(char(address)).append(char(cid1)).append(char(rtn));
    const quint16 length = lengthWord(quint16(info.size() * 2));
    head.append(char(length >> 8)).append(char(length & 0xFF));
    const QByteArray body = hex(head) + hex(info);
    const quint16 sum = checksum(body);
    QByteArray sumBytes;
    sumBytes.append(char(sum >> 8)).append(char(sum & 0xFF));
    return "~" + body + hex(sumBytes) + "\r";
}

} // namespace FrameText
