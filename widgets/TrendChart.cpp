/*
 * Draws one or more trend series and a dashed time marker against a date-time axis. ShowRange()
 * reloads every line from the store, sets the value range with padding and re-places the marker on
 * it. Mouse input is converted to times through TimeAt() and sent out as zoom, pan, click and
 * cursor signals. The chart does not change its own range; it waits for the next ShowRange().
 */
#include "widgets/TrendChart.h"

#include <QGraphicsLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Zoom factor per wheel notch: one notch forward gives 0.8, one back gives 1/0.8 = 1.25.
constexpr double WheelZoomStep = 0.8;
// Horizontal movement in pixels before a press counts as a drag rather than a click.
constexpr int DragThresholdPx = 3;

// Axis format for the time range shown.
QString timeFormat(qint64 span)
{
    // Spans over 20 hours also show month and day.
    return span > 20 * 3600 * 1000LL ? QStringLiteral("MM-dd hh:mm") : QStringLiteral("hh:mm:ss");
}

} // namespace

// The view is built around our chart: QChartView(QWidget *) makes a default
// chart of its own that setChart() releases but never deletes.
TTrendChart::TTrendChart(std::vector<RLine> lines, QWidget *parent)
    : QChartView(new QChart, parent), Lines(std::move(lines))
{
    Chart = chart();
    Chart->legend()->hide();
    Chart->setMargins(QMargins(2, 0, 4, 0));
    Chart->layout()->setContentsMargins(0, 0, 0, 0);
    Chart->setBackgroundRoundness(0);
    QFont titleFont = Chart->titleFont();
    titleFont.setPixelSize(12);
    titleFont.setBold(true);
    Chart->setTitleFont(titleFont);
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    setMinimumHeight(100);

    AxisX = new QDateTimeAxis;
    AxisX->setTickCount(5);
    AxisY = new QValueAxis;
    AxisY->setTickCount(3);
    AxisY->setLabelFormat(QStringLiteral("%.1f"));
    QFont small = AxisX->labelsFont();
    small.setPixelSize(10);
    AxisX->setLabelsFont(small);
    AxisY->setLabelsFont(small);
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);
    for (const RLine &line : Lines) {
        auto *s = new QLineSeries;
        QPen pen(line.Colour);
        pen.setWidth(1);
        s->setPen(pen);
        Chart->addSeries(s);
        s->attachAxis(AxisX);
        s->attachAxis(AxisY);
        Series.push_back(s);
    }
    Marker = new QLineSeries;
    QPen markerPen(QColor(0x80, 0x80, 0x80));
    markerPen.setStyle(Qt::DashLine);
    Marker->setPen(markerPen);
    Chart->addSeries(Marker);
    Marker->attachAxis(AxisX);
    Marker->attachAxis(AxisY);
}

void TTrendChart::SetTitle(const QString &title) { Chart->setTitle(title); }

void TTrendChart::ShowRange(const TTrendStore &store, quint8 pack, const RTrendWindow &window)
{
    const qint64 from = window.From();
    qint64 to = window.To();
    if (to <= from)
        to = from + 1000;
    // Requests at least 50 points per line, or one per plot-area pixel when the plot is wider.
    const int columns = std::max(50, int(Chart->plotArea().width()));
    double low = 0;
    double high = 0;
    bool any = false;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const QList<QPointF> points = store.Points(pack, Lines[i].Series, from, to, columns);
        for (const QPointF &p : points) {
            // Points outside the window are still drawn, but they do not widen the value range.
            if (p.x() < double(from) || p.x() > double(to))
                continue;
            low = any ? std::min(low, p.y()) : p.y();
            high = any ? std::max(high, p.y()) : p.y();
            any = true;
        }
        Series[i]->replace(points);
    }
    if (!any) {
        low = 0;
        high = 1;
    }
    // Some room above and below, and never a flat range.
    const double pad = std::max((high - low) * 0.1, std::max(std::abs(high) * 0.002, 0.5));
    Low = low - pad;
    High = high + pad;
    AxisY->setRange(Low, High);
    AxisX->setFormat(timeFormat(to - from));
    AxisX->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    // The marker spans Low to High, so it is redrawn to fit the new range.
    SetMarker(MarkerTime);
}

void TTrendChart::SetMarker(qint64 time)
{
    MarkerTime = time;
    if (time == 0)
        Marker->clear();
    else
        Marker->replace({QPointF(double(time), Low), QPointF(double(time), High)});
}

qint64 TTrendChart::TimeAt(const QPoint &viewPos) const
{
    const QPointF scene = mapToScene(viewPos);
    const QPointF inChart = Chart->mapFromScene(scene);
    // Uses the first series' axes for the mapping; every series and the marker share the same
    // axes.
    return qint64(Chart->mapToValue(inChart, Series.empty() ? nullptr : Series.front()).x());
}

int TTrendChart::PointCount() const
{
    int n = 0;
    for (const QLineSeries *s : Series)
        n += int(s->count());
    return n;
}

std::pair<double, double> TTrendChart::ValueRange() const { return {Low, High}; }

void TTrendChart::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units; smaller deltas give 0 steps and the event is passed on.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    emit ZoomRequested(std::pow(WheelZoomStep, steps), TimeAt(event->position().toPoint()));
    event->accept();
}

void TTrendChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        DragFrom = event->position().toPoint();
        Dragged = false;
    }
    event->accept();
}

void TTrendChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (DragFrom && (Dragged || std::abs(at.x() - DragFrom->x()) >= DragThresholdPx)) {
        Dragged = true;
        // Dragging to the right gives a negative shift (toward earlier times). Updating DragFrom
        // on each move makes every shift cover only the latest movement.
        const qint64 shift = TimeAt(*DragFrom) - TimeAt(at);
        DragFrom = at;
        if (shift != 0)
            emit PanRequested(shift);
    }
    // Sent on every move, with or without a button held, because mouse tracking is on.
    emit CursorMoved(TimeAt(at));
    event->accept();
}

void TTrendChart::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that never passed the drag threshold counts as a click.
    if (event->button() == Qt::LeftButton && DragFrom && !Dragged)
        emit TimeClicked(TimeAt(event->position().toPoint()));
    DragFrom.reset();
    event->accept();
}
