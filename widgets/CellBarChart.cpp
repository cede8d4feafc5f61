#include "widgets/CellBarChart.h"

#include <QGraphicsLayout>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {

constexpr double HalfBar = RCellChartLayout::HalfBar;

// Four corners of cell n's bar, from the baseline up and back down.
void addBar(QList<QPointF> &points, int cell, double base, double top)
{
    points << QPointF(cell - HalfBar, base) << QPointF(cell - HalfBar, top) << QPointF(cell + HalfBar, top)
           << QPointF(cell + HalfBar, base);
}

QList<QPointF> flatLine(double from, double to, double y)
{
    return {QPointF(from, y), QPointF(to, y)};
}

} // namespace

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
    AxisY->setTickCount(4);
    QFont small = AxisX->labelsFont();
    small.setPixelSize(10);
    AxisX->setLabelsFont(small);
    AxisY->setLabelsFont(small);
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);

    QAreaSeries *all = AddBars(BarColour, AllUpper, AllLower);
    connect(all, &QAreaSeries::hovered, this, &TCellBarChart::ShowCellTip);
    AddBars(HighestColour, HighUpper, HighLower);
    AddBars(LowestColour, LowUpper, LowLower);
    Average = AddLine(AverageColour, Qt::SolidLine);
    LevelLines = {AddLine(AlarmLevelColour, Qt::DashLine), AddLine(AlarmLevelColour, Qt::DashLine),
                  AddLine(ProtectLevelColour, Qt::DashLine), AddLine(ProtectLevelColour, Qt::DashLine)};
    Balancing = new QScatterSeries;
    Balancing->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    Balancing->setMarkerSize(5);
    Balancing->setColor(BalanceColour);
    Balancing->setBorderColor(BalanceColour);
    Chart->addSeries(Balancing);
    Balancing->attachAxis(AxisX);
    Balancing->attachAxis(AxisY);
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
    AxisX->setRange(0.5, 16.5);
    AxisX->setTickInterval(CellTickStep(16));
    AxisY->setRange(0, 1);
    // No cells: no voltage scale either (its ticks would read 0, 0, 0, 1).
    AxisY->setLabelsVisible(false);
    Baseline = 0;
    Top = 1;
    UpdateLevels();
}

void TCellBarChart::ShowCells(const RPackAnalog &analog, const RCellSummary &summary)
{
    const RCellChartLayout layout = LayOutCellChart(analog, summary, Levels);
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
    AllUpper->replace(bars[RCellChartLayout::Plain]);
    HighUpper->replace(bars[RCellChartLayout::Highest]);
    LowUpper->replace(bars[RCellChartLayout::Lowest]);
    const QList<QPointF> base = flatLine(0, Bars + 1, Baseline);
    AllLower->replace(base);
    HighLower->replace(base);
    LowLower->replace(base);
    Balancing->replace(QList<QPointF>(layout.Balancing.begin(), layout.Balancing.end()));
    Average->replace(flatLine(layout.XMin, layout.XMax, layout.Average));
    AxisX->setRange(layout.XMin, layout.XMax);
    AxisX->setTickInterval(layout.TickStep);
    AxisY->setRange(Baseline, Top);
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
    QToolTip::showText(QCursor::pos(), QStringLiteral("V%1: %2 mV").arg(cell, 2, 10, QLatin1Char('0')).arg(Voltages[size_t(cell - 1)]),
                       this);
}

int TCellBarChart::MarkedBalancing() const
{
    return int(Balancing->count());
}

int TCellBarChart::HighestBars() const
{
    return int(HighUpper->count() / 4);
}

int TCellBarChart::LowestBars() const
{
    return int(LowUpper->count() / 4);
}

int TCellBarChart::LevelLinesShown() const
{
    return int(std::count_if(LevelLines.begin(), LevelLines.end(), [](const QLineSeries *s) { return s->count() > 0; }));
}

double TCellBarChart::AverageLevel() const
{
    return Average->count() > 0 ? Average->at(0).y() : 0.0;
}

std::pair<double, double> TCellBarChart::VoltageRange() const
{
    return {AxisY->min(), AxisY->max()};
}
