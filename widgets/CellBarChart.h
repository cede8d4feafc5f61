#pragma once
// TCellBarChart: every cell voltage of a pack as a bar (up to 256), the
// highest bars red and the lowest green as in the cell grid, balancing cells
// marked above their bar, a line for the average and, once the pack's
// parameters have been read, its cell alarm and protection levels.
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

    // For tests and the overview: what is drawn.
    int BarCount() const { return Bars; }
    int MarkedBalancing() const;
    int HighestBars() const;
    int LowestBars() const;
    int LevelLinesShown() const;
    double AverageLevel() const;
    std::pair<double, double> VoltageRange() const;

private:
    QAreaSeries *AddBars(const QColor &colour, QLineSeries *&upper, QLineSeries *&lower);
    QLineSeries *AddLine(const QColor &colour, Qt::PenStyle style);
    void UpdateLevels();
    void ShowCellTip(const QPointF &point, bool state);

    QChart *Chart = nullptr;
    QValueAxis *AxisX = nullptr;
    QValueAxis *AxisY = nullptr;
    QLineSeries *AllUpper = nullptr, *AllLower = nullptr;
    QLineSeries *HighUpper = nullptr, *HighLower = nullptr;
    QLineSeries *LowUpper = nullptr, *LowLower = nullptr;
    QScatterSeries *Balancing = nullptr;
    QLineSeries *Average = nullptr;
    std::array<QLineSeries *, 4> LevelLines{};
    RCellLevels Levels;
    std::array<quint16, MaxCells> Voltages{};
    int Bars = 0;
    double Baseline = 0;
    double Top = 0;
};
