// The configuration commands of TDevOper: clock, identity, record interval,
// capacities, cycle count, pack quantity, device code, discharge totals and
// the function-enable flags.

#include "link/AnswerDecoders.h"
#include "link/DevOper.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Each command constant below is passed as the cid2 argument of RunQuery or RunCommand, one value
// per command.
constexpr quint8 CidReadDateTime = 0x4D;
constexpr quint8 CidWriteDateTime = 0x4E;
constexpr quint8 CidReadDevInfo = 0x51;
constexpr quint8 CidReadPackQuantity = 0x90;
constexpr quint8 CidWriteRecordTime = 0xE1;
constexpr quint8 CidWriteEnableFlags = 0xE2;
constexpr quint8 CidReadCapacity = 0xE5;
constexpr quint8 CidWriteCapacity = 0xE6;
constexpr quint8 CidWriteCycleCount = 0xE7;
constexpr quint8 CidWritePackQuantity = 0xE8;
constexpr quint8 CidReadBarCode = 0xE9;
constexpr quint8 CidWriteBarCode = 0xEA;
constexpr quint8 CidReadDischarge = 0xEB;
constexpr quint8 CidWriteDischarge = 0xEC;

constexpr int WaitShort = 500; // reads of clock, identity, capacities, code, totals
constexpr int WaitNormal = 1000;
constexpr int WaitLong = 1500; // writes of capacities, code and totals

using AnswerDecoders::BarCodeChars;
using AnswerDecoders::DeviceNameChars;
using AnswerDecoders::ManufacturerChars;

// INFO bytes of each read's answer; a longer answer answers another request.
constexpr int DateTimeInfo = 7;
// Counts the device-name characters, two further bytes and the manufacturer characters.
constexpr int DevInfoInfo = DeviceNameChars + 2 + ManufacturerChars;
constexpr int PackQuantityInfo = 1;
constexpr int EnableFlagsInfo = 2;
// Seven bytes, the same size as the request WriteCapacity builds: a pack byte then three high/low
// pairs.
constexpr int CapacityInfo = 7;
// The pack-number byte followed by the code's characters, the same layout WriteBarCode sends.
constexpr int BarCodeInfo = 1 + BarCodeChars;
// A pack byte and two four-byte values (1 + 4 + 4), the layout WriteDischargeAccumulating builds
// with PutLong.
constexpr int DischargeInfo = 9;

// Bits 8 to 15 only, so anything above 16 bits is lost: 1000 (0x03E8) gives 0x03 here and 0xE8
// from Low.
quint8 High(quint32 w) { return quint8((w >> 8) & 0xFF); }

quint8 Low(quint32 w) { return quint8(w & 0xFF); }

// The text as Latin-1 bytes, one per character; a character Latin-1 lacks
// (a surrogate pair counting as one) becomes '?'.
QByteArray ToLatin1(const QString &text)
{
    QByteArray bytes;
    // toUcs4 yields whole code points, so a character at or below 0xFF keeps its code as one byte
    // ("é", 0xE9, stays 0xE9), while anything above becomes '?'.
    for (char32_t c : text.toUcs4())
        bytes.append(c <= 0xFF ? char(c) : '?');
    return bytes;
}

// The device code as sent: right-aligned in 30 characters, spaces on the
// left, or the first 30 characters of a longer code.
std::array<quint8, BarCodeChars> PadBarCode(const QString &code)
{
    const QByteArray text = ToLatin1(code);
    std::array<quint8, BarCodeChars> out;
    out.fill(' ');
    const int used = int(std::min<qsizetype>(text.size(), BarCodeChars));
    // For "AB" with 30 characters: used is 2 and pad is 28, so bytes 0 to 27 stay spaces and 'A',
    // 'B' land at 28 and 29; an empty code sends 30 spaces.
    const int pad = BarCodeChars - used;
    for (int i = 0; i < used; ++i)
        out[size_t(pad + i)] = quint8(text[i]);
    return out;
}

