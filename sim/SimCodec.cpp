/*
 * Reads request texts and writes answer frames in an ASCII-hex framing: after "~", every byte is
 * two uppercase hex digits, the last four digits are a checksum of the characters before them, and
 * the LENGTH word packs a 4-bit check over a 12-bit LENID. ParseRequest checks in a fixed order
 * (address, size, checksum digits, checksum, remaining digits, length check, length), so each
 * fault reports the RTN of the first check it fails. BuildFrame writes the same layout in reverse,
 * with the RTN in the CID2 position.
 */
#include "sim/SimCodec.h"

#include "link/FrameCodec.h"
#include "sim/SimConfig.h"

namespace {

// Only uppercase digits count, so a lowercase hex character is a format error.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

quint8 hexByte(const QByteArray &body, qsizetype at)
{
    return quint8(TFrameCodec::HexValue(body[at]) << 4 | TFrameCodec::HexValue(body[at + 1]));
}

void appendHex(QByteArray &out, quint8 b)
{
    out.append(TFrameCodec::HexDigit(b >> 4));
    out.append(TFrameCodec::HexDigit(b & 0x0F));
}

// Body positions (characters after "~"): VER 0, ADR 2, CID1 4, CID2 6, LENGTH 8..11, INFO 12.
constexpr qsizetype HeaderChars = 12;
constexpr qsizetype ChecksumChars = 4;

} // namespace

namespace SimCodec {

quint16 TextChecksum(const char *text, qsizetype count)
{
    quint16 total = 0;
    for (qsizetype i = 0; i < count; ++i)
        total = quint16(total + quint8(text[i]));
    // The two's complement of the character sum modulo 65536: "A1" sums to 0x41 + 0x31 = 0x72,
    // giving 0xFF8E; a sum of 0 gives 0.
    return quint16(0x10000 - total);
}

RSimRequest ParseRequest(const QByteArray &text)
{
    RSimRequest req;
    const qsizetype soi = text.lastIndexOf('~');
    if (soi < 0)
        return req;
    QByteArray body = text.mid(soi + 1);
    // The checksum covers only the characters between "~" and the checksum, so the CR must not
    // stay in the body.
    if (body.endsWith('\r'))
        body.chop(1);

    // Without a readable ADR, HasAddress stays false and no error RTN can be addressed.
    if (body.size() < 4 || !isHexDigit(body[2]) || !isHexDigit(body[3]))
        return req; // nobody can tell whom this was meant for
    req.HasAddress = true;
    req.Address = hexByte(body, 2);

    // A frame needs at least 16 characters, and hex pairs make its length even.
    if (body.size() < HeaderChars + ChecksumChars || body.size() % 2 != 0) {
        req.FrameError = SimRtn::FormatError;
        return req;
    }
    const qsizetype checked = body.size() - ChecksumChars;
    for (qsizetype i = checked; i < body.size(); ++i)
        if (!isHexDigit(body[i])) {
            req.FrameError = SimRtn::FormatError;
            return req;
        }
    // The checksum digits were checked first, so hexByte only reads valid digits here.
    const quint16 sent = quint16(hexByte(body, checked) << 8 | hexByte(body, checked + 2));
    if (sent != TextChecksum(body.constData(), checked)) {
        req.FrameError = SimRtn::ChecksumError;
        return req;
    }
    // The remaining characters are checked only after the checksum, so a damaged character that
    // also breaks the checksum reports ChecksumError.
    for (qsizetype i = 0; i < checked; ++i)
        if (!isHexDigit(body[i])) {
            req.FrameError = SimRtn::FormatError;
            return req;
        }

    req.Version = hexByte(body, 0);
    req.Cid1 = hexByte(body, 4);
    req.Cid2 = hexByte(body, 6);
    const quint16 length = quint16(hexByte(body, 8) << 8 | hexByte(body, 10));
    const quint16 lenid = length & 0x0FFF;
    if (TFrameCodec::LengthChecksum(lenid) != (length >> 12)) {
        req.FrameError = SimRtn::LengthChecksumError;
        return req;
    }
    // LENID counts INFO characters, not bytes: one INFO byte "01" means LENID 2.
    if (lenid != checked - HeaderChars) {
        req.FrameError = SimRtn::FormatError;
        return req;
    }
    for (qsizetype i = HeaderChars; i < checked; i += 2)
        req.Info.append(char(hexByte(body, i)));
    return req;
}

QByteArray BuildFrame(quint8 version, quint8 address, quint8 rtn, std::span<const quint8> info)
{
    // LENID is 12 bits wide: an INFO of more than 2047 bytes cannot be framed.
    const auto count = std::min<std::size_t>(info.size(), 0x0FFF / 2);
    // At the cap of 2047 bytes, LENID is 4094.
    const quint16 lenid = quint16(count * 2);
    const quint16 length = quint16(TFrameCodec::LengthChecksum(lenid) << 12 | lenid);

    QByteArray text;
    // 18 = "~" + 12 header characters + 4 checksum characters + CR.
    text.reserve(qsizetype(18 + 2 * count));
    text.append('~');
    // CID1 is always Frame::Cid1, and the RTN takes the place of CID2.
    for (quint8 b : {version, address, quint8(Frame::Cid1), rtn, quint8(length >> 8), quint8(length)})
        appendHex(text, b);
    for (std::size_t i = 0; i < count; ++i)
        appendHex(text, info[i]);
    // Skips the leading "~", matching the characters ParseRequest checks.
    const quint16 sum = TextChecksum(text.constData() + 1, text.size() - 1);
    appendHex(text, quint8(sum >> 8));
    appendHex(text, quint8(sum));
    text.append('\r');
    return text;
}

QByteArray BuildFrame(quint8 version, quint8 address, quint8 rtn, const QByteArray &info)
{
    return BuildFrame(
        version, address, rtn,
        std::span<const quint8>(reinterpret_cast<const quint8 *>(info.constData()), std::size_t(info.size())));
}

} // namespace SimCodec
