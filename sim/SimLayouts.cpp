/*
 * Builds the INFO payload of each simulated answer from a TSimPack or a stored record. Each
 * function fills a fresh TInfoWriter, so the field order on the wire is simply the order of the
 * calls. Scaled physical values pass through rounded, which rounds to nearest and clamps to the
 * field's range before the value is cut to the field width. Model values outside a field's range
 * therefore saturate instead of wrapping.
 */
#include "sim/SimLayouts.h"

#include <algorithm>
#include <cmath>

namespace {

// Collects one payload in Out; every method appends, and multi-byte values go high byte first.
class TInfoWriter
{
public:
    // Only the low 8 bits of v survive, so Byte(0x1234) appends 0x34; Word depends on this to
    // write its low half.
    void Byte(int v) { Out.append(char(quint8(v))); }
    void Word(int v)
    {
        Byte(v >> 8);
        Byte(v);
    }
    // The value is written as its two's-complement bit pattern, so -1 goes out as FF FF FF FF.
    void Long(qint32 v)
    {
        Word(int(quint32(v) >> 16));
        Word(int(quint32(v) & 0xFFFF));
    }
    // The text is cut to width and then space-padded, so the field always takes exactly width
    // bytes: "SIM" at width 5 gives "SIM  ".
    void Text(const QByteArray &text, int width)
    {
        const QByteArray cut = text.left(width);
        Out.append(cut);
        Out.append(QByteArray(width - cut.size(), ' '));
    }
    void Append(const QByteArray &bytes) { Out.append(bytes); }
    QByteArray Out;
};

// The value is rounded first and then clamped, so 65535.6 becomes 65536 and ends as 65535, and
// -0.4 becomes 0.
int rounded(double v, int lo, int hi) { return int(std::clamp<long>(std::lround(v), lo, hi)); }

// The 40-degree offset maps -40..215 °C onto 0..255, so 25.0 °C gives 65.
quint8 temperatureByte(double celsius) { return quint8(rounded(celsius + 40.0, 0, 255)); }

} // namespace

