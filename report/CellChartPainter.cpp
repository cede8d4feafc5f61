/*
 * Draws the cell chart into a rectangle of the painter's device. Paint sizes the label font,
 * shrinks the area to a plot rectangle with room for labels, then draws bars, the average and
 * level lines, balancing dots and highest/lowest triangles, and last the frame and axes. TScale
 * maps cell numbers and millivolts into that plot for every helper. The painter's state is saved
 * and restored around the whole drawing.
 */
#include "report/CellChartPainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace CellChartPainter {

namespace {

// Linear map from chart units to device units, with millivolts growing upward so YMin lands on the
// plot's bottom edge. With XMin 0.5, XMax 16.5 and a plot 320 wide starting at x 40, cell 8.5 maps
// to 40 + 8/16 × 320 = 200.
struct TScale
{
    QRectF Plot;
    const RCellChartLayout &Chart;

    double X(double cell) const { return Plot.left() + (cell - Chart.XMin) / (Chart.XMax - Chart.XMin) * Plot.width(); }
    double Y(double mv) const { return Plot.bottom() - (mv - Chart.YMin) / (Chart.YMax - Chart.YMin) * Plot.height(); }
};

void paintBars(QPainter &p, const TScale &s, const std::vector<RCellBar> &bars, quint32 colour)
{
    if (bars.empty())
        return;
    // Each bar spans HalfBar either side of its cell and reaches from its voltage down to YMin; a
    // group's bars share one path, filled once in its colour.
    QPainterPath path;
    for (const RCellBar &bar : bars) {
        const double left = s.X(bar.Cell - RCellChartLayout::HalfBar);
        const double right = s.X(bar.Cell + RCellChartLayout::HalfBar);
        path.addRect(QRectF(QPointF(left, s.Y(bar.Mv)), QPointF(right, s.Y(s.Chart.YMin))));
    }
    p.fillPath(path, QColor::fromRgb(colour));
}

void paintLine(QPainter &p, const TScale &s, double mv, quint32 colour, Qt::PenStyle style, double width)
{
    QPen pen(QColor::fromRgb(colour), width, style);
    p.setPen(pen);
    p.drawLine(QPointF(s.Plot.left(), s.Y(mv)), QPointF(s.Plot.right(), s.Y(mv)));
}

void paintAxes(QPainter &p, const TScale &s, const QFontMetricsF &fm, double line)
{
    const RCellChartLayout &c = s.Chart;
    p.setPen(QPen(Qt::black, line));
    p.drawRect(s.Plot);
    // Cell numbers: ticks from 0 at the chart's step, those inside the range.
    for (double cell = 0; cell <= c.XMax; cell += c.TickStep) {
        if (cell < c.XMin)
            continue;
        const double x = s.X(cell);
        p.drawLine(QPointF(x, s.Plot.bottom()), QPointF(x, s.Plot.bottom() + fm.height() / 4));
        const QString label = QString::number(int(cell));
        p.drawText(QPointF(x - fm.horizontalAdvance(label) / 2, s.Plot.bottom() + fm.height() * 1.1), label);
    }
    if (!c.VoltageLabels)
        return;
    // Voltage labels at the layout's round step, from the bottom of the range.
    const double step = c.YTickStep > 0 ? c.YTickStep : c.YMax - c.YMin;
    // The step/1000 slack keeps the top label when repeated additions land just above YMax. A
    // non-positive YTickStep makes the step the whole range, so labels appear only at YMin and
    // YMax.
    for (double mv = c.YMin; mv <= c.YMax + step / 1000; mv += step) {
        const double y = s.Y(mv);
        const QString label = QString::number(qRound(mv));
        p.drawLine(QPointF(s.Plot.left() - fm.height() / 4, y), QPointF(s.Plot.left(), y));
        p.drawText(QPointF(s.Plot.left() - fm.height() / 3 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1),
                   label);
    }
}

} // namespace

void Paint(QPainter &painter, const QRectF &area, const RCellChartLayout &chart, double labelPixels)
{
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(std::max(1, qRound(labelPixels)));
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    // Leaves room on the left for a five-digit voltage label plus half a line, and a line and a
    // half below for the cell numbers.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("00000")) + fm.height() / 2;
    const QRectF plot = area.adjusted(labelWidth, fm.height() / 2, -fm.height() / 2, -fm.height() * 1.5);
    const TScale s{plot, chart};
    // Line width follows the label size but never drops below one unit: 24-pixel labels give 2.
    const double line = std::max(1.0, labelPixels / 12);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(plot, Qt::white);
    // Plain bars go first, so highest and lowest bars are painted over them.
    paintBars(painter, s, chart.Bars[RCellChartLayout::Plain], CellChartColour::Bar);
    paintBars(painter, s, chart.Bars[RCellChartLayout::Highest], CellChartColour::Highest);
    paintBars(painter, s, chart.Bars[RCellChartLayout::Lowest], CellChartColour::Lowest);
    // Lines and markers need at least one cell; with none only the white plot, any bars and the
    // axes appear.
    if (chart.Cells > 0) {
        paintLine(painter, s, chart.Average, CellChartColour::Average, Qt::SolidLine, line);
        for (size_t i = 0; i < chart.Levels.size(); ++i)
            if (chart.Levels[i] > 0)
                paintLine(painter, s, chart.Levels[i],
                          RCellChartLayout::IsAlarmLevel(i) ? CellChartColour::AlarmLevel
                                                            : CellChartColour::ProtectLevel,
                          Qt::DashLine, line);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(CellChartColour::Balance));
        // A dot is at most a fifth of a line high and 0.45 of the plot width per cell: a plot 400
        // wide with 100 cells allows at most 1.8.
        const double radius = std::min(fm.height() / 5, plot.width() / std::max(1, chart.Cells) * 0.45);
        for (const QPointF &marker : chart.Balancing)
            painter.drawEllipse(QPointF(s.X(marker.x()), s.Y(marker.y())), radius, radius);
        // The highest and lowest cells: a triangle above each bar, seen at any cell count.
        const double half = fm.height() / 4;
        // The mark is the middle of the triangle's base and the apex sits two half-widths above
        // it, sized by the font rather than by the cell width.
        const auto triangles = [&](const std::vector<QPointF> &marks, quint32 colour) {
            painter.setBrush(QColor::fromRgb(colour));
            for (const QPointF &mark : marks) {
                const QPointF tip(s.X(mark.x()), s.Y(mark.y()));
                painter.drawPolygon(
                    QPolygonF({tip + QPointF(0, -2 * half), tip + QPointF(-half, 0), tip + QPointF(half, 0)}));
            }
        };
        triangles(chart.HighMarks, CellChartColour::Highest);
        triangles(chart.LowMarks, CellChartColour::Lowest);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // No brush, so the frame drawn by paintAxes does not fill over the chart.
    painter.setBrush(Qt::NoBrush);
    paintAxes(painter, s, fm, line);
    painter.restore();
}

} // namespace CellChartPainter
