#pragma once
// TFramePackCellVoltage: the grid of the 256 cell voltages with their state
// and balancing, V01..V128 on the left and V129..V256 on the right. Row 0
// names the highest and the lowest voltage; in the grid the highest is drawn
// red and the lowest green.

#include "core/UPSDef.h"
#include "widgets/LiveGrid.h"

#include <QWidget>

class QTableView;

class TPackCellVoltageModel : public TLiveGridModel
{
public:
    static constexpr int Rows = MaxCells / 2 + 1;
    static constexpr int Half = MaxCells / 2;
    inline static const QColor HighestColour{0xFF, 0x00, 0x00};
    inline static const QColor LowestColour{0x00, 0x80, 0x00};

    explicit TPackCellVoltageModel(QObject *parent = nullptr);

    QString CellText(int row, int column) const override;
    QColor CellColour(int row, int column) const override;

    void Reset();
    // Captions of row 0: highest, balance, lowest.
    void SetCaptions(const QString &highest, const QString &balance, const QString &lowest);
    void SetValues(const RPackAnalog &analog, const RPackAlarm &alarm);

    quint16 Highest() const { return HighestVoltage; }
    quint16 Lowest() const { return LowestVoltage; }
    int HighestCell() const { return HighestNo; }
    int LowestCell() const { return LowestNo; }

private:
    QString HeaderText(int column) const;
    QString CellColumnText(int cell, int part) const;

    QString HighestCaption, BalanceCaption, LowestCaption;
    std::array<quint16, MaxCells> Voltage{};
    std::array<quint8, MaxCells> State{};
    std::array<quint8, MaxCells> Balance{};
    bool HasValues = false;
    quint16 HighestVoltage = 0;
    quint16 LowestVoltage = 0;
    int HighestNo = 0;
    int LowestNo = 0;
};

class TFramePackCellVoltage : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePackCellVoltage(QWidget *parent = nullptr);

    // Default captions and labels, everything else empty, no highest or lowest.
    void ResetGrid();
    // Row 0 captions in the current language.
    void ApplyTexts();
    void ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm);

    QTableView *Grid() const { return View; }
    const TPackCellVoltageModel &Model() const { return Values; }
    // Greys the values while they are not live.
    void SetStale(bool stale) { Values.SetStale(stale); }

private:
    void FitColumns();

    TPackCellVoltageModel Values;
    QTableView *View;
};
