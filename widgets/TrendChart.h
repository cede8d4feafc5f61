#pragma once
// TTrendChart: one quantity of the trends (or two that share a unit, as the
// highest and lowest cell) against time, drawn from a TTrendStore over the
// time window the trends page sets (model/TrendWindow.h). The mouse wheel zooms around the cursor,
// dragging pans, and the time under the cursor is reported so the page can
// show the values there; a vertical marker shows a chosen time.

#include "model/TrendStore.h"
#include "model/TrendWindow.h"

#include <QtCharts/QChartView>

#include <vector>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class TTrendChart : public QChartView
{
    Q_OBJECT
public:
    struct RLine
    {
        TrendSeries Series;
        QColor Colour;
    };

    TTrendChart(std::vector<RLine> lines, QWidget *parent = nullptr);

    void SetTitle(const QString &title);
    // Draws the pack's lines from the store over the window's time range.
    void ShowRange(const TTrendStore &store, quint8 pack, const RTrendWindow &window);
    // A vertical marker at a time; 0 hides it.
    void SetMarker(qint64 time);
    qint64 TimeAt(const QPoint &viewPos) const;
    int PointCount() const;
    std::pair<double, double> ValueRange() const;

signals:
    void CursorMoved(qint64 time);
    // factor < 1 zooms in, around the time given.
    void ZoomRequested(double factor, qint64 around);
    void PanRequested(qint64 byMs);
    void TimeClicked(qint64 time);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QChart *Chart = nullptr;
    QDateTimeAxis *AxisX = nullptr;
    QValueAxis *AxisY = nullptr;
    std::vector<RLine> Lines;
    std::vector<QLineSeries *> Series;
    QLineSeries *Marker = nullptr;
    qint64 MarkerTime = 0;
    double Low = 0;
    double High = 1;
    std::optional<QPoint> DragFrom;
    bool Dragged = false;
};
