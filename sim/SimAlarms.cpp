/*
 * Computes a simulated pack's status flag bytes from its live values, its parameters and fixed
 * temperature limits. Evaluate writes the threshold flags into a zeroed array through TFlagWriter,
 * which reads each flag's previous state from Pack.Latched to apply hysteresis. The switch and
 * function flags are then derived from a copy with the forced bits applied, but are written into
 * the same array, so they also land in Latched. Evaluate then sets the cell, sensor, current and
 * voltage states, publishes the status with forces applied, and returns the codes of flags that
 * have just risen.
 */
#include "sim/SimAlarms.h"

#include <algorithm>

namespace {

// Fixed temperature limits (°C) for the flags without a parameter.
constexpr double ChargeHighAlarm = 50, ChargeHighProtect = 55;
constexpr double ChargeLowAlarm = 5, ChargeLowProtect = 0;
constexpr double DischargeHighAlarm = 55, DischargeHighProtect = 60;
constexpr double DischargeLowAlarm = -10, DischargeLowProtect = -20;
constexpr double CellHighTemp = 50, CellLowTemp = 0;
constexpr double FetHighAlarm = 80, FetHighProtect = 90;
constexpr double FetLowAlarm = -20, FetLowProtect = -30;
// With this hysteresis the charge high alarm sets above 50 °C and clears only below 45 °C.
constexpr double TempHysteresis = 5;
// SOC low sets below 10 % and clears only above 15 %, so values in between keep the last state.
constexpr double SocLowAlarm = 10, SocLowRecovery = 15;

// One flag with hysteresis: `over` sets it, `back` clears it, else it keeps its state.
bool latch(bool was, bool over, bool back) { return over ? true : back ? false : was; }

// Put only ORs bits in and never clears them, so Out must start zeroed; the previous state comes
// from Pack.Latched, not from Out.
class TFlagWriter
{
public:
    TFlagWriter(const TSimPack &pack, std::array<quint8, Sim::StatusBytes> &out) : Pack(pack), Out(out) { }

    bool Was(int byte, int bit) const { return (Pack.Latched[std::size_t(byte)] >> bit & 1) != 0; }

