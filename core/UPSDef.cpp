/*
 * Defines the tables that name the alarm state's flag bits and the control byte's bits, and the
 * lookup of a status flag by name. Each StatusFlags row joins a bit from namespace Flag to its
 * drawing style, caption text id, default caption and name. FindStatusFlag scans these rows by
 * Name. ControlFlags gives each bit of the control byte its text id and default caption.
 */
#include "core/UPSDef.h"

#include <algorithm>

namespace {
// One-letter aliases keep each table row on a single line.
constexpr FlagStyle S = FlagStyle::State;
constexpr FlagStyle A = FlagStyle::Alarm;
constexpr FlagStyle P = FlagStyle::Protection;
} // namespace

// Rows run through Status[0] to Status[6] in bit order. Bits 6 and 7 of Status[0] and Status[5],
// and all of Status[7] to Status[9], have no row. The size 52 is written both here and in the
// header's declaration: an extra row fails to compile, and a missing row would leave a
// value-initialized row at the end.
const std::array<StatusFlagInfo, 52> StatusFlags{{
    {Flag::CellOverVoltageAlarm, A, 20503, u"单节过压报警", u"CellOverVoltageAlarm"},
    {Flag::CellUnderVoltageAlarm, A, 20502, u"单节欠压报警", u"CellUnderVoltageAlarm"},
    {Flag::PackOverVoltageAlarm, A, 20498, u"总压过压报警", u"PackOverVoltageAlarm"},
    {Flag::PackUnderVoltageAlarm, A, 20497, u"总压欠压报警", u"PackUnderVoltageAlarm"},
    {Flag::ChargeOverCurrentAlarm, A, 20506, u"充电过流报警", u"ChargeOverCurrentAlarm"},
    {Flag::DischargeOverCurrentAlarm1, A, 20511, u"放电过流报警-1", u"DischargeOverCurrentAlarm1"},

    {Flag::CellOverVoltageProtect, P, 20535, u"单节过压保护", u"CellOverVoltageProtect"},
    {Flag::CellUnderVoltageProtect, P, 20534, u"单节欠压保护", u"CellUnderVoltageProtect"},
    {Flag::PackOverVoltageProtect, P, 20530, u"总压过压保护", u"PackOverVoltageProtect"},
    {Flag::PackUnderVoltageProtect, P, 20529, u"总压欠压保护", u"PackUnderVoltageProtect"},
    {Flag::ChargeOverCurrentProtect, P, 20531, u"充电过流保护", u"ChargeOverCurrentProtect"},
    {Flag::DischargeOverCurrentProtect1, P, 20544, u"放电过流保护-1", u"DischargeOverCurrentProtect1"},
    {Flag::DischargeOverCurrentProtect2, P, 20545, u"放电过流保护-2", u"DischargeOverCurrentProtect2"},
    {Flag::ShortCircuitProtect, P, 20532, u"短路保护", u"ShortCircuitProtect"},

    {Flag::ChargeHighTempAlarm, A, 20508, u"充电高温告警", u"ChargeHighTempAlarm"},
    {Flag::ChargeLowTempAlarm, A, 20507, u"充电低温告警", u"ChargeLowTempAlarm"},
    {Flag::DischargeHighTempAlarm, A, 20513, u"放电高温告警", u"DischargeHighTempAlarm"},
    {Flag::DischargeLowTempAlarm, A, 20512, u"放电低温告警", u"DischargeLowTempAlarm"},
    {Flag::AmbientHighTempAlarm, A, 20505, u"环境高温报警", u"AmbientHighTempAlarm"},
    {Flag::AmbientLowTempAlarm, A, 20504, u"环境低温报警", u"AmbientLowTempAlarm"},
    {Flag::MosHighTempAlarm, A, 20510, u"MOSFET高温告警", u"MosHighTempAlarm"},
    {Flag::MosLowTempAlarm, A, 20509, u"MOSFET低温告警", u"MosLowTempAlarm"},

    {Flag::ChargeHighTempProtect, P, 20539, u"充电高温保护", u"ChargeHighTempProtect"},
    {Flag::ChargeLowTempProtect, P, 20538, u"充电低温保护", u"ChargeLowTempProtect"},
    {Flag::DischargeHighTempProtect, P, 20543, u"放电高温保护", u"DischargeHighTempProtect"},
    {Flag::DischargeLowTempProtect, P, 20542, u"放电低温保护", u"DischargeLowTempProtect"},
    {Flag::AmbientHighTempProtect, P, 20537, u"环境高温保护", u"AmbientHighTempProtect"},
    {Flag::AmbientLowTempProtect, P, 20536, u"环境低温保护", u"AmbientLowTempProtect"},
    {Flag::MosHighTempProtect, P, 20541, u"MOSFET高温保护", u"MosHighTempProtect"},
    {Flag::MosLowTempProtect, P, 20540, u"MOSFET低温保护", u"MosLowTempProtect"},

    // The reverse-charge protection sits in the byte of further alarms.
    {Flag::ReverseChargeProtect, P, 20533, u"充电反接保护", u"ReverseChargeProtect"},
    {Flag::SocLowAlarm, A, 20501, u"SOC低报警", u"SocLowAlarm"},
    {Flag::CfetFaultAlarm, A, 20514, u"CFET 错误告警", u"CfetFaultAlarm"},
    {Flag::DfetFaultAlarm, A, 20515, u"DFET 错误告警", u"DfetFaultAlarm"},
    {Flag::CellHighTempAlarm, A, 20500, u"电芯温度高告警", u"CellHighTempAlarm"},
    {Flag::CellLowTempAlarm, A, 20499, u"电芯温度低告警", u"CellLowTempAlarm"},
    {Flag::Charging, S, 20484, u"充电", u"Charging"},
    {Flag::Discharging, S, 20485, u"放电", u"Discharging"},

    {Flag::DfetOn, S, 20482, u"DFET开", u"DfetOn"},
    {Flag::CfetOn, S, 20481, u"CFET开", u"CfetOn"},
    {Flag::Precharge, S, 20486, u"预充", u"Precharge"},
    {Flag::AcInput, S, 20490, u"交流接入", u"AcInput"},
    {Flag::FullyCharged, S, 20483, u"满充", u"FullyCharged"},
    {Flag::ChargeLimitEnabled, S, 20561, u"启用充电限流", u"ChargeLimitEnabled"},

    {Flag::HeatingEnabled, S, 20563, u"启用加热", u"HeatingEnabled"},
    {Flag::Heating, S, 20487, u"加热", u"Heating"},
    {Flag::CoolingEnabled, S, 20564, u"启用散热", u"CoolingEnabled"},
    {Flag::Cooling, S, 20488, u"散热", u"Cooling"},
    {Flag::BuzzerEnabled, S, 20565, u"启用蜂鸣器", u"BuzzerEnabled"},
    {Flag::Buzzer, S, 20489, u"蜂鸣器", u"Buzzer"},
    {Flag::LedEnabled, S, 20562, u"启用LED", u"LedEnabled"},
    {Flag::GprsEnabled, S, 20566, u"启用GPRS", u"GprsEnabled"},
}};

