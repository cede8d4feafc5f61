#pragma once
// The quantities of a pack's live record in the order the parallel monitor
// lists them as rows and the real-time log as columns: pack voltage, current,
// SOC, SOH, remaining and full capacity, cycle count, lowest and highest cell
// voltage, outside voltage, both insulations, the 48 temperatures and the 256
// cell voltages. Item i is monitor row i + 1 and log column i + 2.
//
// Texts are made on demand from the record, so a grid keeps only records.

#include "core/UPSDef.h"

#include <QString>

namespace AnalogItems {

constexpr int FixedCount = 12; // pack voltage .. negative insulation
constexpr int FirstTemperature = FixedCount;
constexpr int FirstCell = FirstTemperature + MaxTemperatures;
constexpr int Count = FirstCell + MaxCells; // 316

// Caption of an item in the current language: the language text of its
// number, or its fixed label ("SOC", "T1", "V01") when it has none.
QString Name(int item);
// Unit shown beside the item in the monitor ("V", "%", "℃", "mV"; empty for
// the cycle count).
QString Unit(int item);
// Header of the item's log column: default (simplified Chinese) caption with
// its unit, e.g. "总电压(V)", "SOC%", "T1(℃)", "V01(mV)".
QString DefaultLogHeader(int item);
// The same in the current language, for the items whose caption has a text
// number; others keep their default header.
QString LogHeader(int item);

// The record's value of the item as shown; empty for an item outside 0..Count-1.
QString ValueText(const RPackAnalog &record, int item);

// "3301>05": a voltage in mV immediately followed by ">" and the cell number
// with at least two digits; "0" when the voltage is 0.
QString CellExtremeText(quint16 voltage, int cell);

// False when the 256 cell voltages are all 0: the pack sent no data.
bool HasCellData(const RPackAnalog &record);

} // namespace AnalogItems
