/*
 * Makes one summary row per pack from its analog, alarm and link records, and folds the rows into
 * rack totals. Row uses the link state to decide which figures can be trusted. Totals counts only
 * the rows that carry values.
 */
#include "model/RackSummary.h"

#include "model/DevInfo.h"
#include "model/PackFigures.h"

#include <algorithm>

namespace RackSummary {

namespace {

void hottestSensor(const RPackAnalog &analog, const RPackAlarm &alarm, RRackRow &row)
{
    // Only the sensors the pack reported are searched; with none, the row shows no temperature
    // rather than a reading of 0.
    const int sensors = ReportedTemperatures(analog, alarm);
    row.HasTemperature = sensors > 0;
    if (!row.HasTemperature)
        return;
    const auto first = analog.Temperature.begin();
    const auto hottest = std::max_element(first, first + sensors); // first of equal maxima
    row.Hottest = *hottest;
    // The offset from the first sensor is 0-based, so adding 1 gives the shown number, e.g. the
    // third sensor is 3.
    row.HottestSensor = int(hottest - first) + 1;
}

} // namespace

RRackRow Row(const RPackAnalog &analog, const RPackAlarm &alarm, const RPackLink &link)
{
    RRackRow row;
    row.PackNo = link.PackNo;
    row.LastGood = link.LastGood;
    row.Link = !link.Polled ? TRackLink::NotPolled : link.Result() == 0 ? TRackLink::Ok : TRackLink::Fault;
    // An unpolled pack reports 0 here, so no result code appears before the first poll.
    row.Result = link.Polled ? link.Result() : 0;
    // A pack whose last read failed holds a cleared record: no figures, not zeros.
    row.HasValues = link.Polled && link.AnalogResult == 0
        && std::any_of(analog.CellVoltage.begin(), analog.CellVoltage.end(), [](quint16 mv) { return mv != 0; });
    if (!row.HasValues)
        return row;
    row.Voltage = analog.Voltage;
    row.Current = analog.Current;
    row.SOC = analog.SOC;
    row.HighestMv = TDevInfo::MaxValue(analog.CellVoltage, row.HighestCell);
    row.LowestMv = TDevInfo::MinNonZeroValue(analog.CellVoltage, row.LowestCell);
    hottestSensor(analog, alarm, row);
    // Alarm and protection counts come only from an answered alarm read; otherwise they stay 0
    // while the analog figures still show.
    if (link.AlarmResult == 0) {
        row.Alarms = ActiveFlags(alarm, FlagStyle::Alarm);
        row.Protections = ActiveFlags(alarm, FlagStyle::Protection);
    }
    return row;
}

RRackTotals Totals(std::span<const RRackRow> rows)
{
    RRackTotals totals;
    Decimal4 lowest, highest;
    for (const RRackRow &row : rows) {
        if (!row.HasValues)
            continue;
        totals.TotalCurrent = totals.TotalCurrent + row.Current;
        // The first answering row seeds both extremes, because lowest and highest start
        // default-constructed; with no answering row the spread is the difference of two defaults.
        if (totals.Answering == 0 || row.Voltage < lowest)
            lowest = row.Voltage;
        if (totals.Answering == 0 || highest < row.Voltage)
            highest = row.Voltage;
        ++totals.Answering;
    }
    totals.VoltageSpread = highest - lowest;
    return totals;
}

} // namespace RackSummary