namespace SimLayouts {

QByteArray BalanceBytes(const TSimPack &pack)
{
    // Layout 5 gives 15 bytes, which is room for 120 cells; any other layout gives 32 bytes, or
    // 256 cells. Cells beyond that room are dropped by the min below.
    const int count = pack.Config.Layout == 5 ? 15 : 32;
    QByteArray bytes(count, '\0');
    for (int cell = 0; cell < std::min(pack.Cells(), 8 * count); ++cell)
        if (pack.Balancing[std::size_t(cell)]) {
            // Cell k + 1 is bit k counted from the least significant bit of the last byte.
            const int q = count - 1 - cell / 8;
            // Example with 32 bytes: cell index 9 (cell 10) lands in byte 31 - 1 = 30, bit 1.
            bytes[q] = char(quint8(bytes[q]) | 1 << (cell % 8));
        }
    return bytes;
}

QByteArray Analog(const TSimPack &pack, quint8 packNo)
{
    TInfoWriter w;
    w.Byte(packNo);
    w.Byte(pack.Cells());
    for (int i = 0; i < pack.Cells(); ++i)
        w.Word(pack.CellMv[std::size_t(i)]);
    w.Byte(pack.Temperatures());
    for (int i = 0; i < pack.Temperatures(); ++i)
        w.Word(rounded(pack.TemperatureC[std::size_t(i)] + 40.0, 0, 65535));
    // Current in 0.1 A is kept signed and then reinterpreted as 16 bits: -12.34 A gives -123,
    // which goes out as 0xFF85.
    w.Word(quint16(qint16(rounded(pack.CurrentA * 10.0, -32768, 32767))));
    // Dividing millivolts by 100 gives units of 0.1 V, so 52800 mV is sent as 528.
    w.Word(rounded(pack.PackMillivolts() / 100.0, 0, 65535));
    w.Word(rounded(pack.RemainAh * 100.0, 0, 65535));
    w.Byte(pack.Config.Layout);
    w.Word(rounded(pack.FullAh * 100.0, 0, 65535));
    w.Word(pack.Cycles);
    w.Byte(rounded(pack.Soc(), 0, 100));
    w.Byte(pack.Soh);
    w.Append(BalanceBytes(pack));
    w.Word(rounded(pack.OutsideVolts() * 10.0, 0, 65535));
    w.Long(pack.PositiveInsulation);
    w.Long(pack.NegativeInsulation);
    return w.Out;
}

QByteArray AlarmState(const TSimPack &pack, quint8 packNo)
{
    const RSimAlarmState &a = pack.Alarm;
    TInfoWriter w;
    w.Byte(packNo);
    w.Byte(pack.Cells());
    for (int i = 0; i < pack.Cells(); ++i)
        w.Byte(a.CellState[std::size_t(i)]);
    w.Byte(pack.Temperatures());
    for (int i = 0; i < pack.Temperatures(); ++i)
        w.Byte(a.TemperatureState[std::size_t(i)]);
    w.Byte(a.CurrentState);
    w.Byte(a.VoltageState);
    // The count byte and the loop both follow the size of Status, which is Sim::StatusBytes, so
    // they always agree.
    w.Byte(Sim::StatusBytes);
    for (quint8 s : a.Status)
        w.Byte(s);
    return w.Out;
}

QByteArray Record(const RSimRecord &r, quint8 packNo)
{
    TInfoWriter w;
    w.Byte(0); // end flag: a record follows
    w.Byte(0); // status
    w.Byte(packNo);
    // The year goes out as an offset from 2000 in one byte; years before 2000 become 0 and years
    // after 2255 become 255.
    w.Byte(std::clamp(r.Time.date().year() - 2000, 0, 255));
    w.Byte(r.Time.date().month());
    w.Byte(r.Time.date().day());
    w.Byte(r.Time.time().hour());
    w.Byte(r.Time.time().minute());
    w.Byte(r.Time.time().second());
    w.Byte(r.WorkState);
    // Signed centiamps are reinterpreted as an unsigned word, in the same way as the current in
    // Analog.
    w.Word(quint16(r.CurrentCentiA));
    w.Word(r.VoltageDeciV);
    w.Byte(r.Soc);
    w.Byte(r.AlarmCode);
    // Capping at Sim::MaxTemperatures keeps the count byte and the number of values written equal,
    // even for an oversized record.
    const int sensors = std::min<int>(int(r.CellTemperatures.size()), Sim::MaxTemperatures);
    w.Byte(sensors + 2); // the cell sensors plus ambient and switch
    for (int i = 0; i < sensors; ++i)
        w.Byte(temperatureByte(r.CellTemperatures[std::size_t(i)]));
    w.Byte(temperatureByte(r.Ambient));
    w.Byte(temperatureByte(r.Fet));
    const int cells = std::min<int>(int(r.CellMv.size()), Sim::MaxCells);
    w.Byte(cells);
    for (int i = 0; i < cells; ++i)
        w.Word(r.CellMv[std::size_t(i)]);
    return w.Out;
}

// Two bytes whose first is nonzero, unlike the 0 that Record writes first, so the reader can tell
// the list has ended.
QByteArray EndOfRecords() { return QByteArray("\x01\x00", 2); }

QByteArray DateTime(const QDateTime &time)
{
    TInfoWriter w;
    // Unlike Record, the full year goes out as a word.
    w.Word(time.date().year());
    w.Byte(time.date().month());
    w.Byte(time.date().day());
    w.Byte(time.time().hour());
    w.Byte(time.time().minute());
    w.Byte(time.time().second());
    return w.Out;
}

QByteArray DevInfo(const TSimPack &pack)
{
    TInfoWriter w;
    w.Text(pack.DeviceName, 10);
    w.Word(pack.SoftwareVersion);
    w.Text(pack.Manufacturer, 20);
    return w.Out;
}

QByteArray Capacity(const TSimPack &pack, quint8 packNo)
{
    TInfoWriter w;
    w.Byte(packNo);
    w.Word(rounded(pack.DesignAh * 100.0, 0, 65535));
    w.Word(rounded(pack.FullAh * 100.0, 0, 65535));
    w.Word(rounded(pack.RemainAh * 100.0, 0, 65535));
    return w.Out;
}

QByteArray BarCode(const TSimPack &pack, quint8 packNo)
{
    TInfoWriter w;
    w.Byte(packNo);
    w.Text(pack.BarCode, 30);
    return w.Out;
}

QByteArray DischargeTotals(const TSimPack &pack, quint8 packNo)
{
    TInfoWriter w;
    w.Byte(packNo);
    // Totals are floored rather than rounded, in 0.1 Ah and 0.01 kWh, and clamped to a
    // non-negative qint32: 12.39 Ah is sent as 123.
    w.Long(qint32(std::clamp<double>(std::floor(pack.DischargedAh * 10.0), 0, 2147483647.0)));
    w.Long(qint32(std::clamp<double>(std::floor(pack.DischargedKWh * 100.0), 0, 2147483647.0)));
    return w.Out;
}

} // namespace SimLayouts
