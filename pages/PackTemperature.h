#pragma once
// TFramePackTemperature: the grid of the 48 temperature sensors of the pack,
// T01..T24 on the left and T25..T48 on the right, each with its state.

#include "core/UPSDef.h"
#include "widgets/LiveGrid.h"

#include <QWidget>

class QTableView;

class TPackTemperatureModel : public TLiveGridModel
{
public:
    static constexpr int Rows = MaxTemperatures / 2;
    explicit TPackTemperatureModel(QObject *parent = nullptr);

    QString CellText(int row, int column) const override;
    void Reset();
    void SetValues(const RPackAnalog &analog, const RPackAlarm &alarm);

private:
    std::array<Decimal4, MaxTemperatures> Temperature{};
    std::array<quint8, MaxTemperatures> State{};
    bool HasValues = false;
};

class TFramePackTemperature : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePackTemperature(QWidget *parent = nullptr);

    // Labels only; values and states empty.
    void ResetGrid();
    void ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm);

    QTableView *Grid() const { return View; }
    const TPackTemperatureModel &Model() const { return Values; }
    // Greys the values while they are not live.
    void SetStale(bool stale) { Values.SetStale(stale); }

private:
    TPackTemperatureModel Values;
    QTableView *View;
};
