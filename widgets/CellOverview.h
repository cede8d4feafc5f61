#pragma once
// TFrameCellOverview: the cell overview of the pack shown. A summary that
// stays in view (highest and lowest cell, spread, average, balancing cells;
// hottest and coldest sensor and their spread) above a bar chart of every
// cell. The user sets a spread limit (mV, kept in the settings, 0 = off);
// while the spread is above it, the spread turns red and a warning shows.
// Nothing is sent to the pack.

#include "model/CellSummary.h"

#include <QWidget>

#include <array>

class QLabel;
class QSpinBox;
class TCellBarChart;

class TFrameCellOverview : public QWidget
{
    Q_OBJECT
public:
    inline static const QColor WarningColour{0xFF, 0x00, 0x00};

    explicit TFrameCellOverview(QWidget *parent = nullptr);

    void ApplyTexts();
    // No pack values: empty summary and chart (pack selection).
    void ResetView();
    void ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm);
    void ShowLevels(const RCellLevels &levels);
    // Greys the summary and the chart while the values shown are not live.
    void SetStale(bool stale);
    bool IsStale() const { return Stale; }

    // The settings file that keeps the limit (BMS.ini); without one the
    // limit starts at 0 and a change is not kept.
    void SetSettingsFile(const QString &file) { SettingsFile = file; }
    // Takes the limit from the settings file.
    void LoadSpreadLimit();
    // The limit box is shown on the live tab only; elsewhere the warning follows it.
    void ShowLimitControl(bool shown);
    int SpreadLimit() const;
    // Sets the limit shown and saves it in the settings.
    void SetSpreadLimit(int mv);
    bool SpreadWarningShown() const;
    const RCellSummary &Summary() const { return Shown; }
    QString ValueText(int item) const;

    TCellBarChart *Chart = nullptr;
    QSpinBox *SpreadLimitBox = nullptr;
    QLabel *Warning = nullptr;

    // Items of the summary, in their order on screen.
    enum Item { Highest, Lowest, Spread, Average, Hottest, Coldest, TemperatureSpread, Balancing, ItemCount };

private:
    void ShowSummary();
    void ShowWarning();
    void LimitChanged(int mv);
    void ApplyColours();

    std::array<QLabel *, ItemCount> Captions{};
    std::array<QLabel *, ItemCount> Values{};
    QLabel *LimitCaption = nullptr;
    RCellSummary Shown;
    bool Stale = false;
    QString SettingsFile;
};
