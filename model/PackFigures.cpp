/*
 * Counts the cells and sensors a pack reports by scanning the arrays from their end, and counts
 * the set flags of one style in the status bytes.
 */
#include "model/PackFigures.h"

namespace {

template <typename Values, typename States, typename IsZero>
int reported(const Values &values, const States &states, IsZero isZero)
{
    // Scans backwards to the last slot with a value or a nonzero state: values {3300, 0, 0} with
    // states {0, 2, 0} give 2, and all empty gives 0.
    for (int i = int(values.size()); i > 0; --i)
        if (!isZero(values[size_t(i - 1)]) || (size_t(i - 1) < states.size() && states[size_t(i - 1)] != 0))
            return i;
    return 0;
}

} // namespace

int ReportedCells(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    return reported(analog.CellVoltage, alarm.CellState, [](quint16 v) { return v == 0; });
}

int ReportedTemperatures(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    return reported(analog.Temperature, alarm.TemperatureState, [](Decimal4 v) { return v == Decimal4(); });
}

int ActiveFlags(const RPackAlarm &alarm, FlagStyle style)
{
    int count = 0;
    for (const StatusFlagInfo &info : StatusFlags)
        if (info.Style == style && info.Flag.In(alarm.Status))
            ++count;
    return count;
}