    // Sets the flag when its enable switch (0: none) is on and the condition holds.
    void Put(int byte, int bit, int enableSwitch, bool on)
    {
        // A switched-off flag is written as off even when latched, so the next evaluation starts
        // it from off.
        if (enableSwitch != 0 && !Pack.Params.Switch(enableSwitch))
            on = false;
        if (on)
            Out[std::size_t(byte)] |= quint8(1 << bit);
    }
    // An upper limit with recovery below it.
    void Above(int byte, int bit, int enableSwitch, double value, double limit, double recovery)
    {
        // Example with the charge high alarm (limit 50, recovery 45): 52 sets it, 47 keeps it set
        // because it was set, and 44 clears it.
        Put(byte, bit, enableSwitch, latch(Was(byte, bit), value > limit, value < recovery));
    }
    // A lower limit with recovery above it.
    void Below(int byte, int bit, int enableSwitch, double value, double limit, double recovery)
    {
        // The mirror of Above: a value under the limit sets the flag, and one over the recovery
        // value clears it.
        Put(byte, bit, enableSwitch, latch(Was(byte, bit), value<limit, value> recovery));
    }

private:
    const TSimPack &Pack;
    std::array<quint8, Sim::StatusBytes> &Out;
};

struct RExtremes
{
    double MaxCellMv = 0, MinCellMv = 0;
    // 25 °C is only the default; extremes() always overwrites these.
    double MaxTemp = 25, MinTemp = 25;
};

RExtremes extremes(const TSimPack &p)
{
    RExtremes e;
    const auto cells = p.CellMv.begin();
    e.MaxCellMv = *std::max_element(cells, cells + p.Cells());
    e.MinCellMv = *std::min_element(cells, cells + p.Cells());
    // A pack without sensors uses its ambient temperature as both extremes.
    if (p.Temperatures() > 0) {
        const auto t = p.TemperatureC.begin();
        e.MaxTemp = *std::max_element(t, t + p.Temperatures());
        e.MinTemp = *std::min_element(t, t + p.Temperatures());
    } else {
        e.MaxTemp = e.MinTemp = p.AmbientC;
    }
    return e;
}

// Byte 0 holds the alarm stage and byte 1 the protection stage of the same checks. Positive
// current is charge: at −12.5 A, dischargeMa is 12500 and chargeMa 0, so the charge over-current
// flag can only recover.
void voltageAndCurrentFlags(const TSimPack &p, const RExtremes &e, TFlagWriter &f)
{
    const TSimParameters &k = p.Params;
    const double packMv = p.PackMillivolts();
    const double chargeMa = std::max(0.0, p.CurrentA * 1000.0);
    const double dischargeMa = std::max(0.0, -p.CurrentA * 1000.0);

    f.Above(0, 0, 200, e.MaxCellMv, k.Millivolts(30), k.Millivolts(31));
    f.Below(0, 1, 201, e.MinCellMv, k.Millivolts(32), k.Millivolts(33));
    f.Above(0, 2, 202, packMv, k.PackMillivolts(35), k.PackMillivolts(36));
    f.Below(0, 3, 203, packMv, k.PackMillivolts(37), k.PackMillivolts(38));
    f.Above(0, 4, 205, chargeMa, k.Milliamps(57), k.Milliamps(58));
    f.Above(0, 5, 204, dischargeMa, k.Milliamps(55), k.Milliamps(56));

    f.Above(1, 0, 230, e.MaxCellMv, k.Millivolts(70), k.Millivolts(72));
    f.Below(1, 1, 231, e.MinCellMv, k.Millivolts(73), k.Millivolts(75));
    f.Above(1, 2, 232, packMv, k.PackMillivolts(80), k.PackMillivolts(82));
    f.Below(1, 3, 233, packMv, k.PackMillivolts(83), k.PackMillivolts(85));
    f.Above(1, 4, 235, chargeMa, k.Milliamps(110), k.Milliamps(111));
    f.Above(1, 5, 234, dischargeMa, k.Milliamps(120), k.Milliamps(121));
    // The second discharge stage trips at twice the first; a short circuit only when forced.
    f.Above(1, 6, 244, dischargeMa, 2.0 * k.Milliamps(120), 2.0 * k.Milliamps(121));
}

void temperatureFlags(const TSimPack &p, const RExtremes &e, TFlagWriter &f)
{
    const TSimParameters &k = p.Params;
    const bool chg = p.Charging(), dsg = p.Discharging();
    const double h = TempHysteresis;
    const double hot = e.MaxTemp, cold = e.MinTemp;

    // Charge and discharge limits apply while current flows that way.
    f.Above(2, 0, 206, chg ? hot : -1e9, ChargeHighAlarm, ChargeHighAlarm - h);
    f.Below(2, 1, 207, chg ? cold : 1e9, ChargeLowAlarm, ChargeLowAlarm + h);
    f.Above(2, 2, 208, dsg ? hot : -1e9, DischargeHighAlarm, DischargeHighAlarm - h);
    f.Below(2, 3, 209, dsg ? cold : 1e9, DischargeLowAlarm, DischargeLowAlarm + h);
    // Ambient alarms take their limits from parameters 51 and 52 with the fixed hysteresis; the
    // ambient protections below use parameter pairs 99/100 and 101/102 instead.
    f.Above(2, 4, 210, p.AmbientC, k.Celsius(51), k.Celsius(51) - h);
    f.Below(2, 5, 211, p.AmbientC, k.Celsius(52), k.Celsius(52) + h);
    f.Above(2, 6, 212, p.FetC, FetHighAlarm, FetHighAlarm - h);
    f.Below(2, 7, 213, p.FetC, FetLowAlarm, FetLowAlarm + h);

    f.Above(3, 0, 236, chg ? hot : -1e9, ChargeHighProtect, ChargeHighProtect - h);
    f.Below(3, 1, 237, chg ? cold : 1e9, ChargeLowProtect, ChargeLowProtect + h);
    f.Above(3, 2, 238, dsg ? hot : -1e9, DischargeHighProtect, DischargeHighProtect - h);
    f.Below(3, 3, 239, dsg ? cold : 1e9, DischargeLowProtect, DischargeLowProtect + h);
    f.Above(3, 4, 240, p.AmbientC, k.Celsius(99), k.Celsius(100));
    f.Below(3, 5, 241, p.AmbientC, k.Celsius(101), k.Celsius(102));
    f.Above(3, 6, 242, p.FetC, FetHighProtect, FetHighProtect - h);
    f.Below(3, 7, 243, p.FetC, FetLowProtect, FetLowProtect + h);

    // Cell temperature flags have no enable switch (0), so they are never suppressed.
    f.Above(4, 4, 0, hot, CellHighTemp, CellHighTemp - h);
    f.Below(4, 5, 0, cold, CellLowTemp, CellLowTemp + h);
}

// Status bytes 4 to 6: direction, switches and functions. `s` already holds the
// threshold flags; the switch states depend on the protections among them.
void stateFlags(const TSimPack &p, std::array<quint8, Sim::StatusBytes> &s, TFlagWriter &f)
{
    f.Below(4, 1, 0, p.Soc(), SocLowAlarm, SocLowRecovery);
    // Direction bits follow the current directly, without hysteresis.
    f.Put(4, 6, 0, p.Charging());
    f.Put(4, 7, 0, p.Discharging());

    const quint8 flags = p.ControlFlags;
    // Protections that open the charge switch (over-voltage, charge over-current,
    // charge temperatures) and the discharge switch (under-voltage, discharge
    // over-current, short circuit, discharge temperatures).
    const bool chargeBlocked = (s[1] & 0x15) || (s[3] & 0x03) || (s[4] & 0x01);
    const bool dischargeBlocked = (s[1] & 0xEA) || (s[3] & 0x0C);
    const bool anyProtection = s[1] || s[3] || (s[4] & 0x01);
    // A switch shows closed only while its control bit asks for it and no matching protection is
    // set.
    f.Put(5, 0, 0, (flags & SimControl::Dfet) && !dischargeBlocked);
    f.Put(5, 1, 0, (flags & SimControl::Cfet) && !chargeBlocked);
    f.Put(5, 3, 0, p.Charging());
    // 99.5 % and above counts as full.
    f.Put(5, 4, 0, p.Soc() >= 99.5);
    f.Put(5, 5, 0, flags & SimControl::ChargeLimit);

    const RExtremes e = extremes(p);
    f.Put(6, 0, 0, flags & SimControl::Heating);
    // Heating is reported as running only when enabled and the coldest sensor is below 5 °C;
    // cooling, likewise, above 40 °C.
    f.Put(6, 1, 0, (flags & SimControl::Heating) && e.MinTemp < 5);
    f.Put(6, 2, 0, flags & SimControl::Cooling);
    f.Put(6, 3, 0, (flags & SimControl::Cooling) && e.MaxTemp > 40);
    f.Put(6, 4, 0, flags & SimControl::Buzzer);
    f.Put(6, 5, 0, (flags & SimControl::Buzzer) && anyProtection);
    f.Put(6, 6, 0, flags & SimControl::Led);
}

quint8 cellState(double mv, const TSimParameters &k)
{
    // Uses the alarm-stage limits without hysteresis, so a state may read Normal while its latched
    // flag is still set.
    return mv > k.Millivolts(30) ? SimState::High : mv < k.Millivolts(32) ? SimState::Low : SimState::Normal;
}

quint8 temperatureState(double c)
{
    return c > CellHighTemp ? SimState::High : c < CellLowTemp ? SimState::Low : SimState::Normal;
}

void states(const TSimPack &p, RSimAlarmState &a)
{
    const TSimParameters &k = p.Params;
    // Filling first leaves entries beyond the pack's cell and sensor counts Normal.
    a.CellState.fill(SimState::Normal);
    a.TemperatureState.fill(SimState::Normal);
    for (int i = 0; i < p.Cells(); ++i)
        a.CellState[std::size_t(i)] = cellState(p.CellMv[std::size_t(i)], k);
    for (int i = 0; i < p.Temperatures(); ++i)
        a.TemperatureState[std::size_t(i)] = temperatureState(p.TemperatureC[std::size_t(i)]);
    const double ma = p.CurrentA * 1000.0;
    // Current has High in either direction but no Low state.
    a.CurrentState = (ma > k.Milliamps(57) || -ma > k.Milliamps(55)) ? SimState::High : SimState::Normal;
    const double mv = p.PackMillivolts();
    a.VoltageState = mv > k.PackMillivolts(35) ? SimState::High
        : mv < k.PackMillivolts(37)            ? SimState::Low
                                               : SimState::Normal;
}

} // namespace

