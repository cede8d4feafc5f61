#pragma once
// The summary of a pack's cells and sensors that the cell overview keeps in
// view: highest and lowest cell, spread, average, balancing cells, hottest
// and coldest sensor; the spread warning; and the pack's own cell alarm and
// protection levels from its parameter set. Widget-free.

#include "core/UPSDef.h"

struct RCellSummary
{
    int Cells = 0;       // cells the pack reports
    int Sensors = 0;     // sensors the pack reports
    quint16 Highest = 0; // mV; 0 when no cell has a voltage
    int HighestCell = 0; // 1-based; 0 when none
    quint16 Lowest = 0;  // lowest non-zero, mV
    int LowestCell = 0;
    int Spread = 0;        // Highest - Lowest, mV
    double Average = 0;    // of the cells with a voltage, mV
    int Balancing = 0;     // cells balancing
    Decimal4 Hottest;      // °C
    int HottestSensor = 0; // 1-based; 0 when none
    Decimal4 Coldest;
    int ColdestSensor = 0;

    bool HasCells() const { return Highest != 0; }
    bool HasSensors() const { return Sensors > 0; }
    Decimal4 TemperatureSpread() const { return Decimal4::FromRaw(Hottest.Raw() - Coldest.Raw()); }
};

RCellSummary SummariseCells(const RPackAnalog &analog, const RPackAlarm &alarm);

// The spread is above the user's limit (mV); a limit of 0 never warns.
bool SpreadExceeded(const RCellSummary &summary, int limitMv);

// The pack's cell voltage levels (mV) from its parameter set; 0 for a level
// that has not been read from the pack.
struct RCellLevels
{
    int HighAlarm = 0;
    int LowAlarm = 0;
    int OverProtect = 0;
    int UnderProtect = 0;

    bool Any() const { return HighAlarm || LowAlarm || OverProtect || UnderProtect; }
};

// Parameter numbers of the levels.
namespace CellLevelParameter {
constexpr quint8 HighAlarm = 30;
constexpr quint8 LowAlarm = 32;
constexpr quint8 OverProtect = 70;
constexpr quint8 UnderProtect = 73;
} // namespace CellLevelParameter

RCellLevels CellLevelsOf(const RParameter &set);
