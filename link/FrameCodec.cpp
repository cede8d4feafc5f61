// The frame codec: building a request frame and its text, checking a
// received text and decoding it into bytes. No port, no thread, no trace.

#include "link/FrameCodec.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Frame building
// ---------------------------------------------------------------------------

void TFrameCodec::BeginFrame(quint8 address, quint8 cid1, quint8 cid2)
{
    // Starts each frame from a zeroed buffer and resets the expected minimum text length; the
    // first five bytes are SOI, version, address, cid1 and cid2.
    TxFrame.fill(0);
    TxFrameLen = 0;
    MinFrameChars = Frame::MinChars;
    ProtocolVersion = Frame::Version;
    PutByte(Frame::SOI);
    PutByte(ProtocolVersion);
    PutByte(address);
    PutByte(cid1);
    PutByte(cid2);
}

void TFrameCodec::PutByte(quint8 b)
{
    // A negative or full length drops the byte, so the frame never grows past TxFrameSize.
    if (TxFrameLen < 0 || TxFrameLen >= TxFrameSize)
        return;
    TxFrame[TxFrameLen++] = b;
}

void TFrameCodec::PutLength(quint16 lenid)
{
    lenid &= 0x0FFF;
    // The top four bits carry the length checksum of the 12-bit length: lenid 0x012 gives checksum
    // 13, sent as 0xD012.
    PutWord(quint16((LengthChecksum(lenid) << 12) | lenid));
}

void TFrameCodec::PutWord(quint16 w)
{
    PutByte(quint8(w >> 8));
    PutByte(quint8(w & 0xFF));
}

quint16 TFrameCodec::FrameChecksum() const
{
    quint16 total = 0;
    // Starts at 1 to skip SOI and adds the ASCII codes of both hex digits of every byte put so far
    // (0x21 adds '2' + '1' = 0x63), so any checksum or EOI put before the call would be counted
    // too.
    for (qint32 i = 1; i < TxFrameLen; ++i) {
        total += quint8(HexDigit(TxFrame[i] >> 4));
        total += quint8(HexDigit(TxFrame[i] & 0x0F));
    }
    // The 16-bit two's complement of the sum; a total of 0 gives 0.
    return quint16(0x10000 - total);
}

void TFrameCodec::PutEnd() { PutByte(Frame::EOI); }

quint8 TFrameCodec::LengthChecksum(quint16 lenid)
{
    const int sum = ((lenid / 256) % 16) + ((lenid / 16) % 16) + (lenid % 16);
    // Digit sum 0 + 1 + 2 = 3 gives (16 - 3) % 16 = 13; a sum that is a multiple of 16 gives 0.
    return quint8((16 - sum % 16) % 16);
}

