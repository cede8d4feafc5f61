#pragma once
// Records and values shared by every part of the program: capacities, the
// live-data, history and identity records, the parameter records, and the
// names of the status and control flag bits.
//
// Records are plain values: created cleared (numbers 0, texts empty) and
// copied whole; none holds a pointer into another object.

#include "core/Decimal4.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <atomic>

// ---- capacities and fixed numbers ------------------------------------------

// Pack slots, one per pack on the bus: slot n has pack number and address n
// (the address switch of a rack's packs goes from 1 to 16). Every array of
// packs and every loop over them follows this one number.
constexpr int MaxPacks = 16;
constexpr int MaxCells = 256;       // cells per pack
constexpr int MaxTemperatures = 48; // temperature sensors per pack
constexpr int StatusBytes = 10;     // flag bytes of the alarm state
constexpr int ParameterSlots = 255; // parameter numbers 0..254
constexpr int LanguageCount = 3;
constexpr quint8 AutoAddress = 255; // "Auto": all selected packs in turn

// Language index of the names in parameter and state records.
namespace Language {
constexpr int Simplified = 0;
constexpr int English = 1;
constexpr int Traditional = 2;
} // namespace Language

// State code of a cell, a sensor, the current or the voltage.
namespace StateCode {
constexpr quint8 Normal = 0;
constexpr quint8 Low = 1;
constexpr quint8 High = 2;
constexpr quint8 NotApplicable = 0xF0;
} // namespace StateCode

// Work state of a stored record.
namespace WorkState {
constexpr quint8 Free = 0;
constexpr quint8 Charge = 1;
constexpr quint8 Discharge = 2;
} // namespace WorkState

// How a parameter value is shown (RParameterKind::DisplayKind).
namespace ParameterDisplay {
constexpr quint8 Whole = 0;
constexpr quint8 Decimal = 1;
constexpr quint8 Switch = 3;
} // namespace ParameterDisplay

// ---- live data --------------------------------------------------------------

// Live measurements of one pack.
struct RPackAnalog
{
    quint8 PackNo = 0;
    Decimal4 Voltage;                                    // V, steps of 0.1
    Decimal4 Current;                                    // A, signed, steps of 0.1
    std::array<quint16, MaxCells> CellVoltage{};         // mV, cell 1 first
    std::array<Decimal4, MaxTemperatures> Temperature{}; // °C, whole degrees
    std::array<quint8, MaxCells> CellBalance{};          // 1 = balancing on
    Decimal4 RemainCapacity;                             // Ah, steps of 0.01
    Decimal4 FullCapacity;                               // Ah, steps of 0.01
    quint16 CycleCount = 0;
    quint8 SOC = 0;               // %
    quint8 SOH = 0;               // %
    Decimal4 OutsideVoltage;      // V at the pack terminals, steps of 0.1
    float NegativeInsulation = 0; // Ω
    float PositiveInsulation = 0; // Ω
    // Local time of the last poll; invalid until the record is stamped.
    QDateTime UpdateTime;

    bool operator==(const RPackAnalog &) const = default;
};

// Alarm and status state of one pack.
struct RPackAlarm
{
    quint8 PackNo = 0;
    std::array<quint8, MaxCells> CellState{};               // StateCode per cell
    std::array<quint8, MaxTemperatures> TemperatureState{}; // StateCode per sensor
    quint8 CurrentState = 0;
    quint8 VoltageState = 0;
    std::array<quint8, StatusBytes> Status{}; // flag bytes, see StatusFlags

    bool operator==(const RPackAlarm &) const = default;
};

// ---- history and identity ---------------------------------------------------

// A calendar time of the controller.
struct RDeviceTime
{
    quint16 Year = 0; // full year, e.g. 2022
    quint8 Month = 0;
    quint8 Day = 0;
    quint8 Hour = 0;
    quint8 Minute = 0;
    quint8 Second = 0;

    bool operator==(const RDeviceTime &) const = default;
};

// One stored data or alarm record of the controller (both share the layout).
struct RHistoryRecord
{
    quint8 PackNo = 0;
    quint8 WorkState = 0; // see WorkState
    Decimal4 Voltage;     // V
    Decimal4 Current;     // A, signed, steps of 0.01
    quint8 SOC = 0;       // %
    quint8 AlarmCode = 0;
    std::array<Decimal4, MaxTemperatures> Temperature{}; // °C
    std::array<quint16, MaxCells> CellVoltage{};         // mV
    Decimal4 AmbientTemperature;                         // °C
    Decimal4 FetTemperature;                             // °C
    RDeviceTime Time;

