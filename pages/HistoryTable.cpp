/*
 * Keeps the downloaded history records in a Qt table model and formats a cell only when a view
 * asks for it, through HistoryColumns. Rows are added by AddRecord and removed by Clear, each with
 * row-insert or row-remove signals rather than a model reset. Row 0 stays in the table even with
 * no record. The device code and the header captions are kept apart from the records, and each
 * setter signals only the cells or headers it changes.
 */
#include "pages/HistoryTable.h"

namespace {

// Column width by field. Fields with no width of their own fall through to 50, so the pack number,
// SOC and Cell fields all get 50.
int widthOf(THistoryField field)
{
    switch (field) {
    case THistoryField::Number: return 40;
    case THistoryField::Time: return 120;
    case THistoryField::Mode:
    case THistoryField::Voltage:
    case THistoryField::Current: return 60;
    case THistoryField::AlarmText: return 250;
    case THistoryField::Lowest:
    case THistoryField::Highest: return 75;
    case THistoryField::Temperature: return 40;
    case THistoryField::DeviceCode: return 200;
    case THistoryField::PackNo:
    case THistoryField::Soc:
    case THistoryField::AlarmNumber:
    case THistoryField::Ambient:
    case THistoryField::Fet:
    case THistoryField::Cell: break;
    }
    return 50;
}

} // namespace

QColor GridRowColour(int dataRow)
{
    // Data row 0 is grid row 1 (odd): pale blue; the next one pale yellow.
    return dataRow % 2 == 0 ? QColor(223, 235, 255) : QColor(249, 255, 225);
}

THistoryTableModel::THistoryTableModel(THistoryKind kind, QObject *parent)
    : QAbstractTableModel(parent), TableKind(kind)
{
    // The design headers come first, so the view has captions before ApplyTexts runs.
    SetDesignHeaders();
}

int THistoryTableModel::ColumnCountOf(THistoryKind kind) { return HistoryColumns::Count(kind); }

RHistoryColumn THistoryTableModel::ColumnOf(THistoryKind kind, int column)
{
    return HistoryColumns::ColumnOf(kind, column);
}

int THistoryTableModel::ColumnWidth(THistoryKind kind, int column) { return widthOf(ColumnOf(kind, column).Field); }

QString THistoryTableModel::CellPairText(int cellNumber, quint16 millivolts)
{
    return HistoryColumns::CellPairText(cellNumber, millivolts);
}

void THistoryTableModel::Clear()
{
    // Rows go by removal rather than a model reset, so the views keep their
    // column widths.
    if (Records.size() > 1) {
        // Example with 5 records: rows 1..4 are removed here, leaving one record. Clearing that
        // record below keeps rowCount at 1, so row 0 stays and only its cells change.
        beginRemoveRows({}, 1, int(Records.size()) - 1);
        Records.resize(1);
        endRemoveRows();
    }
    if (!Records.empty()) {
        Records.clear();
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
    }
    // Releases the storage of a large download.
    Records.shrink_to_fit();
}

void THistoryTableModel::AddRecord(const RHistoryRecord &record)
{
    if (Records.empty()) {
        // The first record fills the empty row the table already shows.
        Records.push_back(record);
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    // With 3 records the view shows rows 0..2, so the new record goes in as row 3.
    const int row = int(Records.size());
    beginInsertRows({}, row, row);
    Records.push_back(record);
    endInsertRows();
}

void THistoryTableModel::SetDeviceCode(const QString &code)
{
    Code = code;
    // With no records, every cell of the empty row is blank, so there is nothing to repaint.
    if (!Records.empty()) {
        const int last = columnCount() - 1;
        emit dataChanged(index(0, last), index(rowCount() - 1, last));
    }
}

void THistoryTableModel::SetDesignHeaders()
{
    const int count = ColumnCountOf(TableKind);
    Headers.clear();
    Headers.reserve(count);
    for (int c = 0; c < count; ++c)
        Headers << HistoryColumns::DefaultHeader(TableKind, c);
    emit headerDataChanged(Qt::Horizontal, 0, count - 1);
}

void THistoryTableModel::ApplyTexts()
{
    Headers = HistoryColumns::Headers(TableKind);
    emit headerDataChanged(Qt::Horizontal, 0, int(Headers.size()) - 1);
}

QString THistoryTableModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= columnCount())
        return {};
    // row + 1 is the number shown in the number column, so the first record shows as 1.
    return HistoryColumns::CellText(TableKind, Records[std::size_t(row)], row + 1, Code, column);
}

int THistoryTableModel::rowCount(const QModelIndex &parent) const
{
    // Never fewer than one row: the empty placeholder stands in when no record is held.
    return parent.isValid() ? 0 : std::max(1, RecordCount());
}

int THistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCountOf(TableKind);
}

QVariant THistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    case Qt::BackgroundRole: return GridRowColour(index.row());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

QVariant THistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < Headers.size() ? QVariant(Headers.at(section)) : QVariant();
}
