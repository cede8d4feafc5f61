#pragma once
// Everything one simulated pack controller holds: its build, its live
// values, its settings and its two histories. A plain value with public
// fields, so tests can set any of it (through TSimEngine::Modify); the live
// model (SimPhysics) and the threshold check (SimAlarms) work on it.

#include "sim/SimClock.h"
#include "sim/SimConfig.h"
#include "sim/SimHistory.h"
#include "sim/SimParameters.h"

#include <QByteArray>
#include <array>

// State codes of cells, sensors, current and voltage.
namespace SimState {
constexpr quint8 Normal = 0;
constexpr quint8 Low = 1;
constexpr quint8 High = 2;
constexpr quint8 NotApplicable = 0xF0;
} // namespace SimState

// Bits of the control flag byte (enable-flags command).
namespace SimControl {
constexpr quint8 Heating = 0x01;
constexpr quint8 Cooling = 0x02;
constexpr quint8 Sleep = 0x04;
constexpr quint8 Buzzer = 0x08;
constexpr quint8 Led = 0x10;
constexpr quint8 Dfet = 0x20;
constexpr quint8 Cfet = 0x40;
constexpr quint8 ChargeLimit = 0x80;
constexpr quint8 Defaults = Heating | Cooling | Buzzer | Led | Dfet | Cfet;
} // namespace SimControl

// Result of the last threshold check, as the alarm-state answer carries it.
struct RSimAlarmState
{
    std::array<quint8, Sim::MaxCells> CellState{};
    std::array<quint8, Sim::MaxTemperatures> TemperatureState{};
    quint8 CurrentState = SimState::Normal;
    quint8 VoltageState = SimState::Normal;
    std::array<quint8, Sim::StatusBytes> Status{};
};

// Time-of-day window and interval of the periodic data records.
struct RSimRecordWindow
{
    quint8 StartHour = 0;
    quint8 StartMinute = 0;
    quint8 EndHour = 23;
    quint8 EndMinute = 59;
    quint16 IntervalS = 60; // 0: no periodic records
};

enum class TSimPhase { Charge, RestAfterCharge, Discharge, RestAfterDischarge };

class TSimPack
{
public:
    explicit TSimPack(const TSimPackConfig &config);

    TSimPackConfig Config;
    bool Present = true; // answers on the bus
    int SilentLeft = 0;  // requests still to ignore (TSimPackConfig::SilentFirst)

    // ---- live values ----
    std::array<quint16, Sim::MaxCells> CellMv{};
    std::array<bool, Sim::MaxCells> Balancing{};
    std::array<double, Sim::MaxTemperatures> TemperatureC{};
    double AmbientC = 25.0;
    double FetC = 25.0;
    double CurrentA = 0.0; // charge positive
    double RemainAh = 0.0;
    double FullAh = 0.0;
    double DesignAh = 0.0;
    quint16 Cycles = 12;
    quint8 Soh = 98;
    qint32 PositiveInsulation = 5'200'000; // ohm
    qint32 NegativeInsulation = 4'900'000;

    // ---- settings held by the controller ----
    TSimParameters Params;
    quint8 ControlFlags = SimControl::Defaults;
    quint8 PackQuantity = 1;
    QByteArray BarCode;    // 30 characters
    QByteArray DeviceName; // 10 characters
    quint16 SoftwareVersion = 0x0103;
    QByteArray Manufacturer; // 20 characters
    double DischargedAh = 0.0;
    double DischargedKWh = 0.0;
    RSimRecordWindow Window;
    TSimClock Clock;

    // ---- histories ----
    TSimHistory Data;
    TSimHistory Alarms;

    // ---- status ----
    RSimAlarmState Alarm;                            // last threshold check
    std::array<quint8, Sim::StatusBytes> Latched{};  // flags from thresholds, before forcing
    std::array<quint8, Sim::StatusBytes> ForceOn{};  // flags held on regardless of values
    std::array<quint8, Sim::StatusBytes> ForceOff{}; // flags held off regardless of values

    // ---- inner state of the live model ----
    TSimPhase Phase = TSimPhase::Discharge;
    double PhaseSeconds = 0.0;
    double ModelSeconds = 0.0;
    double CycleDischargeAh = 0.0;
    std::array<double, Sim::MaxCells> CellOffsetMv{};  // measuring spread
    std::array<double, Sim::MaxCells> CellSocOffset{}; // charge imbalance, % (shows at the knees)
    std::array<double, Sim::MaxTemperatures> SensorOffsetC{};
    QDateTime NextRecordAt; // controller time of the next periodic data record

    // ---- derived values ----
    int Cells() const { return Config.Cells; }
    int Temperatures() const { return Config.Temperatures; }
    int PackMillivolts() const;
    double Soc() const; // %
    bool Charging() const { return CurrentA > 0.5; }
    bool Discharging() const { return CurrentA < -0.5; }
    bool StatusBit(int byte, int bit) const { return (Alarm.Status[std::size_t(byte)] >> bit & 1) != 0; }
    bool CfetOn() const;
    bool DfetOn() const;
    double OutsideVolts() const;
    quint8 WorkState() const;

    // A snapshot of the pack as a history record.
    RSimRecord Snapshot(const QDateTime &time, quint8 alarmCode) const;
};