    bool operator==(const RHistoryRecord &) const = default;
};

// One entry of the model's pack table.
struct RPackSlot
{
    quint8 Number = 0;  // 1..MaxPacks
    quint8 Address = 0; // equal to the number
    bool Selected = false;

    bool operator==(const RPackSlot &) const = default;
};

// How the polls of one pack went lately: the result codes of its last analog
// and alarm reads and when it last answered an analog read.
struct RPackLink
{
    quint8 PackNo = 0;
    bool Polled = false;     // at least one analog read since the program started
    quint8 AnalogResult = 0; // result code of the last analog read
    quint8 AlarmResult = 0;  // result code of the last alarm read
    QDateTime LastGood;      // local time of the last analog read answered; invalid before

    // Polled, and the last analog read was not answered.
    bool Silent() const { return Polled && AnalogResult != 0; }
    // The result code that describes the link: the analog read's, else the alarm read's.
    quint8 Result() const { return AnalogResult != 0 ? AnalogResult : AlarmResult; }

    bool operator==(const RPackLink &) const = default;
};

// Identity of the program; the last three texts follow the language.
struct RSoftInfo
{
    QString Title;
    QString Version;
    QString Text515;
    QString Text516;
    QString Text517;

    bool operator==(const RSoftInfo &) const = default;
};

// Factory data of a pack slot; nothing fills it yet.
struct RFactoryInfo
{
    QString Text1;
    QString Text2;
    quint32 Value = 0;

    bool operator==(const RFactoryInfo &) const = default;
};

// ---- parameters ---------------------------------------------------------------

// One parameter slot of the catalogue or of a parameter set.
struct RParameterKind
{
    quint8 Number = 0;                        // the slot's index for an entry, else 0
    std::array<QString, LanguageCount> Names; // by Language index
    bool Defined = false;                     // the slot holds a catalogue entry
    quint8 UnitCode = 0;                      // unit-text code, 0 for none
    quint8 DisplayKind = 0;                   // ParameterDisplay
    qint8 GridLevel = 0;                      // a row of the parameter grid when > 0
    quint8 Decimals = 0;                      // places shown for ParameterDisplay::Decimal
    Decimal4 Value;
    Decimal4 Default;
    bool Limited = false; // Minimum and Maximum are enforced
    Decimal4 Minimum;     // inclusive
    Decimal4 Maximum;     // inclusive

    bool operator==(const RParameterKind &) const = default;
};

// The parameter set of one pack: slot n holds parameter n.
struct RParameter
{
    quint8 PackNo = 0;
    std::array<RParameterKind, ParameterSlots> Items;

    bool operator==(const RParameter &) const = default;
};

// ---- flag bits ----------------------------------------------------------------

// One bit of the alarm state's flag bytes: bit Bit (0 = least significant)
// of Status[Byte].
struct StatusFlag
{
    quint8 Byte = 0;
    quint8 Bit = 0;

    constexpr bool In(const std::array<quint8, StatusBytes> &status) const
    {
        return Byte < StatusBytes && Bit < 8 && ((status[Byte] >> Bit) & 1) != 0;
    }
    constexpr bool operator==(const StatusFlag &) const = default;
};

