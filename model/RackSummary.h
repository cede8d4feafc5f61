#pragma once
// The rack at a glance: one row per pack with the figures a service engineer
// compares across the packs of one bus (pack voltage, current, SOC, highest
// and lowest cell, hottest sensor, set alarms and protections, last good
// reading and link state), and the rack's total current and the spread of its
// pack voltages. Plain values made from the model's records.

#include "core/UPSDef.h"

#include <QDateTime>
#include <span>
#include <vector>

// State of a pack's link as the summary shows it.
enum class TRackLink : quint8 {
    NotPolled, // no analog read yet
    Ok,        // the last analog and alarm reads were answered
    Fault,     // the last analog or alarm read failed (RRackRow::Result says how)
};

struct RRackRow
{
    quint8 PackNo = 0;
    TRackLink Link = TRackLink::NotPolled;
    quint8 Result = 0;  // result code of the failed read, for TRackLink::Fault
    QDateTime LastGood; // invalid until the pack has answered once
    // The figures below hold only when HasValues: the pack's last analog read
    // was answered and carried cell voltages.
    bool HasValues = false;
    Decimal4 Voltage;
    Decimal4 Current;
    quint8 SOC = 0;
    quint16 HighestMv = 0;
    int HighestCell = 0; // 1-based
    quint16 LowestMv = 0;
    int LowestCell = 0; // 1-based, among the cells that read above 0
    bool HasTemperature = false;
    Decimal4 Hottest;      // °C
    int HottestSensor = 0; // 1-based
    int Alarms = 0;        // alarm flags set
    int Protections = 0;   // protection flags set

    bool operator==(const RRackRow &) const = default;
};

struct RRackTotals
{
    int Answering = 0;      // rows with values
    Decimal4 TotalCurrent;  // sum over the answering packs, A
    Decimal4 VoltageSpread; // highest minus lowest pack voltage of the answering packs, V
};

namespace RackSummary {

RRackRow Row(const RPackAnalog &analog, const RPackAlarm &alarm, const RPackLink &link);
RRackTotals Totals(std::span<const RRackRow> rows);

} // namespace RackSummary
