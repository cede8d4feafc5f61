// The decoders: what a checked answer's INFO means, read into the records.
// Each reads with a TInfoReader placed at its first field, so a short answer
// fills only the fields it holds completely.

#include "link/AnswerDecoders.h"

#include "link/ParameterBlock.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>

namespace {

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

constexpr int YearBase = 2000;
constexpr int TemperatureOffset = 40; // bytes carry °C + 40
// The temperature count includes the ambient and the FET sensor.
constexpr int ExtraSensors = 2;

Decimal4 Temperature(quint8 raw) { return Decimal4::FromInt(int(raw) - TemperatureOffset); }

// Sensors in the order sent: the cell sensors, then the ambient one, then
// the FET one. With fewer than two sensors the last one sent is still the
// FET sensor, so a count of 1 is a FET reading alone and 0 none at all.
void DecodeTemperatures(TInfoReader &in, RHistoryRecord &rec)
{
    const int count = in.Byte();
    if (in.Overrun())
        return;
    const int cellSensors = std::max(count - ExtraSensors, 0);
    for (int i = 0; i < cellSensors; ++i) {
        const Decimal4 t = Temperature(in.Byte());
        if (i < MaxTemperatures) // more than the record holds are read past
            in.Keep(rec.Temperature[size_t(i)], t);
    }
    if (count >= ExtraSensors)
        in.Keep(rec.AmbientTemperature, Temperature(in.Byte()));
    if (count >= 1)
        in.Keep(rec.FetTemperature, Temperature(in.Byte()));
}

void DecodeCells(TInfoReader &in, RHistoryRecord &rec)
{
    const int count = in.Byte();
    for (int i = 0; i < count && !in.Overrun(); ++i) {
        const quint16 mv = in.Word();
        if (i < MaxCells)
            in.Keep(rec.CellVoltage[size_t(i)], mv);
    }
}

} // namespace

namespace AnswerDecoders {

void DecodeAnalog(TInfoReader &in, RPackAnalog &rec)
{
    TakeList(in, in.Byte(), rec.CellVoltage, [&] { return in.Word(); });
    TakeList(in, in.Byte(), rec.Temperature, [&] { return Decimal4::FromInt(qint64(in.Word()) - 40); });
    Take(in, rec.Current, Decimal4::FromScaled(in.SignedWord(), 100, 1000));
    Take(in, rec.Voltage, Decimal4::FromScaled(in.Word(), 100, 1000));
    Take(in, rec.RemainCapacity, Decimal4::FromScaled(in.Word(), 10, 1000));
    const quint8 layout = in.Byte();
    Take(in, rec.FullCapacity, Decimal4::FromScaled(in.Word(), 10, 1000));
    Take(in, rec.CycleCount, in.Word());
    Take(in, rec.SOC, in.Byte());
    Take(in, rec.SOH, in.Byte());
    if (!in.Overrun())
        TakeBalance(in, layout == ShortBalanceLayout ? ShortBalanceBytes : LongBalanceBytes, rec.CellBalance);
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

// The record that follows the end flag and the status byte.
void DecodeHistoryRecord(TInfoReader &in, RHistoryRecord &rec)
{
    in.Keep(rec.PackNo, in.Byte());
    in.Keep(rec.Time.Year, quint16(in.Byte() + YearBase));
    in.Keep(rec.Time.Month, in.Byte());
    in.Keep(rec.Time.Day, in.Byte());
    in.Keep(rec.Time.Hour, in.Byte());
    in.Keep(rec.Time.Minute, in.Byte());
    in.Keep(rec.Time.Second, in.Byte());
    in.Keep(rec.WorkState, in.Byte());
    in.Keep(rec.Current, Decimal4::FromScaled(in.SignedWord(), 10, 1000)); // steps of 0.01 A
    in.Keep(rec.Voltage, Decimal4::FromScaled(in.Word(), 100, 1000));      // steps of 0.1 V
    in.Keep(rec.SOC, in.Byte());
    in.Keep(rec.AlarmCode, in.Byte());
    DecodeTemperatures(in, rec);
    DecodeCells(in, rec);
}

// Walks the block over the received INFO. A field the answer does not hold
// completely is not received: it and every later one keep their values.
void DecodeParameterBlock(TInfoReader &in, RParameter &set)
{
    for (const ParameterBlock::RField &f : ParameterBlock::Fields()) {
        const quint16 raw = ParameterBlock::Width(f.Kind) == 2 ? in.Word() : in.Byte();
        if (in.Overrun())
            return;
        ParameterBlock::Store(f, raw, set);
    }
}

// The controller's texts are single bytes; Latin-1 maps each byte to one
// character and back, so a text read and written again is unchanged.
// Up to `count` characters are taken, fewer when the answer ends sooner;
// codes 0..32 are trimmed from both ends.
QString ReadText(TInfoReader &in, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const quint8 c = in.Byte();
        if (in.Overrun())
            break;
        bytes.append(char(c));
    }
    const auto blank = [](char c) { return quint8(c) <= 32; };
    const auto first = std::find_if_not(bytes.cbegin(), bytes.cend(), blank);
    const auto last = std::find_if_not(bytes.crbegin(), bytes.crend(), blank).base();
    return first < last ? QString::fromLatin1(first, last - first) : QString();
}

void DecodeDateTime(TInfoReader &in, RDeviceTime &time)
{
    in.Keep(time.Year, in.Word());
    in.Keep(time.Month, in.Byte());
    in.Keep(time.Day, in.Byte());
    in.Keep(time.Hour, in.Byte());
    in.Keep(time.Minute, in.Byte());
    in.Keep(time.Second, in.Byte());
}

void DecodeDevInfo(TInfoReader &in, QString &deviceName, quint16 &softwareVersion, QString &manufacturer)
{
    deviceName = ReadText(in, DeviceNameChars);
    in.Keep(softwareVersion, in.Word());
    manufacturer = ReadText(in, ManufacturerChars);
}

void DecodeCapacity(TInfoReader &in, qint32 &design, qint32 &full, qint32 &remain)
{
    // The controller counts in steps of 10 mAh.
    in.Keep(design, qint32(in.Word()) * 10);
    in.Keep(full, qint32(in.Word()) * 10);
    in.Keep(remain, qint32(in.Word()) * 10);
}

void DecodeDischarge(TInfoReader &in, Decimal4 &capacity, Decimal4 &energy)
{
    // Signed totals in steps of 0.1 Ah and 0.01 kWh.
    in.Keep(capacity, Decimal4::FromScaled(in.Long(), 1, 10));
    in.Keep(energy, Decimal4::FromScaled(in.Long(), 1, 100));
}

} // namespace AnswerDecoders
