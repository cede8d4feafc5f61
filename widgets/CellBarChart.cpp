#include "widgets/CellBarChart.h"

#include <QGraphicsLayout>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HalfBar = RCellChartLayout::HalfBar;

// Four corners of cell n's bar, from the baseline up and back down.
void addBar(QList<QPointF> &points, int cell, double base, double top)
{
    points << QPointF(cell - HalfBar, base) << QPointF(cell - HalfBar, top) << QPointF(cell + HalfBar, top)
           << QPointF(cell + HalfBar, base);
}

QList<QPointF> flatLine(double from, double to, double y) { return {QPointF(from, y), QPointF(to, y)}; }

// Grey tones of the bars and marks while the values are not live.
const QColor StaleBar(0xC8, 0xC8, 0xC8);
const QColor StaleMark(0x90, 0x90, 0x90);

QScatterSeries *marks(QScatterSeries::MarkerShape shape, double size)
{
    auto *series = new QScatterSeries;
    series->setMarkerShape(shape);
    series->setMarkerSize(size);
    return series;
}

} // namespace

double TCellBarChart::RoundStep(double span, int ticks) { return RoundTickStep(span, ticks); }

// The view is built around our chart: QChartView(QWidget *) makes a default
// chart of its own that setChart() releases but never deletes.
TCellBarChart::TCellBarChart(QWidget *parent) : QChartView(new QChart, parent)
{
    Chart = chart();
    Chart->legend()->hide();
    Chart->setMargins(QMargins(2, 2, 2, 2));
    Chart->layout()->setContentsMargins(0, 0, 0, 0);
    Chart->setBackgroundRoundness(0);
    setRenderHint(QPainter::Antialiasing, false);
    setMinimumHeight(110);

    AxisX = new QValueAxis;
    AxisX->setLabelFormat(QStringLiteral("%d"));
    AxisX->setTickType(QValueAxis::TicksDynamic);
    AxisX->setTickAnchor(0);
    AxisX->setGridLineVisible(false);
    AxisY = new QValueAxis;
    AxisY->setLabelFormat(QStringLiteral("%d"));
    AxisY->setTickType(QValueAxis::TicksDynamic);
    AxisY->setTickAnchor(0);
    QFont small = AxisX->labelsFont();
    small.setPixelSize(10);
    AxisX->setLabelsFont(small);
    AxisY->setLabelsFont(small);
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);

    AllBars = AddBars(BarColour, AllUpper, AllLower);
    connect(AllBars, &QAreaSeries::hovered, this, &TCellBarChart::ShowCellTip);
    HighBars = AddBars(HighestColour, HighUpper, HighLower);
    LowBars = AddBars(LowestColour, LowUpper, LowLower);
    Average = AddLine(AverageColour, Qt::SolidLine);
    LevelLines = {AddLine(AlarmLevelColour, Qt::DashLine), AddLine(AlarmLevelColour, Qt::DashLine),
                  AddLine(ProtectLevelColour, Qt::DashLine), AddLine(ProtectLevelColour, Qt::DashLine)};
    Balancing = marks(QScatterSeries::MarkerShapeRectangle, 4);
    HighMarks = marks(QScatterSeries::MarkerShapeTriangle, 9);
    LowMarks = marks(QScatterSeries::MarkerShapeTriangle, 9);
    for (QScatterSeries *series : {Balancing, HighMarks, LowMarks}) {
        series->setPen(Qt::NoPen);
        Chart->addSeries(series);
        series->attachAxis(AxisX);
        series->attachAxis(AxisY);
    }
    ApplyColours();
    Clear();
}

QAreaSeries *TCellBarChart::AddBars(const QColor &colour, QLineSeries *&upper, QLineSeries *&lower)
{
    upper = new QLineSeries(this);
    lower = new QLineSeries(this);
    auto *area = new QAreaSeries(upper, lower);
    area->setBrush(colour);
    area->setPen(Qt::NoPen);
    Chart->addSeries(area);
    area->attachAxis(AxisX);
    area->attachAxis(AxisY);
    return area;
}

QLineSeries *TCellBarChart::AddLine(const QColor &colour, Qt::PenStyle style)
{
    auto *line = new QLineSeries;
    QPen pen(colour);
    pen.setWidth(1);
    pen.setStyle(style);
    line->setPen(pen);
    Chart->addSeries(line);
    line->attachAxis(AxisX);
    line->attachAxis(AxisY);
    return line;
}

void TCellBarChart::Clear()
{
    Bars = 0;
    Voltages.fill(0);
    for (QLineSeries *s : {AllUpper, AllLower, HighUpper, HighLower, LowUpper, LowLower, Average})
        s->clear();
    Balancing->clear();
    HighMarks->clear();
    LowMarks->clear();
    Tallest = 0;
    AxisX->setRange(0.5, 16.5);
    AxisX->setTickInterval(CellTickStep(16));
    AxisY->setTickInterval(std::max(1.0, AxisY->tickInterval()));
    AxisY->setRange(0, 1);
    AxisY->setTickInterval(1);
    // No cells: no voltage scale either (its ticks would read 0, 0, 0, 1).
    AxisY->setLabelsVisible(false);
    Baseline = 0;
    Top = 1;
    UpdateLevels();
}