namespace SimAlarms {

quint8 AlarmCode(int byte, int bit)
{
    // Example: byte 2 bit 3 gives 15 + 3 = 18, byte 4 bit 5 gives 36, and byte 0 bit 6 gives 0.
    if (byte < 0 || byte > 4 || bit < 0 || bit > 7)
        return 0;
    if (byte == 0 && bit > 5)
        return 0; // unused bits
    if (byte == 4 && bit > 5)
        return 0; // charge and discharge direction are states, not alarms
    // Numbered in flag order, as the tool's alarm texts are: Status[0] bits 0-5
    // are 1-6, Status[1] 7-14, Status[2] 15-22, Status[3] 23-30, Status[4] bits 0-5 31-36.
    static constexpr int first[] = {1, 7, 15, 23, 31};
    return quint8(first[byte] + bit);
}

bool FlagOfCode(int code, int &byte, int &bit)
{
    // A linear search over bytes 0 to 4; code 0 never matches, and byte and bit are overwritten
    // even when false is returned.
    for (byte = 0; byte <= 4; ++byte)
        for (bit = 0; bit < 8; ++bit)
            if (code != 0 && AlarmCode(byte, bit) == code)
                return true;
    return false;
}

std::vector<quint8> Evaluate(TSimPack &pack)
{
    // Starts zeroed so that only flags that hold this time, or stay latched, are set.
    std::array<quint8, Sim::StatusBytes> latched{};
    TFlagWriter flags(pack, latched);
    const RExtremes e = extremes(pack);
    voltageAndCurrentFlags(pack, e, flags);
    temperatureFlags(pack, e, flags);
    // The switch states follow the protections as forced or cleared by hand.
    std::array<quint8, Sim::StatusBytes> forced = latched;
    for (std::size_t i = 0; i < forced.size(); ++i)
        forced[i] = quint8((forced[i] | pack.ForceOn[i]) & ~pack.ForceOff[i]);
    stateFlags(pack, forced, flags);

    // The previous published status (forces included) is the baseline for detecting rises.
    const std::array<quint8, Sim::StatusBytes> before = pack.Alarm.Status;
    // Stored before the next evaluation so Was() reads this result.
    pack.Latched = latched;
    RSimAlarmState next;
    states(pack, next);
    for (std::size_t i = 0; i < next.Status.size(); ++i)
        next.Status[i] = quint8((latched[i] | pack.ForceOn[i]) & ~pack.ForceOff[i]);
    pack.Alarm = next;

    std::vector<quint8> raised;
    for (int byte = 0; byte <= 4; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            const quint8 code = AlarmCode(byte, bit);
            const bool was = before[std::size_t(byte)] >> bit & 1;
            const bool now = next.Status[std::size_t(byte)] >> bit & 1;
            // Only off-to-on changes are reported, so a flag that stays on is returned once.
            if (code != 0 && now && !was)
                raised.push_back(code);
        }
    return raised;
}

} // namespace SimAlarms