namespace Flag {
// Status[0]: voltage and current alarms
constexpr StatusFlag CellOverVoltageAlarm{0, 0};
constexpr StatusFlag CellUnderVoltageAlarm{0, 1};
constexpr StatusFlag PackOverVoltageAlarm{0, 2};
constexpr StatusFlag PackUnderVoltageAlarm{0, 3};
constexpr StatusFlag ChargeOverCurrentAlarm{0, 4};
constexpr StatusFlag DischargeOverCurrentAlarm1{0, 5};
// Status[1]: voltage and current protections
constexpr StatusFlag CellOverVoltageProtect{1, 0};
constexpr StatusFlag CellUnderVoltageProtect{1, 1};
constexpr StatusFlag PackOverVoltageProtect{1, 2};
constexpr StatusFlag PackUnderVoltageProtect{1, 3};
constexpr StatusFlag ChargeOverCurrentProtect{1, 4};
constexpr StatusFlag DischargeOverCurrentProtect1{1, 5};
constexpr StatusFlag DischargeOverCurrentProtect2{1, 6};
constexpr StatusFlag ShortCircuitProtect{1, 7};
// Status[2]: temperature alarms
constexpr StatusFlag ChargeHighTempAlarm{2, 0};
constexpr StatusFlag ChargeLowTempAlarm{2, 1};
constexpr StatusFlag DischargeHighTempAlarm{2, 2};
constexpr StatusFlag DischargeLowTempAlarm{2, 3};
constexpr StatusFlag AmbientHighTempAlarm{2, 4};
constexpr StatusFlag AmbientLowTempAlarm{2, 5};
constexpr StatusFlag MosHighTempAlarm{2, 6};
constexpr StatusFlag MosLowTempAlarm{2, 7};
// Status[3]: temperature protections
constexpr StatusFlag ChargeHighTempProtect{3, 0};
constexpr StatusFlag ChargeLowTempProtect{3, 1};
constexpr StatusFlag DischargeHighTempProtect{3, 2};
constexpr StatusFlag DischargeLowTempProtect{3, 3};
constexpr StatusFlag AmbientHighTempProtect{3, 4};
constexpr StatusFlag AmbientLowTempProtect{3, 5};
constexpr StatusFlag MosHighTempProtect{3, 6};
constexpr StatusFlag MosLowTempProtect{3, 7};
// Status[4]: further alarms and the current's direction
constexpr StatusFlag ReverseChargeProtect{4, 0};
constexpr StatusFlag SocLowAlarm{4, 1};
constexpr StatusFlag CfetFaultAlarm{4, 2};
constexpr StatusFlag DfetFaultAlarm{4, 3};
constexpr StatusFlag CellHighTempAlarm{4, 4};
constexpr StatusFlag CellLowTempAlarm{4, 5};
constexpr StatusFlag Charging{4, 6};
constexpr StatusFlag Discharging{4, 7};
// Status[5]: switch state
constexpr StatusFlag DfetOn{5, 0};
constexpr StatusFlag CfetOn{5, 1};
constexpr StatusFlag Precharge{5, 2};
constexpr StatusFlag AcInput{5, 3};
constexpr StatusFlag FullyCharged{5, 4};
constexpr StatusFlag ChargeLimitEnabled{5, 5};
// Status[6]: functions
constexpr StatusFlag HeatingEnabled{6, 0};
constexpr StatusFlag Heating{6, 1};
constexpr StatusFlag CoolingEnabled{6, 2};
constexpr StatusFlag Cooling{6, 3};
constexpr StatusFlag BuzzerEnabled{6, 4};
constexpr StatusFlag Buzzer{6, 5};
constexpr StatusFlag LedEnabled{6, 6};
constexpr StatusFlag GprsEnabled{6, 7};
} // namespace Flag

// How a set flag is drawn: a state is only ticked, an alarm is teal, a protection red.
enum class FlagStyle : quint8 { State, Alarm, Protection };

struct StatusFlagInfo
{
    StatusFlag Flag;
    FlagStyle Style;
    int TextId;          // caption text in the current language
    QStringView Caption; // default (simplified Chinese) caption
    QStringView Name;    // the flag's name, as in namespace Flag
};

// Every named flag bit, ordered by byte and bit.
extern const std::array<StatusFlagInfo, 52> StatusFlags;

// The flag of that name; nullptr when there is none.
const StatusFlagInfo *FindStatusFlag(QStringView name);

// Bits of the control flag byte sent with the enable-flags command and read back.
namespace ControlFlag {
constexpr quint8 Heating = 0;
constexpr quint8 Cooling = 1;
constexpr quint8 Sleep = 2;
constexpr quint8 Buzzer = 3;
constexpr quint8 Led = 4;
constexpr quint8 Dfet = 5;
constexpr quint8 Cfet = 6;
constexpr quint8 ChargeLimit = 7;

constexpr quint8 Mask(quint8 bit) { return quint8(1u << (bit & 7)); }
constexpr bool IsSet(quint8 flags, quint8 bit) { return (flags & Mask(bit)) != 0; }
} // namespace ControlFlag

struct ControlFlagInfo
{
    quint8 Bit;
    int TextId;
    QStringView Caption;
};

// The eight control flag bits, ordered by bit.
extern const std::array<ControlFlagInfo, 8> ControlFlags;
