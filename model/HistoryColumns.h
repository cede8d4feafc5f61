#pragma once
// The column layout of the stored-record tables (data records and alarm
// records), without any widget: the header texts and the cell texts of one
// fetched record. The record pages and the command-line tool's download
// both write rows in this layout.
//
// Columns: row number, pack number, time, work state, voltage, current, SOC,
// (alarm records only: alarm number and alarm text), lowest and highest cell
// as "05->3301", ambient and FET temperature, the 48 temperature sensors,
// the 256 cell voltages, and the device code read when the fetch started.

#include "core/UPSDef.h"

#include <QString>
#include <QStringList>

// What one column of a record row shows; the record pages' table
// (pages/HistoryTable.h) uses the same kinds.
enum class THistoryField : quint8 {
    Number,
    PackNo,
    Time,
    Mode,
    Voltage,
    Current,
    Soc,
    AlarmNumber,
    AlarmText,
    Lowest,
    Highest,
    Ambient,
    Fet,
    Temperature,
    Cell,
    DeviceCode,
};

// One column of a record row: what it shows and, for a sensor or a cell,
// which one (0-based).
struct RHistoryColumn
{
    THistoryField Field = THistoryField::Number;
    int Index = 0;
};

namespace HistoryColumns {

enum class Kind : quint8 { Data, Alarm };

constexpr int DataCount = 316;
constexpr int AlarmCount = 318;
int Count(Kind kind);
// What a column shows; Index -1 for a column outside the table.
RHistoryColumn ColumnOf(Kind kind, int column);

// The design (simplified Chinese) header of a column.
QString DefaultHeader(Kind kind, int column);
// The header in the current language for the columns that have a text
// number (with their unit suffix); the others keep their design header.
QString Header(Kind kind, int column);
QStringList Headers(Kind kind);

// The text of a record row's column. `rowNumber` is the 1-based number shown
// in column 0, `deviceCode` the text of the last column.
QString CellText(Kind kind, const RHistoryRecord &record, int rowNumber, const QString &deviceCode, int column);
QStringList RowTexts(Kind kind, const RHistoryRecord &record, int rowNumber, const QString &deviceCode);

// "05->3301": the cell number with at least two digits, "->", the voltage.
QString CellPairText(int cell, quint16 millivolts);

} // namespace HistoryColumns
