#pragma once
// TCellBarChart: every cell voltage of a pack as a bar (up to 256), the
// highest bars red and the lowest green as in the cell grid, each extreme
// also marked by a triangle above its bar (a bar of a 255-cell pack is one or
// two pixels wide), balancing cells marked in a lane above all bars (so a
// mark never covers a bar), a line for the average and, once the pack's
// parameters have been read, its cell alarm and protection levels. The
// voltage scale ticks at round values (steps of 1, 2 or 5 times a power of
// ten).
//
// The bars are filled areas of one path each, not one graphics item per bar,
// so a 255-cell update costs one path rebuild. Hovering shows the cell.
// What is drawn where comes from LayOutCellChart (model/CellChartLayout.h),
// which the service report paints too.

#include "model/CellChartLayout.h"
#include "model/CellSummary.h"

#include <QtCharts/QChartView>

#include <array>

class QAreaSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

class TCellBarChart : public QChartView
{
    Q_OBJECT
public:
    inline static const QColor BarColour = QColor::fromRgb(CellChartColour::Bar);
    inline static const QColor HighestColour = QColor::fromRgb(CellChartColour::Highest);
    inline static const QColor LowestColour = QColor::fromRgb(CellChartColour::Lowest);
    inline static const QColor BalanceColour = QColor::fromRgb(CellChartColour::Balance);
    inline static const QColor AverageColour = QColor::fromRgb(CellChartColour::Average);
    inline static const QColor AlarmLevelColour = QColor::fromRgb(CellChartColour::AlarmLevel);
    inline static const QColor ProtectLevelColour = QColor::fromRgb(CellChartColour::ProtectLevel);

    explicit TCellBarChart(QWidget *parent = nullptr);

    void ShowCells(const RPackAnalog &analog, const RCellSummary &summary);
    // Levels of 0 are not drawn.
    void ShowLevels(const RCellLevels &levels);
    void Clear();
    // Greys the bars and marks while the values are not live.
    void SetStale(bool stale);
    bool IsStale() const { return Stale; }

    // For tests and the overview: what is drawn.
    int BarCount() const { return Bars; }
    int MarkedBalancing() const;
    int HighestBars() const;
    int LowestBars() const;
    int LevelLinesShown() const;
    double AverageLevel() const;
    std::pair<double, double> VoltageRange() const;
    double TickInterval() const;
    // Triangles marking the highest and the lowest cells.
    int MarkedExtremes() const;
    // Where the balancing marks and the extreme markers sit (chart values).
    QList<QPointF> BalancingMarks() const;
    QList<QPointF> ExtremeMarks() const;
    // The y at which the tallest bar ends.
    double TallestBar() const;

    // A round tick step for a scale spanning `span` with about `ticks` intervals.
    static double RoundStep(double span, int ticks);

private:
    QAreaSeries *AddBars(const QColor &colour, QLineSeries *&upper, QLineSeries *&lower);
    QLineSeries *AddLine(const QColor &colour, Qt::PenStyle style);
    void UpdateLevels();
    void ShowCellTip(const QPointF &point, bool state);
    void ApplyColours();

    QChart *Chart = nullptr;
    QValueAxis *AxisX = nullptr;
    QValueAxis *AxisY = nullptr;
    QLineSeries *AllUpper = nullptr, *AllLower = nullptr;
    QLineSeries *HighUpper = nullptr, *HighLower = nullptr;
    QLineSeries *LowUpper = nullptr, *LowLower = nullptr;
    QAreaSeries *AllBars = nullptr, *HighBars = nullptr, *LowBars = nullptr;
    QScatterSeries *Balancing = nullptr;
    QScatterSeries *HighMarks = nullptr;
    QScatterSeries *LowMarks = nullptr;
    QLineSeries *Average = nullptr;
    std::array<QLineSeries *, 4> LevelLines{};
    RCellLevels Levels;
    std::array<quint16, MaxCells> Voltages{};
    int Bars = 0;
    double Baseline = 0;
    double Top = 0;
    double Tallest = 0;
    bool Stale = false;
};