char TFrameCodec::HexDigit(quint8 nibble)
{
    nibble &= 0x0F;
    return char(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

quint8 TFrameCodec::HexValue(char c)
{
    // Only upper-case digits count; anything else (lower case included) reads as 0.
    if (c >= '0' && c <= '9')
        return quint8(c - '0');
    if (c >= 'A' && c <= 'F')
        return quint8(c - 'A' + 10);
    return 0;
}

void TFrameCodec::EncodeFrame()
{
    TxText.fill(0);
    TxTextLen = 0;
    // SOI and EOI go out as raw characters and each byte between them as two hex digits: a 10-byte
    // frame becomes 18 characters.
    const qint32 len = std::clamp<qint32>(TxFrameLen, 0, TxFrameSize);
    if (len < 2)
        return; // no frame to send: an empty text means nothing goes out
    TxText[TxTextLen++] = char(TxFrame[0]);
    for (qint32 i = 1; i <= len - 2; ++i) {
        TxText[TxTextLen++] = HexDigit(TxFrame[i] >> 4);
        TxText[TxTextLen++] = HexDigit(TxFrame[i] & 0x0F);
    }
    TxText[TxTextLen++] = char(TxFrame[len - 1]);
}

// ---------------------------------------------------------------------------
// Response checking and decoding
// ---------------------------------------------------------------------------

quint16 TFrameCodec::TextChecksum(quint32 first, quint32 end) const
{
    end = std::min(end, RxTextLen);
    quint16 total = 0;
    for (quint32 i = first; i < end; ++i)
        total += quint8(RxText[i]);
    return quint16(0x10000 - total);
}

void TFrameCodec::DeleteChars(quint32 count, quint32 start)
{
    // A start at or past the end removes nothing; count is trimmed to the characters after start,
    // and the freed tail is zeroed.
    if (start + 1 > RxTextLen)
        return;
    count = std::min(count, RxTextLen - start);
    std::memmove(RxText.data() + start, RxText.data() + start + count, RxTextLen - start - count);
    std::fill(RxText.begin() + (RxTextLen - count), RxText.begin() + RxTextLen, 0);
    RxTextLen -= count;
}

quint8 TFrameCodec::CheckResponse(quint8 address)
{
    // Recoverable problems drop the first character and try again, keeping the last such code in
    // noted; address, hex and length-checksum errors return at once. On success the RTN byte at
    // text positions 7 to 8 is returned.
    RxTextLen = std::min<quint32>(RxTextLen, RxTextSize);
    if (RxTextLen == 0)
        return ResultCode::NoResponse;
    if (RxTextLen < MinFrameChars || RxTextLen < quint32(Frame::MinChars))
        return ResultCode::TooShort;

    const auto hex2 = [this](quint32 pos) { return quint8(HexValue(RxText[pos]) * 16 + HexValue(RxText[pos + 1])); };
    quint8 noted = 0;
    while (RxTextLen >= quint32(Frame::MinChars)) {
        const auto held = RxText.begin() + RxTextLen;
        if (std::find(RxText.begin(), held, char(Frame::SOI)) == held) {
            noted = ResultCode::NoStartChar;
            DeleteChars(1, 0);
            continue;
        }
        // Text positions 5 and 6 hold CID1, which must read "46", the hex of Frame::Cid1.
        if (RxText[5] != '4' || RxText[6] != '6') {
            noted = ResultCode::FormatError;
            DeleteChars(1, 0);
            continue;
        }
        if (RxText[3] != HexDigit(address >> 4) || RxText[4] != HexDigit(address & 0x0F))
            return ResultCode::AddressError;
        // Every character of a frame between "~" and CR is an upper-case hex
        // digit; anything else would be read as 0 while the checksum counts it.
        if (!UpperHex(1, 13))
            return ResultCode::FormatError;

        const quint8 lchksum = HexValue(RxText[9]);
        const quint16 lenid = quint16(HexValue(RxText[10]) * 256 + HexValue(RxText[11]) * 16 + HexValue(RxText[12]));
        if (LengthChecksum(lenid) != lchksum)
            return ResultCode::LengthChecksumError;

        // With lenid 0 a frame is exactly 18 characters: SOI, 12 header digits, 4 checksum digits
        // and EOI.
        const quint16 total = quint16(Frame::MinChars + lenid);
        if (total > RxTextLen) {
            noted = ResultCode::IncompleteFrame;
            DeleteChars(1, 0);
            continue;
        }
        if (RxText[total - 1] != char(Frame::EOI)) {
            noted = ResultCode::FormatError;
            DeleteChars(1, 0);
            continue;
        }
        // Characters after the frame's EOI are cut, so DecodeFrame sees only this frame.
        if (RxTextLen > total)
            DeleteChars(RxTextLen - total, total);
        if (!UpperHex(13, total - 1u))
            return ResultCode::FormatError;

        // The checksum is the four digits just before EOI and covers the text from position 1 up
        // to them.
        const quint16 received = quint16(hex2(total - 5) * 256 + hex2(total - 3));
        if (received != TextChecksum(1, total - 5)) {
            noted = ResultCode::ChecksumError;
            DeleteChars(1, 0);
            continue;
        }
        return hex2(7);
    }
    return noted;
}

bool TFrameCodec::UpperHex(quint32 first, quint32 end) const
{
    end = std::min(end, RxTextLen);
    for (quint32 i = first; i < end; ++i) {
        const char c = RxText[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

void TFrameCodec::DecodeFrame()
{
    RxFrame.fill(0);
    RxFrameLen = 0;
    const quint32 textLen = std::min<quint32>(RxTextLen, RxTextSize);
    if (textLen == 0)
        return;
    RxFrame[RxFrameLen++] = quint8(RxText[0]);
    // (textLen - 2) / 2 middle bytes, capped to leave room for SOI and EOI: 18 characters give 8,
    // so 10 bytes, exactly MinAnswerBytes.
    const quint32 count = std::min<quint32>(textLen >= 2 ? (textLen - 2) / 2 : 0, RxFrameSize - 2);
    for (quint32 i = 1; i <= count; ++i)
        RxFrame[RxFrameLen++] = quint8(HexValue(RxText[2 * i - 1]) * 16 + HexValue(RxText[2 * i]));
    if (textLen != 1)
        RxFrame[RxFrameLen++] = quint8(RxText[textLen - 1]);
}