void TCellBarChart::ShowCells(const RPackAnalog &analog, const RCellSummary &summary)
{
    // A low chart (the trends tab's) has room for fewer labelled ticks.
    const RCellChartLayout layout = LayOutCellChart(analog, summary, Levels, height() < 150 ? 2 : 4);
    if (layout.Cells == 0) {
        Clear();
        return;
    }
    Bars = layout.Cells;
    Voltages = analog.CellVoltage;
    Baseline = layout.YMin;
    Top = layout.YMax;

    std::array<QList<QPointF>, RCellChartLayout::BarKinds> bars;
    for (size_t kind = 0; kind < bars.size(); ++kind) {
        bars[kind].reserve(qsizetype(layout.Bars[kind].size()) * 4);
        for (const RCellBar &bar : layout.Bars[kind])
            addBar(bars[kind], bar.Cell, Baseline, bar.Mv);
    }
    Tallest = 0;
    for (const auto &kind : layout.Bars)
        for (const RCellBar &bar : kind)
            Tallest = std::max<double>(Tallest, bar.Mv);
    AllUpper->replace(bars[RCellChartLayout::Plain]);
    HighUpper->replace(bars[RCellChartLayout::Highest]);
    LowUpper->replace(bars[RCellChartLayout::Lowest]);
    const QList<QPointF> base = flatLine(0, Bars + 1, Baseline);
    AllLower->replace(base);
    HighLower->replace(base);
    LowLower->replace(base);
    Balancing->replace(QList<QPointF>(layout.Balancing.begin(), layout.Balancing.end()));
    HighMarks->replace(QList<QPointF>(layout.HighMarks.begin(), layout.HighMarks.end()));
    LowMarks->replace(QList<QPointF>(layout.LowMarks.begin(), layout.LowMarks.end()));
    Average->replace(flatLine(layout.XMin, layout.XMax, layout.Average));
    AxisX->setRange(layout.XMin, layout.XMax);
    AxisX->setTickInterval(layout.TickStep);
    // The step first: the axis lays out its ticks at each change, and the old
    // step over the new range could mean tens of thousands of them.
    const double step = layout.YTickStep;
    AxisY->setTickInterval(std::max(step, AxisY->tickInterval()));
    AxisY->setRange(Baseline, Top);
    AxisY->setTickInterval(step);
    AxisY->setLabelsVisible(true);
    UpdateLevels();
}

void TCellBarChart::ShowLevels(const RCellLevels &levels)
{
    Levels = levels;
    UpdateLevels();
}

void TCellBarChart::UpdateLevels()
{
    const std::array values{Levels.HighAlarm, Levels.LowAlarm, Levels.OverProtect, Levels.UnderProtect};
    for (size_t i = 0; i < LevelLines.size(); ++i) {
        if (values[i] > 0 && Bars > 0)
            LevelLines[i]->replace(flatLine(0.5, Bars + 0.5, values[i]));
        else
            LevelLines[i]->clear();
    }
}

void TCellBarChart::ShowCellTip(const QPointF &point, bool state)
{
    const int cell = qRound(point.x());
    if (!state || cell < 1 || cell > Bars) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(),
                       QStringLiteral("V%1: %2 mV").arg(cell, 2, 10, QLatin1Char('0')).arg(Voltages[size_t(cell - 1)]),
                       this);
}

void TCellBarChart::SetStale(bool stale)
{
    if (stale == Stale)
        return;
    Stale = stale;
    ApplyColours();
}

void TCellBarChart::ApplyColours()
{
    AllBars->setBrush(Stale ? StaleBar : BarColour);
    HighBars->setBrush(Stale ? StaleMark : HighestColour);
    LowBars->setBrush(Stale ? StaleMark : LowestColour);
    HighMarks->setBrush(Stale ? StaleMark : HighestColour);
    LowMarks->setBrush(Stale ? StaleMark : LowestColour);
    Balancing->setBrush(Stale ? StaleMark : BalanceColour);
    QPen pen = Average->pen();
    pen.setColor(Stale ? StaleMark : AverageColour);
    Average->setPen(pen);
}

int TCellBarChart::MarkedExtremes() const { return int(HighMarks->count() + LowMarks->count()); }

QList<QPointF> TCellBarChart::BalancingMarks() const { return Balancing->points(); }

QList<QPointF> TCellBarChart::ExtremeMarks() const { return HighMarks->points() + LowMarks->points(); }

double TCellBarChart::TallestBar() const { return Tallest; }

double TCellBarChart::TickInterval() const { return AxisY->tickInterval(); }

int TCellBarChart::MarkedBalancing() const { return int(Balancing->count()); }

int TCellBarChart::HighestBars() const { return int(HighUpper->count() / 4); }

int TCellBarChart::LowestBars() const { return int(LowUpper->count() / 4); }

int TCellBarChart::LevelLinesShown() const
{
    return int(
        std::count_if(LevelLines.begin(), LevelLines.end(), [](const QLineSeries *s) { return s->count() > 0; }));
}

double TCellBarChart::AverageLevel() const { return Average->count() > 0 ? Average->at(0).y() : 0.0; }

std::pair<double, double> TCellBarChart::VoltageRange() const { return {AxisY->min(), AxisY->max()}; }
