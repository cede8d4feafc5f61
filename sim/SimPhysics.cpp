/*
 * Moves a simulated pack's live values forward in steps of at most one second. Each step advances
 * the clocks, may switch phase, eases the current towards its phase target and adds it into
 * remaining capacity and the discharge counters, lets cell offsets drift, recomputes cell voltages
 * from the open-circuit curve, and then updates balancing, temperatures and insulation. The order
 * matters: balancing reads the cell voltages computed in the same step. Init must run once on a
 * fresh pack so that offsets, first temperatures, phase and voltages are set before Advance.
 */
#include "sim/SimPhysics.h"

#include <algorithm>
#include <cmath>

namespace {

// On a 100 Ah design capacity this gives a 30 A charge target; discharge at 0.5 gives 50 A.
constexpr double ChargeRate = 0.3; // of the design capacity per hour
constexpr double DischargeRate = 0.5;
constexpr double ChargeEndSoc = 97.0;
constexpr double DischargeEndSoc = 20.0;
constexpr double RestSeconds = 120.0;
constexpr double CellResistanceMohm = 1.0; // per cell, scaled to a 100 Ah cell
constexpr double CurrentLagSeconds = 5.0;

double uniform(std::mt19937 &rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// Moves `value` towards `target` with time constant `tau`.
double approach(double value, double target, double dt, double tau)
{
    // With dt equal to tau the gap shrinks to about 37%; since steps are at most 1 s and tau is at
    // least 5 s, each step moves only part of the way.
    return target + (value - target) * std::exp(-dt / tau);
}

void nextPhase(TSimPack &p)
{
    const double soc = p.Soc();
    const auto go = [&p](TSimPhase next) {
        p.Phase = next;
        p.PhaseSeconds = 0;
    };
    switch (p.Phase) {
    case TSimPhase::Charge:
        // The 60-second grace keeps a phase from ending on a switched-off FET during its first
        // minute.
        if (soc >= ChargeEndSoc || (p.PhaseSeconds > 60 && !p.CfetOn()))
            go(TSimPhase::RestAfterCharge);
        break;
    case TSimPhase::RestAfterCharge:
        if (p.PhaseSeconds >= RestSeconds)
            go(TSimPhase::Discharge);
        break;
    case TSimPhase::Discharge:
        if (soc <= DischargeEndSoc || (p.PhaseSeconds > 60 && !p.DfetOn()))
            go(TSimPhase::RestAfterDischarge);
        break;
    case TSimPhase::RestAfterDischarge:
        if (p.PhaseSeconds >= RestSeconds)
            go(TSimPhase::Charge);
        break;
    }
}

double targetCurrent(const TSimPack &p)
{
    const double c = p.DesignAh;
    switch (p.Phase) {
    case TSimPhase::Charge: {
        // Constant current, tapering over the last ten percent.
        const double taper = std::clamp((100.0 - p.Soc()) / 10.0, 0.15, 1.0);
        return p.CfetOn() ? ChargeRate * c * taper : 0.0;
    }
    case TSimPhase::Discharge: {
        // A load that changes with time.
        const double load = 1.0 + 0.3 * std::sin(p.ModelSeconds / 240.0);
        return p.DfetOn() ? -DischargeRate * c * load : 0.0;
    }
    default: return 0.0;
    }
}

void stepCharge(TSimPack &p, double dt, std::mt19937 &rng)
{
    p.CurrentA = approach(p.CurrentA, targetCurrent(p), dt, CurrentLagSeconds);
    // Noise is added only while current flows, so a resting pack reads exactly zero.
    if (std::abs(p.CurrentA) > 0.05)
        p.CurrentA += uniform(rng, -0.05, 0.05);
    else
        p.CurrentA = 0.0;
    // Amperes × seconds / 3600 gives Ah; 30 A for one second is about 0.0083 Ah.
    const double ah = p.CurrentA * dt / 3600.0;
    p.RemainAh = std::clamp(p.RemainAh + ah, 0.0, p.FullAh);
    // Only discharge counts; one cycle is added for each full FullAh discharged, and the remainder
    // carries over.
    if (ah < 0) {
        p.DischargedAh -= ah;
        // Ah × mV / 1e6 gives kWh; ah is negative here, so subtracting it adds.
        p.DischargedKWh -= ah * p.PackMillivolts() / 1e6;
        p.CycleDischargeAh -= ah;
        if (p.CycleDischargeAh >= p.FullAh) {
            p.CycleDischargeAh -= p.FullAh;
            ++p.Cycles;
        }
    }
}

void stepBalancing(TSimPack &p, double dt)
{
    const int n = p.Cells();
    const auto cells = p.CellMv.begin();
    const int maxMv = *std::max_element(cells, cells + n);
    const int minMv = *std::min_element(cells, cells + n);
    const TSimParameters &k = p.Params;
    // Balancing runs only while charging, with the highest cell at or above parameter 23 and a
    // spread wider than parameter 24; each cell more than parameter 24 above the lowest one is
    // then bled.
    const bool active = p.Charging() && maxMv >= k.Millivolts(23) && maxMv - minMv > k.Millivolts(24);
    for (int i = 0; i < n; ++i) {
        const auto at = std::size_t(i);
        p.Balancing[at] = active && p.CellMv[at] - minMv > k.Millivolts(24);
        // Bleeding a cell takes charge from it, towards the others.
        if (p.Balancing[at])
            p.CellSocOffset[at] -= 0.002 * dt;
    }
}

void stepTemperatures(TSimPack &p, double dt, std::mt19937 &rng)
{
    // Example: 50 A on a 200 Ah pack counts as 25.
    const double load = std::abs(p.CurrentA) * 100.0 / p.DesignAh; // amperes on a 100 Ah scale
    p.AmbientC = std::clamp(p.AmbientC + uniform(rng, -0.002, 0.002) * dt, 18.0, 32.0);
    for (int i = 0; i < p.Temperatures(); ++i) {
        const auto at = std::size_t(i);
        const double target = p.AmbientC + 0.12 * load + p.SensorOffsetC[at];
        // Sensors settle slowly (600 s time constant); the FET temperature follows faster, with
        // 120 s.
        p.TemperatureC[at] = approach(p.TemperatureC[at], target, dt, 600.0);
    }
    p.FetC = approach(p.FetC, p.AmbientC + 0.3 * load, dt, 120.0);
}

void stepInsulation(TSimPack &p, double dt, std::mt19937 &rng)
{
    const auto wander = [&](qint32 value) {
        const double next = value * (1.0 + uniform(rng, -0.0005, 0.0005) * dt);
        // Each value does a small multiplicative random walk, kept between 2e6 and 20e6.
        return qint32(std::clamp(next, 2.0e6, 20.0e6));
    };
    p.PositiveInsulation = wander(p.PositiveInsulation);
    p.NegativeInsulation = wander(p.NegativeInsulation);
}

void step(TSimPack &p, double dt, std::mt19937 &rng)
{
    p.ModelSeconds += dt;
    p.PhaseSeconds += dt;
    nextPhase(p);
    stepCharge(p, dt, rng);
    // Cells drift apart slowly; balancing pulls them together again.
    for (int i = 0; i < p.Cells(); ++i) {
        double &offset = p.CellSocOffset[std::size_t(i)];
        // An offset is in SoC percentage points and stays within ±3.
        offset = std::clamp(offset + uniform(rng, -0.0003, 0.0003) * dt, -3.0, 3.0);
    }
    // Voltages are computed before balancing so that it decides on this step's values.
    SimPhysics::UpdateCellVoltages(p, rng);
    stepBalancing(p, dt);
    stepTemperatures(p, dt, rng);
    stepInsulation(p, dt, rng);
}

} // namespace

namespace SimPhysics {

double OpenCircuitMv(double soc)
{
    // A LiFePO4 cell: steep at both ends, flat in the middle.
    static constexpr std::array<std::array<double, 2>, 11> Curve{{
        {0, 2800},
        {5, 3100},
        {10, 3180},
        {20, 3230},
        {40, 3270},
        {60, 3295},
        {80, 3320},
        {90, 3340},
        {95, 3380},
        {99, 3450},
        {100, 3500},
    }};
    soc = std::clamp(soc, 0.0, 100.0);
    for (std::size_t i = 1; i < Curve.size(); ++i)
        if (soc <= Curve[i][0]) {
            // Linear interpolation example: at SoC 30, between (20, 3230) and (40, 3270), f = 0.5
            // gives 3250 mV.
            const double f = (soc - Curve[i - 1][0]) / (Curve[i][0] - Curve[i - 1][0]);
            return Curve[i - 1][1] + f * (Curve[i][1] - Curve[i - 1][1]);
        }
    return Curve.back()[1];
}

void UpdateCellVoltages(TSimPack &p, std::mt19937 &rng)
{
    const double soc = p.Soc();
    // The drop is scaled to a 100 Ah cell: +30 A on 100 Ah adds 30 mV while charging, and
    // discharge current lowers the voltage.
    const double drop = p.CurrentA * CellResistanceMohm * 100.0 / p.DesignAh;
    for (int i = 0; i < p.Cells(); ++i) {
        const auto at = std::size_t(i);
        const double ocv = OpenCircuitMv(soc + p.CellSocOffset[at]);
        const double mv = ocv + drop + p.CellOffsetMv[at] + uniform(rng, -0.5, 0.5);
        // Rounded and kept within the quint16 range.
        p.CellMv[at] = quint16(std::clamp(std::lround(mv), 0L, 65535L));
    }
}

void Init(TSimPack &p, std::mt19937 &rng)
{
    for (int i = 0; i < p.Cells(); ++i) {
        p.CellOffsetMv[std::size_t(i)] = uniform(rng, -2.0, 2.0);
        p.CellSocOffset[std::size_t(i)] = uniform(rng, -2.5, 2.5);
    }
    for (int i = 0; i < p.Temperatures(); ++i) {
        const auto at = std::size_t(i);
        p.SensorOffsetC[at] = uniform(rng, -0.8, 0.8);
        p.TemperatureC[at] = p.AmbientC + p.SensorOffsetC[at];
    }
    // Below 50% the pack starts charging, otherwise discharging.
    p.Phase = p.Soc() < 50 ? TSimPhase::Charge : TSimPhase::Discharge;
    UpdateCellVoltages(p, rng);
}

void Advance(TSimPack &p, double seconds, std::mt19937 &rng)
{
    while (seconds > 0) {
        // 2.5 s runs as steps of 1, 1 and 0.5; zero or negative seconds do nothing.
        const double dt = std::min(seconds, 1.0);
        step(p, dt, rng);
        seconds -= dt;
    }
}

} // namespace SimPhysics