// value x factor, truncated toward zero, within the signed 32-bit range, as
// four bytes high byte first.
void PutLong(std::array<quint8, 9> &info, int at, Decimal4 value, qint64 factor)
{
    // Clamping before the cast keeps an out-of-range product at the int32 limit instead of
    // wrapping.
    const qint64 scaled = std::clamp<qint64>(value.ToScaled(factor, 1), std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max());
    // The two's-complement bit pattern, so -1 goes out as FF FF FF FF.
    const auto bits = quint32(qint32(scaled));
    info[size_t(at)] = quint8(bits >> 24);
    info[size_t(at + 1)] = quint8((bits >> 16) & 0xFF);
    info[size_t(at + 2)] = quint8((bits >> 8) & 0xFF);
    info[size_t(at + 3)] = quint8(bits & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

quint8 TDevOper::ReadDateTime(quint8 address, RDeviceTime &time)
{
    // Every command takes this lock first and keeps it until it returns, so one exchange finishes
    // before another begins.
    const auto lock = LockCommand();
    quint8 code = 0;
    // On failure the code RunQuery filled is returned and time is left untouched.
    if (!RunQuery(address, CidReadDateTime, {}, WaitShort, Frame::MinAnswerBytes, code, DateTimeInfo))
        return code;
    TInfoReader in(*this);
    AnswerDecoders::DecodeDateTime(in, time);
    return ResultCode::Success;
}

quint8 TDevOper::WriteDateTime(quint8 address, const RDeviceTime &time)
{
    const auto lock = LockCommand();
    // Seven bytes, the year as a big-endian pair then one byte each from month to second, the same
    // size as DateTimeInfo.
    return RunCommand(address, CidWriteDateTime,
                      {High(time.Year), Low(time.Year), time.Month, time.Day, time.Hour, time.Minute, time.Second},
                      WaitNormal);
}

// ---------------------------------------------------------------------------
// Identity
// ---------------------------------------------------------------------------

quint8 TDevOper::ReadDevInfo(quint8 address, QString &deviceName, quint16 &softwareVersion, QString &manufacturer)
{
    const auto lock = LockCommand();
    quint8 code = 0;
    if (!RunQuery(address, CidReadDevInfo, {}, WaitShort, Frame::MinTextAnswerBytes, code, DevInfoInfo))
        return code;
    // The minimum length lets the last manufacturer character be missing; it
    // is then not taken (never the checksum byte in its place).
    TInfoReader in(*this);
    AnswerDecoders::DecodeDevInfo(in, deviceName, softwareVersion, manufacturer);
    return ResultCode::Success;
}

quint8 TDevOper::ReadBarCode(quint8 address, quint8 pack, QString &code)
{
    const auto lock = LockCommand();
    quint8 result = 0;
    // The output is named result because code is the text parameter.
    if (!RunQuery(address, CidReadBarCode, {pack}, WaitShort, Frame::MinTextAnswerBytes, result, BarCodeInfo))
        return result;
    TInfoReader in(*this, 1); // position 0 repeats the pack number
    code = AnswerDecoders::ReadText(in, BarCodeChars);
    return ResultCode::Success;
}

quint8 TDevOper::WriteBarCode(quint8 address, quint8 pack, const QString &code)
{
    const auto lock = LockCommand();
    // Byte 0 is the pack number, bytes 1 to 30 the padded code.
    std::array<quint8, 1 + BarCodeChars> info{};
    info[0] = pack;
    const auto text = PadBarCode(code);
    std::copy(text.begin(), text.end(), info.begin() + 1);
    return RunCommand(address, CidWriteBarCode, info, WaitLong);
}

// ---------------------------------------------------------------------------
// Pack quantity, record window, enable flags, cycle count
// ---------------------------------------------------------------------------

quint8 TDevOper::ReadPackQuantity(quint8 address, quint8 &quantity)
{
    const auto lock = LockCommand();
    quint8 code = 0;
    // This read waits WaitNormal, not WaitShort like the other reads here.
    if (!RunQuery(address, CidReadPackQuantity, {}, WaitNormal, Frame::MinAnswerBytes, code, PackQuantityInfo))
        return code;
    TInfoReader in(*this);
    // Keep stores only when the byte was present, so a short answer leaves quantity as it was.
    in.Keep(quantity, in.Byte());
    return ResultCode::Success;
}

quint8 TDevOper::WritePackQuantity(quint8 address, quint8 quantity)
{
    const auto lock = LockCommand();
    return RunCommand(address, CidWritePackQuantity, {quantity}, WaitNormal);
}

quint8 TDevOper::WriteRecordTime(quint8 address, quint8 pack, quint8 startHour, quint8 startMinute, quint8 endHour,
                                 quint8 endMinute, quint16 intervalSeconds)
{
    const auto lock = LockCommand();
    // The interval goes as a big-endian 16-bit pair after the window's four hour/minute bytes.
    return RunCommand(address, CidWriteRecordTime,
                      {pack, startHour, startMinute, endHour, endMinute, High(intervalSeconds), Low(intervalSeconds)},
                      WaitNormal);
}

quint8 TDevOper::WriteEnableFlags(quint8 address, quint8 pack, quint8 sendFlags, quint8 &flags)
{
    const auto lock = LockCommand();
    // Cleared first, so any failure hands back 0.
    flags = 0;
    quint8 code = 0;
    if (!RunQuery(address, CidWriteEnableFlags, {pack, sendFlags}, WaitNormal, Frame::MinAnswerBytes, code,
                  EnableFlagsInfo))
        return code;
    // Position 0 repeats the pack number; the flags are at position 1.
    TInfoReader in(*this, 1);
    in.Keep(flags, in.Byte());
    return ResultCode::Success;
}

quint8 TDevOper::WriteCycleCount(quint8 address, quint8 pack, quint16 cycles)
{
    const auto lock = LockCommand();
    return RunCommand(address, CidWriteCycleCount, {pack, High(cycles), Low(cycles)}, WaitNormal);
}

// ---------------------------------------------------------------------------
// Capacities and discharge totals
// ---------------------------------------------------------------------------

quint8 TDevOper::ReadCapacity(quint8 address, quint8 pack, qint32 &design, qint32 &full, qint32 &remain)
{
    const auto lock = LockCommand();
    // Zeroed first, so a failed read reports all three as 0.
    design = full = remain = 0;
    quint8 code = 0;
    if (!RunQuery(address, CidReadCapacity, {pack}, WaitShort, Frame::MinAnswerBytes, code, CapacityInfo))
        return code;
    TInfoReader in(*this, 1); // position 0 repeats the pack number
    AnswerDecoders::DecodeCapacity(in, design, full, remain);
    return ResultCode::Success;
}

quint8 TDevOper::WriteCapacity(quint8 address, quint8 pack, quint32 design, quint32 full, quint32 remain)
{
    const auto lock = LockCommand();
    // Integer division truncates, and only the low 16 bits of the quotient are sent: 12345 becomes
    // 1234, sent as 0x04 0xD2.
    const quint32 d = design / 10;
    const quint32 f = full / 10;
    const quint32 r = remain / 10;
    return RunCommand(address, CidWriteCapacity, {pack, High(d), Low(d), High(f), Low(f), High(r), Low(r)}, WaitLong);
}

quint8 TDevOper::ReadDischargeAccumulating(quint8 address, quint8 pack, Decimal4 &capacity, Decimal4 &energy)
{
    const auto lock = LockCommand();
    // Reset first, so a failed read reports both as a default Decimal4.
    capacity = energy = Decimal4();
    quint8 code = 0;
    if (!RunQuery(address, CidReadDischarge, {pack}, WaitShort, Frame::MinAnswerBytes, code, DischargeInfo))
        return code;
    TInfoReader in(*this, 1); // position 0 repeats the pack number
    AnswerDecoders::DecodeDischarge(in, capacity, energy);
    return ResultCode::Success;
}

quint8 TDevOper::WriteDischargeAccumulating(quint8 address, quint8 pack, Decimal4 capacity, Decimal4 energy)
{
    const auto lock = LockCommand();
    std::array<quint8, 9> info{};
    info[0] = pack;
    // Capacity times 10 fills bytes 1 to 4 and energy times 100 fills bytes 5 to 8: a capacity of
    // 12.34 scales to 123, sent as 00 00 00 7B.
    PutLong(info, 1, capacity, 10);
    PutLong(info, 5, energy, 100);
    return RunCommand(address, CidWriteDischarge, info, WaitLong);
}
