#pragma once
// TFramePackInfo: the grid of pack values on the live monitor (voltage,
// current, SOC, SOH, capacities, cycles, outside voltage, insulation), with
// units and the state of voltage and current. Display only.

#include "core/UPSDef.h"
#include "widgets/LiveGrid.h"

#include <QWidget>
#include <array>

class QTableView;

class TPackInfoModel : public TLiveGridModel
{
public:
    static constexpr int Rows = 10;
    explicit TPackInfoModel(QObject *parent = nullptr);

    QString CellText(int row, int column) const override;

    void Reset();
    void SetCaptions(const std::array<QString, Rows> &captions);
    void SetValues(const RPackAnalog &analog, const RPackAlarm &alarm);
    // Pack number of the record shown; 0 before the first.
    quint8 ShownPack() const { return HasValues ? Analog.PackNo : 0; }

    static const std::array<QString, Rows> DefaultCaptions;

private:
    QString ValueText(int row) const;
    QString StateText(int row) const;

    std::array<QString, Rows> Captions;
    RPackAnalog Analog;
    RPackAlarm Alarm;
    bool HasValues = false;
};

class TFramePackInfo : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePackInfo(QWidget *parent = nullptr);

    // Default captions, units, empty values and states.
    void ResetGrid();
    // Captions of column 0 in the current language.
    void ApplyTexts();
    void ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm);

    QTableView *Grid() const { return View; }
    const TPackInfoModel &Model() const { return Values; }
    // Greys the values while they are not live.
    void SetStale(bool stale) { Values.SetStale(stale); }

private:
    void FitColumns();
    static std::array<QString, TPackInfoModel::Rows> CurrentCaptions();

    TPackInfoModel Values;
    QTableView *View;
};
