#pragma once
// TFrameCodec: the protocol's frames, without a port, a thread or a trace.
// It builds a request frame byte by byte and encodes it as the text that goes
// on the line; it checks a received text (finds the frame in it, cuts the
// noise around it, checks the address, the lengths, the hex digits and the
// checksums) and decodes the checked text into bytes. TDevOper exchanges
// what it builds; the simulator shares its hex and length-checksum helpers.

#include <QtGlobal>

#include <array>

namespace ResultCode {
constexpr quint8 Success = 0x00;
constexpr quint8 ChecksumError = 0x02;
constexpr quint8 LengthChecksumError = 0x03;
constexpr quint8 FormatError = 0x05;
constexpr quint8 NoStartChar = 0x06;
constexpr quint8 AddressError = 0x90;
// A valid answer that names another pack number than the one asked for.
constexpr quint8 PackMismatch = 0xAC;
constexpr quint8 IncompleteFrame = 0xAD;
constexpr quint8 TooShort = 0xAE;
constexpr quint8 NoResponse = 0xAF;
} // namespace ResultCode

namespace Frame {
constexpr quint8 SOI = 0x7E;
constexpr quint8 EOI = 0x0D;
constexpr quint8 Version = 0x21;
constexpr quint8 Cid1 = 0x46;
constexpr int MinChars = 18;
// Positions in the decoded response.
constexpr int RtnPos = 4;
constexpr int InfoPos = 7;
// Decoded bytes an answer needs before its INFO is read: SOI to LENGTH,
// CHKSUM and EOI, so an answer with no INFO has exactly this many.
constexpr quint32 MinAnswerBytes = 10;
// The same for the answers that carry texts (device information, device code).
constexpr quint32 MinTextAnswerBytes = 41;
} // namespace Frame

class TFrameCodec
{
public:
    static constexpr int TxFrameSize = 500;
    static constexpr int RxFrameSize = 2001;
    static constexpr int TxTextSize = 1000;
    static constexpr int RxTextSize = 4000;

    // ---- link state, rebuilt by every request ----
    quint8 MinFrameChars = 0;
    quint8 ProtocolVersion = 0;
    std::array<quint8, TxFrameSize> TxFrame{};
    qint32 TxFrameLen = 0;
    std::array<quint8, RxFrameSize> RxFrame{};
    quint32 RxFrameLen = 0;
    std::array<char, TxTextSize> TxText{};
    qint32 TxTextLen = 0;
    std::array<char, RxTextSize> RxText{};
    quint32 RxTextLen = 0;

    // ---- frame building ----
    void BeginFrame(quint8 address, quint8 cid1, quint8 cid2);
    // Appends one byte; a byte past the 500-byte frame is dropped.
    void PutByte(quint8 b);
    void PutLength(quint16 lenid);
    void PutWord(quint16 w);
    quint16 FrameChecksum() const;
    void PutEnd();
    static quint8 LengthChecksum(quint16 lenid);
    static char HexDigit(quint8 nibble);
    static quint8 HexValue(char c);
    void EncodeFrame();

    // ---- response checking ----
    quint8 CheckResponse(quint8 address);
    void DecodeFrame();
    quint16 TextChecksum(quint32 first, quint32 end) const;
    // True when the received characters first .. end - 1 are all "0"-"9" or "A"-"F".
    bool UpperHex(quint32 first, quint32 end) const;
    void DeleteChars(quint32 count, quint32 start);

    // RTN byte of the decoded answer.
    quint8 Rtn() const { return RxFrameLen > quint32(Frame::RtnPos) ? RxFrame[Frame::RtnPos] : 0; }
    // Number of INFO bytes in the decoded answer (SOI..LENGTH before, CHKSUM and EOI after).
    int InfoLength() const { return RxFrameLen >= 10 ? int(RxFrameLen) - 10 : 0; }
};
