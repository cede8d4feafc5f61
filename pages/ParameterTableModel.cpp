/*
 * Serves a parameter set as a six-column Qt table. Show rebuilds Rows from the set's defined
 * grid-level entries, each row holding a parameter number and an optional typed text, and every
 * cell text is formatted on demand from Set.Items using that number. setData keeps typed text for
 * the value column only, while SetMarked replaces the list of changed parameters and repaints the
 * value column's mark and colour roles. With no rows, rowCount still reports one, which NumberAt
 * rejects, so that row shows only empty cells.
 */
#include "pages/ParameterTableModel.h"

#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "pages/HistoryTable.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace {

// Header text numbers of the grid columns.
constexpr std::array<quint16, TParameterTableModel::ColumnCount> HeaderIds{
    TextId::ParamColumnNumber,  TextId::ParamColumnName,    TextId::ParamColumnUnit,
    TextId::ParamColumnMinimum, TextId::ParamColumnMaximum, TextId::ParamColumnValue,
};

} // namespace

const QColor TParameterTableModel::ChangedColour(0xFF, 0xD2, 0x7F);

TParameterTableModel::TParameterTableModel(const RParameter &set, QObject *parent)
    : QAbstractTableModel(parent), Set(set)
{ }

void TParameterTableModel::Clear()
{
    beginResetModel();
    Rows.clear();
    Marked.clear();
    endResetModel();
}

void TParameterTableModel::Show(std::size_t language)
{
    beginResetModel();
    // The remainder keeps Language within 0..LanguageCount-1, so CellText's Names[Language] always
    // stays in range.
    Language = language % LanguageCount;
    Rows.clear();
    Marked.clear();
    // Rows follow Set.Items order; an entry appears only when it has both a positive GridLevel and
    // Defined set.
    for (const RParameterKind &kind : Set.Items)
        if (kind.GridLevel > 0 && kind.Defined)
            Rows.push_back({kind.Number, std::nullopt});
    endResetModel();
}

std::optional<quint8> TParameterTableModel::NumberAt(int row) const
{
    // Also rejects the placeholder row that rowCount reports when Rows is empty.
    if (row < 0 || row >= int(Rows.size()))
        return std::nullopt;
    return Rows[std::size_t(row)].Number;
}

int TParameterTableModel::RowOf(quint8 number) const
{
    // Linear search; if a number occurred twice, the first row would win.
    for (std::size_t row = 0; row < Rows.size(); ++row)
        if (Rows[row].Number == number)
            return int(row);
    return -1;
}

QString TParameterTableModel::ValueText(int row) const { return CellText(row, ValueColumn); }

void TParameterTableModel::SetMarked(const QList<quint8> &numbers)
{
    Marked = numbers;
    // Only the value column of the real rows is repainted; with no rows no signal is sent, since
    // the placeholder row can never be marked.
    if (!Rows.empty())
        emit dataChanged(index(0, ValueColumn), index(int(Rows.size()) - 1, ValueColumn),
                         {ChangedRole, Qt::BackgroundRole});
}

int TParameterTableModel::rowCount(const QModelIndex &parent) const
{
    // At least one row, so an empty set still shows a blank line: 0 rows reports 1, and 4 rows
    // report 4.
    return parent.isValid() ? 0 : std::max(1, int(Rows.size()));
}

int TParameterTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TParameterTableModel::CellText(int row, int column) const
{
    const std::optional<quint8> number = NumberAt(row);
    if (!number)
        return {};
    // The row's parameter number is used directly as the index into Set.Items.
    const RParameterKind &kind = Set.Items[*number];
    // Minimum and maximum are formatted like the value, but only for limited entries; otherwise
    // both cells are blank.
    const auto limit = [&kind](Decimal4 value) {
        return kind.Limited ? TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, value) : QString();
    };
    switch (column) {
    case NumberColumn: return QString::number(kind.Number);
    case NameColumn: return kind.Names[Language];
    case UnitColumn: return TTextOper().GetUnitText(kind.UnitCode);
    case MinimumColumn: return limit(kind.Minimum);
    case MaximumColumn: return limit(kind.Maximum);
    case ValueColumn: {
        const std::optional<QString> &typed = Rows[std::size_t(row)].Typed;
        // Any typed text, even an empty one, hides the set's value until Show or Clear drops it.
        return typed ? *typed : TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, kind.Value);
    }
    default: return {};
    }
}

QVariant TParameterTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // A cell counts as changed only in the value column of a real row whose parameter number is in
    // Marked.
    const bool changed =
        index.column() == ValueColumn && NumberAt(index.row()) && Marked.contains(*NumberAt(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return CellText(index.row(), index.column());
    case ChangedRole: return changed ? QVariant(true) : QVariant();
    // A marked cell takes ChangedColour; every other cell takes the shared row colour from
    // GridRowColour.
    case Qt::BackgroundRole: return changed ? ChangedColour : GridRowColour(index.row());
    case Qt::TextAlignmentRole:
        // Names right-aligned (the delegate keeps a small margin), the rest centred.
        return int(Qt::AlignVCenter | (index.column() == NameColumn ? Qt::AlignRight : Qt::AlignHCenter));
    default: return {};
    }
}

QVariant TParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles come from HeaderIds; other sections, orientations and roles
    // fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return TTextOper().GetText(HeaderIds[std::size_t(section)]);
}

bool TParameterTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only an edit of a real row's value cell is kept; the text is stored exactly as given, with
    // no check that it is a number.
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != ValueColumn
        || !NumberAt(index.row()))
        return false;
    Rows[std::size_t(index.row())].Typed = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TParameterTableModel::flags(const QModelIndex &index) const
{
    // The page's own editor writes the values; the view edits nothing itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
