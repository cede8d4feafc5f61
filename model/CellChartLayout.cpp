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

RCellChartLayout LayOutCellChart(const RPackAnalog &analog, const RCellSummary &summary, const RCellLevels &levels)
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
    const double pad = std::max(5.0, (high - low) / 8);
    chart.YMin = std::max(0.0, std::floor(low - pad));
    chart.YMax = std::ceil(high + pad);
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
        const auto kind = mv == summary.Lowest    ? RCellChartLayout::Lowest
                          : mv == summary.Highest ? RCellChartLayout::Highest
                                                  : RCellChartLayout::Plain;
        chart.Bars[kind].push_back({cell, mv});
        if (analog.CellBalance[size_t(i)] != 0)
            chart.Balancing.emplace_back(cell, mv + pad / 3);
    }
    return chart;
}
