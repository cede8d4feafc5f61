#pragma once
// What the cell chart shows, worked out once for every place that draws it:
// the bar of each cell (plain, highest or lowest, lowest winning when all are
// equal, as in the cell grid), the balancing markers above their bars, the
// average line, the pack's cell alarm and protection levels, the voltage
// range with room above and below on round voltage ticks, the markers of the
// highest and lowest cells (visible at any cell count), and the cell-number
// tick step. The balancing markers sit in one lane above every bar and
// extreme marker, so none hides a bar.
//
// The window's chart (widgets/CellBarChart, Qt Charts) turns it into series;
// the service report (report/CellChartPainter) paints it with a QPainter.
// Widget-free, so the command-line tool draws the same chart.

#include "model/CellSummary.h"

#include <QPointF>
#include <QtGlobal>

#include <array>
#include <vector>

// Colours (0xRRGGBB) of the chart, shared by every drawing of it.
namespace CellChartColour {
constexpr quint32 Bar = 0x5B8DB8;
constexpr quint32 Highest = 0xFF0000;
constexpr quint32 Lowest = 0x008000;
constexpr quint32 Balance = 0xFF8C00;
constexpr quint32 Average = 0x000080;
constexpr quint32 AlarmLevel = 0x008080;
constexpr quint32 ProtectLevel = 0xFF0000;
} // namespace CellChartColour

struct RCellBar
{
    int Cell = 0; // 1-based
    quint16 Mv = 0;
};

struct RCellChartLayout
{
    enum BarKind { Plain, Highest, Lowest, BarKinds };
    // Half the width of a bar, in cells.
    static constexpr double HalfBar = 0.4;

    int Cells = 0; // 0: nothing to draw (no cell has a voltage)
    std::array<std::vector<RCellBar>, BarKinds> Bars;
    std::vector<QPointF> Balancing; // (cell, mV) of each marker, all in one lane
    std::vector<QPointF> HighMarks; // (cell, mV) just above each highest bar
    std::vector<QPointF> LowMarks;  // (cell, mV) just above each lowest bar
    double Average = 0;             // mV; drawn when Cells > 0
    // High alarm, low alarm, over-voltage protection, under-voltage
    // protection (mV); 0 is not drawn. The first two are alarm levels.
    std::array<int, 4> Levels{};
    double XMin = 0.5, XMax = 16.5;
    double YMin = 0, YMax = 1;  // the bars stand on YMin
    double TickStep = 2;        // cell-number ticks from 0
    double YTickStep = 1;       // round voltage step; YMin and YMax are multiples of it
    bool VoltageLabels = false; // no cells: no voltage scale either

    static bool IsAlarmLevel(size_t level) { return level < 2; }
};

// The layout of a pack's cells; an empty chart when the summary has no cells.
// `voltageTicks` is about how many voltage steps the range gets (a low chart
// has room for fewer labels).
RCellChartLayout LayOutCellChart(const RPackAnalog &analog, const RCellSummary &summary, const RCellLevels &levels,
                                 int voltageTicks = 4);

// A round step (1, 2 or 5 times a power of ten) that divides `span` into at
// most about `ticks` steps.
double RoundTickStep(double span, int ticks);

// A tick step that leaves about six to eight labelled ticks for that many cells.
double CellTickStep(int cells);
