/*
 * Builds a simulated pack from its config and derives the values that answers and history records
 * need. The constructor clamps the counts to the fixed arrays and seeds capacity, cell voltages
 * and temperatures. It also builds the default parameter block and the fixed-width identity
 * strings. The accessors compute on demand from CellMv, CurrentA, RemainAh and Alarm.Status.
 */
#include "sim/SimPack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Cuts to width and then pads on the chosen side: "AB" with width 4, pad '-' and left true gives
// "--AB".
QByteArray padded(const QByteArray &text, int width, char pad, bool left)
{
    const QByteArray cut = text.left(width);
    const QByteArray fill(width - cut.size(), pad);
    return left ? fill + cut : cut + fill;
}

} // namespace

TSimPack::TSimPack(const TSimPackConfig &config) : Config(config)
{
    // Clamping keeps every later loop over Cells() and Temperatures() inside the fixed-size
    // arrays.
    Config.Cells = std::clamp(Config.Cells, 1, Sim::MaxCells);
    Config.Temperatures = std::clamp(Config.Temperatures, 0, Sim::MaxTemperatures);
    SilentLeft = std::max(0, Config.SilentFirst);
    DesignAh = std::max(1.0, Config.DesignCapacityAh);
    // Full capacity starts at 98% of design: 100 Ah gives 98 Ah, and a start SOC of 60 then gives
    // 58.8 Ah remaining.
    FullAh = DesignAh * 0.98;
    RemainAh = FullAh * std::clamp(Config.InitialSoc, 0.0, 100.0) / 100.0;
    Params = TSimParameters::Defaults(Config.Address, Config.Cells);
    CellMv.fill(0);
    // Unused cells stay 0 after the fill above, so 16 cells at 3300 mV sum to 52800 mV.
    std::fill_n(CellMv.begin(), Config.Cells, quint16(3300));
    std::fill_n(TemperatureC.begin(), Config.Temperatures, 25.0);
    ForceOn = Config.ForceOn;
    // Codes as the tool writes them: right-aligned, padded with spaces.
    BarCode = padded(QByteArray("VLM-SIM-P") + QByteArray::number(Config.Address) + "-"
                         + QByteArray::number(Config.Cells) + "S",
                     30, ' ', true);
    DeviceName = padded("SIM-BMS", 10, ' ', false);
    Manufacturer = padded("Velmora Simulator", 20, '\0', false);
}

// Only the first Cells() entries are summed, so the zeros beyond them never count.
int TSimPack::PackMillivolts() const { return std::accumulate(CellMv.begin(), CellMv.begin() + Cells(), 0); }

double TSimPack::Soc() const { return FullAh > 0 ? std::clamp(100.0 * RemainAh / FullAh, 0.0, 100.0) : 0.0; }

bool TSimPack::CfetOn() const { return StatusBit(5, 1); }

bool TSimPack::DfetOn() const { return StatusBit(5, 0); }

double TSimPack::OutsideVolts() const
{
    // With both switches open the terminals are cut off from the cells.
    return (CfetOn() || DfetOn()) ? PackMillivolts() / 1000.0 : 0.0;
}

// 1 while charging, 2 while discharging, and 0 when the current is within ±0.5 A.
quint8 TSimPack::WorkState() const { return Charging() ? 1 : Discharging() ? 2 : 0; }

RSimRecord TSimPack::Snapshot(const QDateTime &time, quint8 alarmCode) const
{
    RSimRecord r;
    r.Time = time;
    r.WorkState = WorkState();
    // Centiamps saturate at the signed 16-bit limits, so -400 A gives -40000, which is stored as
    // -32768.
    r.CurrentCentiA = qint16(std::clamp(std::lround(CurrentA * 100.0), -32768L, 32767L));
    r.VoltageDeciV = quint16(std::clamp(std::lround(PackMillivolts() / 100.0), 0L, 65535L));
    r.Soc = quint8(std::lround(Soc()));
    r.AlarmCode = alarmCode;
    for (int i = 0; i < Temperatures(); ++i)
        r.CellTemperatures.push_back(qint16(std::lround(TemperatureC[std::size_t(i)])));
    r.Ambient = qint16(std::lround(AmbientC));
    r.Fet = qint16(std::lround(FetC));
    r.CellMv.assign(CellMv.begin(), CellMv.begin() + Cells());
    return r;
}
