#pragma once
// TRealTimeModel: the table behind one real-time log page. It keeps the
// logged records whole and makes the cell texts when the view shows them or
// a file is written, so 5000 rows of 318 columns cost one record each and
// no text until needed.
//
// Columns: pack number, poll time, then the quantities of AnalogItems
// (column c shows item c - 2). The horizontal header is the grid's title row.

#include "core/UPSDef.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The highest row number (counting the title row as 0) that may hold a
// record: a log holds at most this many records before it goes to a file.
constexpr int LogRowLimit = 5000;

class TRealTimeModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FixedColumns = 2;
    static constexpr int ColumnCount = 318;
    // Columns 0 to 13 take language texts; the rest keep their titles.
    static constexpr int TitledColumns = 14;

    explicit TRealTimeModel(QObject *parent = nullptr);

    // No rows; the default (simplified Chinese) column titles.
    void Reset();
    // Titles of columns 0 to 13 in the current language; the temperature and
    // cell-voltage titles keep their defaults.
    void ApplyTexts();
    // Adds a row for the record at the end.
    void Append(const RPackAnalog &record);
    // Drops the first `count` records (the oldest).
    void RemoveFirst(int count);
    // An empty row after the records, as the grid holds while it adds a row.
    void SetBlankRow(bool on);

    int RecordCount() const { return int(Records.size()); }
    const RPackAnalog &Record(int row) const { return Records[size_t(row)]; }

    // Text of a cell as shown; empty outside the records.
    QString CellText(int row, int column) const;
    // Width in pixels of a column.
    static int ColumnWidth(int column);
    static QString DefaultHeader(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<RPackAnalog> Records;
    bool BlankRow = false;
    QStringList Header;
};
