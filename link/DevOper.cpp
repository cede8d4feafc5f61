#include "link/DevOper.h"

#include "core/PortNumber.h"
#include "core/UPSDef.h"
#include "platform/SerialPorts.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstring>

// ---------------------------------------------------------------------------
// Frame building
// ---------------------------------------------------------------------------

void TDevOper::BeginFrame(quint8 address, quint8 cid1, quint8 cid2)
{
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

void TDevOper::PutByte(quint8 b)
{
    if (TxFrameLen < 0 || TxFrameLen >= TxFrameSize)
        return;
    TxFrame[TxFrameLen++] = b;
}

void TDevOper::PutLength(quint16 lenid)
{
    lenid &= 0x0FFF;
    PutWord(quint16((LengthChecksum(lenid) << 12) | lenid));
}

void TDevOper::PutWord(quint16 w)
{
    PutByte(quint8(w >> 8));
    PutByte(quint8(w & 0xFF));
}

quint16 TDevOper::FrameChecksum() const
{
    quint16 total = 0;
    for (qint32 i = 1; i < TxFrameLen; ++i) {
        total += quint8(HexDigit(TxFrame[i] >> 4));
        total += quint8(HexDigit(TxFrame[i] & 0x0F));
    }
    return quint16(0x10000 - total);
}

void TDevOper::PutEnd()
{
    PutByte(Frame::EOI);
}

quint8 TDevOper::LengthChecksum(quint16 lenid)
{
    const int sum = ((lenid / 256) % 16) + ((lenid / 16) % 16) + (lenid % 16);
    return quint8((16 - sum % 16) % 16);
}

char TDevOper::HexDigit(quint8 nibble)
{
    nibble &= 0x0F;
    return char(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

quint8 TDevOper::HexValue(char c)
{
    // Only upper-case digits count; anything else (lower case included) reads as 0.
    if (c >= '0' && c <= '9')
        return quint8(c - '0');
    if (c >= 'A' && c <= 'F')
        return quint8(c - 'A' + 10);
    return 0;
}

void TDevOper::EncodeFrame()
{
    TxText.fill(0);
    TxTextLen = 0;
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

quint16 TDevOper::TextChecksum(quint32 first, quint32 end) const
{
    end = std::min(end, RxTextLen);
    quint16 total = 0;
    for (quint32 i = first; i < end; ++i)
        total += quint8(RxText[i]);
    return quint16(0x10000 - total);
}

void TDevOper::DeleteChars(quint32 count, quint32 start)
{
    if (start + 1 > RxTextLen)
        return;
    count = std::min(count, RxTextLen - start);
    std::memmove(RxText.data() + start, RxText.data() + start + count, RxTextLen - start - count);
    std::fill(RxText.begin() + (RxTextLen - count), RxText.begin() + RxTextLen, 0);
    RxTextLen -= count;
}

quint8 TDevOper::CheckResponse(quint8 address)
{
    RxTextLen = std::min<quint32>(RxTextLen, RxTextSize);
    if (RxTextLen == 0)
        return ResultCode::NoResponse;
    if (RxTextLen < MinFrameChars || RxTextLen < quint32(Frame::MinChars))
        return ResultCode::TooShort;

    const auto hex2 = [this](quint32 pos) {
        return quint8(HexValue(RxText[pos]) * 16 + HexValue(RxText[pos + 1]));
    };
    quint8 noted = 0;
    while (RxTextLen >= quint32(Frame::MinChars)) {
        const auto held = RxText.begin() + RxTextLen;
        if (std::find(RxText.begin(), held, char(Frame::SOI)) == held) {
            noted = ResultCode::NoStartChar;
            DeleteChars(1, 0);
            continue;
        }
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
        const quint16 lenid = quint16(HexValue(RxText[10]) * 256 + HexValue(RxText[11]) * 16
                                      + HexValue(RxText[12]));
        if (LengthChecksum(lenid) != lchksum)
            return ResultCode::LengthChecksumError;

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
        if (RxTextLen > total)
            DeleteChars(RxTextLen - total, total);
        if (!UpperHex(13, total - 1u))
            return ResultCode::FormatError;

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

bool TDevOper::UpperHex(quint32 first, quint32 end) const
{
    end = std::min(end, RxTextLen);
    for (quint32 i = first; i < end; ++i) {
        const char c = RxText[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

void TDevOper::DecodeFrame()
{
    RxFrame.fill(0);
    RxFrameLen = 0;
    const quint32 textLen = std::min<quint32>(RxTextLen, RxTextSize);
    if (textLen == 0)
        return;
    RxFrame[RxFrameLen++] = quint8(RxText[0]);
    const quint32 count = std::min<quint32>(textLen >= 2 ? (textLen - 2) / 2 : 0, RxFrameSize - 2);
    for (quint32 i = 1; i <= count; ++i)
        RxFrame[RxFrameLen++] = quint8(HexValue(RxText[2 * i - 1]) * 16 + HexValue(RxText[2 * i]));
    if (textLen != 1)
        RxFrame[RxFrameLen++] = quint8(RxText[textLen - 1]);
}

// ---------------------------------------------------------------------------
// Command skeleton
// ---------------------------------------------------------------------------

void TDevOper::SendRequest(quint8 address, quint8 cid2, std::span<const quint8> info, int wait)
{
    BeginFrame(address, Frame::Cid1, cid2);
    PutLength(quint16(info.size() * 2));
    for (quint8 b : info)
        PutByte(b);
    PutWord(FrameChecksum());
    PutEnd();
    Exchange(wait);
}

quint8 TDevOper::RunCommand(quint8 address, quint8 cid2, std::span<const quint8> info, int wait)
{
    SendRequest(address, cid2, info, wait);
    const quint8 code = NoteResult(CheckResponse(address));
    if (code != ResultCode::Success)
        return code;
    DecodeFrame();
    return ResultCode::Success;
}

bool TDevOper::RunQuery(quint8 address, quint8 cid2, std::span<const quint8> info, int wait,
                        quint32 minFrameBytes, quint8 &code, int maxInfoBytes)
{
    code = RunCommand(address, cid2, info, wait);
    if (code == ResultCode::Success && Rtn() == ResultCode::Success && maxInfoBytes >= 0
        && InfoLength() > maxInfoBytes) {
        code = NoteResult(ResultCode::FormatError);
        return false;
    }
    if (code != ResultCode::Success || RxFrameLen < minFrameBytes)
        return false;
    // A valid frame with a nonzero RTN already ends the check with that code;
    // this covers the RTN of a decoded answer all the same.
    code = Rtn();
    return code == ResultCode::Success;
}

// ---------------------------------------------------------------------------
// Command lock and trace
// ---------------------------------------------------------------------------

TCommandLock::TCommandLock(TDevOper &op) : Op(op)
{
    Op.CommandMutex.lock();
    ++Op.LockDepth;
}

TCommandLock::~TCommandLock()
{
    if (--Op.LockDepth == 0)
        Op.CommitTrace();
    Op.CommandMutex.unlock();
}

TDevOper::~TDevOper()
{
    CommitTrace();
}

quint8 TDevOper::NoteResult(quint8 code)
{
    if (PendingOpen)
        Pending.Code = code;
    return code;
}

void TDevOper::CommitTrace()
{
    if (!PendingOpen)
        return;
    PendingOpen = false;
    Trace->Record(std::move(Pending));
    Pending = {};
}

// ---------------------------------------------------------------------------
// Bounded reading of the decoded INFO
// ---------------------------------------------------------------------------

quint8 TInfoReader::Byte()
{
    const int at = Pos++;
    if (at < 0 || at >= Op.InfoLength()) {
        Over = true;
        return 0;
    }
    return Op.RxFrame[Frame::InfoPos + at];
}

quint16 TInfoReader::Word()
{
    const quint16 high = Byte();
    return quint16(high << 8 | Byte());
}

quint32 TInfoReader::ULong()
{
    const quint32 high = Word();
    return high << 16 | Word();
}

void TInfoReader::Skip(int count)
{
    Pos += count;
    if (Pos > Op.InfoLength())
        Over = true;
}

// ---------------------------------------------------------------------------
// Live-data commands
// ---------------------------------------------------------------------------

namespace {

constexpr quint8 CidReadAnalogData = 0x42;
constexpr quint8 CidReadAlarmState = 0x44;
constexpr int WaitAnalogData = 2000;
constexpr int WaitAlarmState = 1200;
// A decoded answer needs at least this many bytes to hold an RTN and a LENGTH.
constexpr quint32 MinAnswerBytes = 10;
// Layout byte value that announces 15 balance bytes instead of 32.
constexpr quint8 ShortBalanceLayout = 5;
constexpr int ShortBalanceBytes = 15;
constexpr int LongBalanceBytes = 32;

// Stores a value just read from the answer only when the answer reached it,
// so a short answer leaves the later fields as they were.
template <typename Field, typename Value>
void Take(const TInfoReader &in, Field &field, Value value)
{
    if (!in.Overrun())
        field = Field(value);
}

// Reads `count` values with `read` and keeps the first ones that fit in `out`:
// a pack that announces more cells or sensors than the record holds is read
// past, so the fields after the list are still found.
template <typename Out, typename Read>
void TakeList(TInfoReader &in, int count, Out &out, Read read)
{
    for (int i = 0; i < count; ++i) {
        const auto value = read();
        if (i < int(out.size()))
            Take(in, out[size_t(i)], value);
    }
}

// The balance bytes form one big-endian bit field: bit k of it (k = 0 the
// lowest bit of the last byte) is the balancing state of cell k + 1.
void TakeBalance(TInfoReader &in, int byteCount, std::array<quint8, MaxCells> &balance)
{
    for (int q = 0; q < byteCount; ++q) {
        const quint8 bits = in.Byte();
        if (in.Overrun())
            return;
        const int firstCell = 8 * (byteCount - 1 - q);
        for (int bit = 0; bit < 8 && firstCell + bit < MaxCells; ++bit)
            balance[size_t(firstCell + bit)] = quint8((bits >> bit) & 1);
    }
}

void DecodeAnalog(TInfoReader &in, RPackAnalog &rec)
{
    TakeList(in, in.Byte(), rec.CellVoltage, [&] { return in.Word(); });
    TakeList(in, in.Byte(), rec.Temperature,
             [&] { return Decimal4::FromInt(qint64(in.Word()) - 40); });
    Take(in, rec.Current, Decimal4::FromScaled(in.SignedWord(), 100, 1000));
    Take(in, rec.Voltage, Decimal4::FromScaled(in.Word(), 100, 1000));
    Take(in, rec.RemainCapacity, Decimal4::FromScaled(in.Word(), 10, 1000));
    const quint8 layout = in.Byte();
    Take(in, rec.FullCapacity, Decimal4::FromScaled(in.Word(), 10, 1000));
    Take(in, rec.CycleCount, in.Word());
    Take(in, rec.SOC, in.Byte());
    Take(in, rec.SOH, in.Byte());
    if (!in.Overrun())
        TakeBalance(in, layout == ShortBalanceLayout ? ShortBalanceBytes : LongBalanceBytes,
                    rec.CellBalance);
    Take(in, rec.OutsideVoltage, Decimal4::FromScaled(in.Word(), 100, 1000));
    Take(in, rec.PositiveInsulation, float(in.Long()));
    Take(in, rec.NegativeInsulation, float(in.Long()));
    rec.UpdateTime = QDateTime::currentDateTime();
}

void DecodeAlarm(TInfoReader &in, RPackAlarm &rec)
{
    TakeList(in, in.Byte(), rec.CellState, [&] { return in.Byte(); });
    TakeList(in, in.Byte(), rec.TemperatureState, [&] { return in.Byte(); });
    Take(in, rec.CurrentState, in.Byte());
    Take(in, rec.VoltageState, in.Byte());
    in.Skip(1); // a byte the controller sends but nothing uses
    TakeList(in, StatusBytes, rec.Status, [&] { return in.Byte(); });
}

// The common course of both live commands: ask, check, match the pack number,
// then decode into the pack's record. The record changes only when the whole
// answer was read: an answer that holds more or less than its own counts
// announce is the answer to some other request (a late one, say) and is
// refused with the format error.
template <typename Record, typename Decode>
quint8 ReadLiveAnswer(TDevOper &op, quint8 address, quint8 pack, quint8 cid2, int wait,
                std::array<Record, MaxPacks> &records, Decode decode)
{
    const quint8 code = op.RunCommand(address, cid2, {pack}, wait);
    if (code != ResultCode::Success || op.RxFrameLen < MinAnswerBytes)
        return code;
    if (op.Rtn() != ResultCode::Success)
        return op.Rtn();
    TInfoReader in(op);
    const quint8 answered = in.Byte();
    if (in.Overrun())
        return ResultCode::FormatError;
    if (pack < 1 || pack > MaxPacks)
        return ResultCode::Success; // no record for this pack number
    if (answered != pack)
        return ResultCode::PackMismatch;
    Record record = records[size_t(pack - 1)];
    decode(in, record);
    if (in.Overrun() || in.Position() != op.InfoLength())
        return ResultCode::FormatError;
    records[size_t(pack - 1)] = record;
    return ResultCode::Success;
}

template <typename Record, typename Decode>
quint8 ReadLive(TDevOper &op, quint8 address, quint8 pack, quint8 cid2, int wait,
                std::array<Record, MaxPacks> &records, Decode decode)
{
    const auto lock = op.LockCommand();
    return op.NoteResult(ReadLiveAnswer(op, address, pack, cid2, wait, records, decode));
}

} // namespace

quint8 TDevOper::ReadAnalogData(quint8 address, quint8 pack,
                                std::array<RPackAnalog, MaxPacks> &records)
{
    return ReadLive(*this, address, pack, CidReadAnalogData, WaitAnalogData, records, DecodeAnalog);
}

quint8 TDevOper::ReadAlarmState(quint8 address, quint8 pack,
                                std::array<RPackAlarm, MaxPacks> &records)
{
    return ReadLive(*this, address, pack, CidReadAlarmState, WaitAlarmState, records, DecodeAlarm);
}

// ---------------------------------------------------------------------------
// Serial transport
// ---------------------------------------------------------------------------


void TDevOper::InitSerial(quint8 port)
{
    Link->Init(port);
}

bool TDevOper::OpenSerial(quint8 port)
{
    return Link->Open(port);
}

int TDevOper::CloseSerial(quint8 port)
{
    return Link->Close(port);
}

bool TDevOper::IsSerialOpen(quint8 port)
{
    return Link->IsOpen(port);
}

void TDevOper::Exchange(int wait)
{
    CommitTrace();
    EncodeFrame();
    if (TxTextLen == 0)
        return;
    RxText.fill(0);
    RxTextLen = 0;
    const quint8 port = Port.load();
    const std::span request(TxText.data(), std::size_t(TxTextLen));
    const std::span reply(RxText.data(), RxText.size());
    int received = 0;
    if (Trace->Enabled()) {
        Pending = {};
        Pending.TimeMs = QDateTime::currentMSecsSinceEpoch();
        Pending.Address = TxFrame[2];
        Pending.Cid2 = TxFrame[4];
        Pending.Source = CurrentTraceSource();
        Pending.Request = QByteArray(TxText.data(), TxTextLen);
        RLinkArrival arrival;
        const auto start = std::chrono::steady_clock::now();
        received = Link->ExchangeTraced(port, request, reply, wait + 500, arrival);
        const auto took = std::chrono::steady_clock::now() - start;
        // From sending on: a wait for a quiet line before it is not the pack's.
        Pending.RoundTripUs = std::max<qint32>(
            0, qint32(std::chrono::duration_cast<std::chrono::microseconds>(took).count()) - arrival.SettleUs);
        Pending.PortLost = received < 0;
        Pending.ReceivedCount = arrival.Received.size();
        Pending.DiscardedCount = arrival.Discarded.size();
        arrival.Received.truncate(RTraceEntry::KeptChars);
        arrival.Discarded.truncate(RTraceEntry::KeptChars);
        Pending.Received = std::move(arrival.Received);
        Pending.Discarded = std::move(arrival.Discarded);
        Pending.Code = received > 0 ? ResultCode::Success : ResultCode::NoResponse;
        PendingOpen = true;
    } else {
        received = Link->Exchange(port, request, reply, wait + 500);
    }
    // A negative count (an error) or an implausible one means nothing arrived.
    if (received < 0 || quint32(received) > ReceivedCountLimit)
        RxTextLen = 0;
    else
        RxTextLen = std::min<quint32>(quint32(received), RxTextSize);
}
