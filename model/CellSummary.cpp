/*
 * Derives the cell overview's figures (extremes, spread, average, balancing count and sensor
 * extremes) from a pack's analog readings, and the pack's cell-voltage levels from its parameter
 * set.
 */
#include "model/CellSummary.h"

#include "model/DevInfo.h"
#include "model/PackFigures.h"

#include <algorithm>

namespace {

int levelOf(const RParameter &set, quint8 number)
{
    // A parameter number beyond the set, or a parameter that is not defined, gives level 0, which
    // means the level is not set.
    if (number >= set.Items.size())
        return 0;
    const RParameterKind &kind = set.Items[number];
    // The raw value is divided by Decimal4::Scale to whole units, truncating, and a negative
    // result becomes 0.
    return kind.Defined ? int(std::max<qint64>(0, kind.Value.Raw() / Decimal4::Scale)) : 0;
}

} // namespace

RCellSummary SummariseCells(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    RCellSummary s;
    s.Cells = ReportedCells(analog, alarm);
    s.Sensors = ReportedTemperatures(analog, alarm);
    int high = 0;
    int low = 0;
    s.Highest = TDevInfo::MaxValue(analog.CellVoltage, high);
    s.Lowest = TDevInfo::MinNonZeroValue(analog.CellVoltage, low);
    // The cell numbers and the spread are filled only when some cell has a voltage; otherwise they
    // stay 0.
    if (s.Highest != 0) {
        s.HighestCell = high;
        s.LowestCell = low;
        s.Spread = int(s.Highest) - int(s.Lowest);
    }
    qint64 sum = 0;
    int withVoltage = 0;
    for (int i = 0; i < s.Cells; ++i) {
        const quint16 mv = analog.CellVoltage[size_t(i)];
        // Cells reading 0 mV are left out of the average but are still checked for balancing.
        if (mv != 0) {
            sum += mv;
            ++withVoltage;
        }
        s.Balancing += analog.CellBalance[size_t(i)] != 0;
    }
    s.Average = withVoltage > 0 ? double(sum) / withVoltage : 0.0;
    for (int i = 0; i < s.Sensors; ++i) {
        const Decimal4 t = analog.Temperature[size_t(i)];
        // The first sensor always sets both extremes; a later sensor replaces one only when it is
        // strictly hotter or colder, so ties keep the lower sensor number.
        if (s.HottestSensor == 0 || t > s.Hottest) {
            s.Hottest = t;
            s.HottestSensor = i + 1;
        }
        if (s.ColdestSensor == 0 || t < s.Coldest) {
            s.Coldest = t;
            s.ColdestSensor = i + 1;
        }
    }
    return s;
}

bool SpreadExceeded(const RCellSummary &summary, int limitMv)
{
    return limitMv > 0 && summary.HasCells() && summary.Spread > limitMv;
}

RCellLevels CellLevelsOf(const RParameter &set)
{
    return {levelOf(set, CellLevelParameter::HighAlarm), levelOf(set, CellLevelParameter::LowAlarm),
            levelOf(set, CellLevelParameter::OverProtect), levelOf(set, CellLevelParameter::UnderProtect)};
}
