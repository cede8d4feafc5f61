#include "model/CellChartLayout.h"

#include <algorithm>
#include <cmath>

double CellTickStep(int cells)
{
    for (const int step : {1, 2, 4, 8, 16, 32, 64})
        if (cells / step <= 8)
            return step;
    return 64;
}

double RoundTickStep(double span, int ticks)
{
    if (!(span > 0) || ticks < 1)
        return 1;
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

RCellChartLayout LayOutCellChart(const RPackAnalog &analog, const RCellSummary &summary, const RCellLevels &levels,
                                 int voltageTicks)
{
    RCellChartLayout chart;
    chart.Levels = {levels.HighAlarm, levels.LowAlarm, levels.OverProtect, levels.UnderProtect};
    chart.TickStep = CellTickStep(16);
    if (!summary.HasCells())
        return chart;
    chart.Cells = std::clamp(summary.Cells, 0, int(analog.CellVoltage.size()));
    // The range holds the cells and the pack's levels, with room above and below.
    double low = summary.Lowest;
    double high = summary.Highest;
    for (const int level : chart.Levels)
        if (level > 0) {
            low = std::min<double>(low, level);
            high = std::max<double>(high, level);
        }
    // Round ticks: the range starts and ends on a multiple of the step, with
    // room above the bars for the extreme markers and the balancing lane.
    const double pad = std::max(5.0, (high - low) / 8);
    chart.YTickStep = RoundTickStep(high - low + 3 * pad, voltageTicks);
    chart.YMin = std::max(0.0, std::floor((low - pad) / chart.YTickStep) * chart.YTickStep);
    chart.YMax = std::ceil((high + 2.5 * pad) / chart.YTickStep) * chart.YTickStep;
    // Marks at fixed heights: the extreme markers just above their bar, the
    // balancing marks in one lane above every bar and marker.
    const double markerLift = pad * 0.6;
    const double lane = high + pad * 1.8;
    chart.XMin = 0.5;
    chart.XMax = chart.Cells + 0.5;
    chart.TickStep = CellTickStep(chart.Cells);
    chart.VoltageLabels = true;
    chart.Average = summary.Average;
    for (int i = 0; i < chart.Cells; ++i) {
        const quint16 mv = analog.CellVoltage[size_t(i)];
        if (mv == 0)
            continue;
        const int cell = i + 1;
        // Lowest wins over highest when all cells are equal, as in the grid.
        const auto kind = mv == summary.Lowest ? RCellChartLayout::Lowest
            : mv == summary.Highest            ? RCellChartLayout::Highest
                                               : RCellChartLayout::Plain;
        chart.Bars[kind].push_back({cell, mv});
        if (kind == RCellChartLayout::Lowest)
            chart.LowMarks.emplace_back(cell, mv + markerLift);
        else if (kind == RCellChartLayout::Highest)
            chart.HighMarks.emplace_back(cell, mv + markerLift);
        if (analog.CellBalance[size_t(i)] != 0)
            chart.Balancing.emplace_back(cell, lane);
    }
    return chart;
}