// Linear search that compares the text exactly, case included, with each row's Name. The names are
// distinct, so at most one row matches; "Charging" finds Status[4] bit 6.
const StatusFlagInfo *FindStatusFlag(QStringView name)
{
    const auto it = std::find_if(StatusFlags.begin(), StatusFlags.end(),
                                 [name](const StatusFlagInfo &f) { return f.Name == name; });
    // The pointer addresses a row of the static table, so it stays valid for the whole run and
    // needs no freeing.
    return it == StatusFlags.end() ? nullptr : &*it;
}

// Each row's Bit is the index that ControlFlag::Mask turns into a byte mask, so Dfet, bit 5, is
// 0x20. Every bit from 0 to 7 appears once, in order.
const std::array<ControlFlagInfo, 8> ControlFlags{{
    {ControlFlag::Heating, 20579, u"启用加热"},
    {ControlFlag::Cooling, 20580, u"启用散热"},
    {ControlFlag::Sleep, 20583, u"启用休眠"},
    {ControlFlag::Buzzer, 20582, u"启用蜂鸣"},
    {ControlFlag::Led, 20581, u"启用LED"},
    {ControlFlag::Dfet, 20578, u"启用DFET"},
    {ControlFlag::Cfet, 20577, u"启用CFET"},
    {ControlFlag::ChargeLimit, 20584, u"启用充电限流"},
}};
