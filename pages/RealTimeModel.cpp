/*
 * Holds the records of one log page as whole RPackAnalog values and turns them into cell text only
 * when data() or CellText asks for it. Append and SetBlankRow work together: the view may show an
 * empty row after the records, and the next Append fills that row in place instead of inserting a
 * new one. RemoveFirst trims the oldest records. Reset drops every row and restores the default
 * titles, and ApplyTexts then replaces the titles of columns 1 to 13 with language texts.
 */
#include "pages/RealTimeModel.h"

#include "pages/AnalogItems.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <algorithm>
#include <array>

// The column count must equal the two fixed columns plus one column per AnalogItems quantity, so a
// mismatch stops the build instead of shifting titles against values.
static_assert(TRealTimeModel::ColumnCount == TRealTimeModel::FixedColumns + AnalogItems::Count);

namespace {

// Widths of columns 0 to 13; temperature columns are 40 wide, cell columns 55.
constexpr std::array<int, TRealTimeModel::TitledColumns> LeadingWidths{50,  110, 80, 80, 45,  45,  110,
                                                                       100, 60,  80, 80, 100, 120, 120};
constexpr int TemperatureWidth = 40;
constexpr int CellWidth = 55;

// Maps a grid column to its AnalogItems index: column 2 is item 0, and column 5 is item 3.
constexpr int item(int column) { return column - TRealTimeModel::FixedColumns; }

} // namespace

TRealTimeModel::TRealTimeModel(QObject *parent) : QAbstractTableModel(parent) { Reset(); }

void TRealTimeModel::Reset()
{
    beginResetModel();
    // Give the memory back: a full log holds 5000 records.
    std::vector<RPackAnalog>().swap(Records);
    BlankRow = false;
    Header.clear();
    for (int column = 0; column < ColumnCount; ++column)
        Header << DefaultHeader(column);
    endResetModel();
}

void TRealTimeModel::ApplyTexts()
{
    // Column 0 keeps its default title. Column 1 takes the language's time title, columns 2 to 13
    // take the AnalogItems titles, and columns 14 and up keep the titles set by Reset.
    Header[1] = TTextOper().GetText(TextId::ColumnTime);
    for (int column = FixedColumns; column < TitledColumns; ++column)
        Header[column] = AnalogItems::LogHeader(item(column));
    emit headerDataChanged(Qt::Horizontal, 0, TitledColumns - 1);
}

void TRealTimeModel::Append(const RPackAnalog &record)
{
    const int row = RecordCount();
    // The capacity is 0 only after construction or Reset, so the reserve happens once per log and
    // has room for LogRowLimit records plus one.
    if (Records.capacity() == 0)
        Records.reserve(LogRowLimit + 1); // one allocation for a whole log, no copying while it grows
    // The view already counts the blank row, so inserting a row here would count it twice; only
    // the row's cells change.
    if (BlankRow) {
        // The blank row becomes the record's row.
        Records.push_back(record);
        BlankRow = false;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole});
        return;
    }
    beginInsertRows({}, row, row);
    Records.push_back(record);
    endInsertRows();
}

void TRealTimeModel::RemoveFirst(int count)
{
    // The clamp keeps the erase inside the vector: RemoveFirst(10) on 4 records removes 4, and a
    // count of 0 or less changes nothing.
    count = std::min(count, RecordCount());
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    Records.erase(Records.begin(), Records.begin() + count);
    endRemoveRows();
}

void TRealTimeModel::SetBlankRow(bool on)
{
    // Asking for the state that is already set does nothing, so repeated calls never add a second
    // blank row.
    if (on == BlankRow)
        return;
    const int row = RecordCount();
    if (on) {
        beginInsertRows({}, row, row);
        BlankRow = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        BlankRow = false;
        endRemoveRows();
    }
}

QString TRealTimeModel::CellText(int row, int column) const
{
    // The blank row's index equals RecordCount(), so it ends up here and shows as empty.
    if (row < 0 || row >= RecordCount() || column < 0 || column >= ColumnCount)
        return {};
    const RPackAnalog &record = Records[size_t(row)];
    switch (column) {
    // Pack 3 shows as "03".
    case 0: return QStringLiteral("%1").arg(record.PackNo, 2, 10, QLatin1Char('0'));
    case 1: return record.UpdateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return AnalogItems::ValueText(record, item(column));
    }
}

int TRealTimeModel::ColumnWidth(int column)
{
    if (column >= 0 && column < TitledColumns)
        return LeadingWidths[size_t(column)];
    // Columns past 13 are temperature columns up to AnalogItems::FirstCell, and cell columns from
    // there on.
    return item(column) < AnalogItems::FirstCell ? TemperatureWidth : CellWidth;
}

QString TRealTimeModel::DefaultHeader(int column)
{
    switch (column) {
    case 0: return QStringLiteral("PackNo");
    case 1: return QStringLiteral("时间");
    default: return AnalogItems::DefaultLogHeader(item(column));
    }
}

int TRealTimeModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows. The blank row, when it is on, adds one row to the records.
    return parent.isValid() ? 0 : RecordCount() + (BlankRow ? 1 : 0);
}

int TRealTimeModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TRealTimeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return CellText(index.row(), index.column());
}

QVariant TRealTimeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Header.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
