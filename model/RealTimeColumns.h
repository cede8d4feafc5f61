#pragma once
// The column layout of the real-time data log, without any widget: the
// header texts and the cell texts of one logged analog record. The log page
// and the command-line tool's CSV log both write rows in this layout.
//
// Columns: 0 pack number, 1 poll time, 2 to 13 the pack values (voltage,
// current, SOC, SOH, remaining and design capacity, cycles, lowest and
// highest cell, outside voltage, both insulations), 14 to 61 the 48
// temperatures, 62 to 317 the 256 cell voltages.

#include "core/UPSDef.h"

#include <QString>
#include <QStringList>

namespace RealTimeColumns {

constexpr int Count = 318;
constexpr int FirstTemperature = 14;
constexpr int FirstCell = FirstTemperature + MaxTemperatures;
// Columns 0 to 13 may take language texts; the rest keep their titles.
constexpr int TitledColumns = FirstTemperature;

// The design (simplified Chinese) header of a column: "总电压(V)", "T1(℃)", "V01(mV)".
QString DefaultHeader(int column);
// The header in the current language for the columns that have a text
// number; the others keep their design header.
QString Header(int column);
QStringList Headers();

// The record's text in a column as the log shows it; empty outside 0..Count-1.
QString CellText(const RPackAnalog &record, int column);
QStringList RowTexts(const RPackAnalog &record);

// "3301>05": a voltage immediately followed by ">" and the cell number with
// at least two digits; "0" when the voltage is 0.
QString CellExtremeText(quint16 voltage, int cell);

// False for a record the log skips: a pack that sent nothing (voltage below
// 0.001 V and cell 1 at 0), as a failed poll leaves it.
bool IsLogged(const RPackAnalog &record);

} // namespace RealTimeColumns
