#pragma once
// The table behind the two stored-record pages: the records fetched from the
// controller, kept as records and formatted only when a cell is shown, so a
// download of thousands of records stays light.
//
// Columns of a row, in order: row number, pack number, time, work state,
// voltage, current, SOC, (alarm pages only: alarm number and alarm text),
// lowest and highest cell as "05->3301", ambient and FET temperature, the 48
// temperature sensors, the 256 cell voltages, and the device code read when
// the fetch started. The alarm table has 318 columns, the data table 316.
//
// With no record the table still shows one empty row, as the pages' grids
// always do.

#include "core/UPSDef.h"
#include "model/HistoryColumns.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

// The layout, headers and cell texts are the model's (model/HistoryColumns.h),
// the same the command-line tool's download writes; this table adds the
// column widths and keeps the rows.
using THistoryKind = HistoryColumns::Kind;

// Row colours of every data grid: even grid rows (counting the header as row
// 0) pale yellow, odd ones pale blue. `dataRow` counts from 0 for the first
// row under the header.
QColor GridRowColour(int dataRow);

class THistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int DataColumns = 316;
    static constexpr int AlarmColumns = 318;

    explicit THistoryTableModel(THistoryKind kind, QObject *parent = nullptr);

    THistoryKind Kind() const { return TableKind; }
    static int ColumnCountOf(THistoryKind kind);
    static RHistoryColumn ColumnOf(THistoryKind kind, int column);
    static int ColumnWidth(THistoryKind kind, int column);
    // Lowest or highest cell as its number with at least two digits, "->"
    // and its voltage: "05->3301".
    static QString CellPairText(int cellNumber, quint16 millivolts);

    // Back to one empty row; the device code is kept.
    void Clear();
    // Appends a record as the next row (the first record fills row 1).
    void AddRecord(const RHistoryRecord &record);
    int RecordCount() const { return int(Records.size()); }
    const RHistoryRecord &Record(int row) const { return Records.at(std::size_t(row)); }
    // The device code written into the last column of every row.
    void SetDeviceCode(const QString &code);
    QString DeviceCode() const { return Code; }

    // Headers: the simplified-Chinese design headers, then the language texts
    // replace those that have a text number.
    void SetDesignHeaders();
    void ApplyTexts();

    // Text of a cell as shown; empty for the empty row.
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    THistoryKind TableKind;
    std::vector<RHistoryRecord> Records;
    QString Code;
    QStringList Headers;
};
