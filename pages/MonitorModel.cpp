/*
 * Keeps the last analog record and the answer state of each pack, and builds the monitor grid's
 * texts and colours on demand. Reset fixes the number of pack columns and wipes both per-pack
 * arrays. ShowPack updates one pack's column, and ApplyTexts refills the captions. Reset calls
 * ApplyTexts itself, so the three fixed header entries it leaves blank are filled before a view
 * reads them.
 */
#include "pages/MonitorModel.h"

#include "pages/AnalogItems.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QColor>

#include <algorithm>

namespace {

const QColor EvenRow(0xF9, 0xFF, 0xE1);
const QColor OddRow(0xDF, 0xEB, 0xFF);
const QColor SilentColumn(0xE0, 0xE0, 0xE0);

QString languageText(quint16 id, const char *fallback)
{
    // Falls back to the built-in caption when the current language has no text for the id.
    const QString text = TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

TPackMonitorModel::TPackMonitorModel(QObject *parent) : QAbstractTableModel(parent) { Reset(1); }

void TPackMonitorModel::Reset(int packCount)
{
    beginResetModel();
    // Reset(0) still gives one pack column, and counts above MaxPacks are cut to MaxPacks.
    PackCountShown = std::clamp(packCount, 1, MaxPacks);
    Shown.fill(std::nullopt);
    Silent.fill(false);
    Header.clear();
    // Placeholders for the three fixed columns, which ApplyTexts fills. The pack captions follow
    // as PackNo.01, PackNo.02 and so on.
    Header << QString() << QString() << QString();
    for (int pack = 1; pack <= PackCountShown; ++pack)
        Header << QStringLiteral("PackNo.%1").arg(pack, 2, 10, QLatin1Char('0'));
    endResetModel();
    // Runs after endResetModel, so the change signals ApplyTexts sends refer to the new layout.
    ApplyTexts();
}

void TPackMonitorModel::ApplyTexts()
{
    Header[0] = languageText(TextId::ColumnNumber, "序号");
    Header[1] = languageText(TextId::MonitorItem, "项目");
    Header[2] = languageText(TextId::MonitorUnit, "单位");
    NoAnswerText = languageText(TextId::NoAnswer, "无应答");
    Names.clear();
    for (int item = 0; item < AnalogItems::Count; ++item)
        Names << AnalogItems::Name(item);
    emit headerDataChanged(Qt::Horizontal, 0, FixedColumns - 1);
    // Column 1 holds the quantity names, and row 0 of the pack columns may show the no-answer
    // text, so both are repainted.
    emit dataChanged(index(0, 1), index(rowCount() - 1, 1), {Qt::DisplayRole});
    if (columnCount() > FixedColumns)
        emit dataChanged(index(0, FixedColumns), index(0, columnCount() - 1), {Qt::DisplayRole});
}

void TPackMonitorModel::ShowPack(const RPackAnalog &record)
{
    // Only the pack number is set, so the silent state comes from what a default RPackLink
    // reports.
    RPackLink link;
    link.PackNo = record.PackNo;
    ShowPack(record, link);
}

void TPackMonitorModel::ShowPack(const RPackAnalog &record, const RPackLink &link)
{
    // Pack 0, or a pack beyond the shown columns, is dropped without any signal.
    if (record.PackNo < 1 || record.PackNo > PackCountShown)
        return;
    auto &slot = Shown[record.PackNo - 1];
    if (AnalogItems::HasCellData(record))
        slot = record;
    else
        slot.reset();
    Silent[record.PackNo - 1] = link.Silent();
    const int column = PackColumn(record.PackNo);
    // The background role is signalled too, because silence turns the whole column grey.
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole, Qt::BackgroundRole});
}

int TPackMonitorModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : AnalogItems::Count; }

int TPackMonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FixedColumns + PackCountShown;
}

QString TPackMonitorModel::CellText(int row, int column) const
{
    switch (column) {
    case 0: return QString::number(row + 1);
    case 1: return Names.value(row);
    case 2: return AnalogItems::Unit(row);
    default: break;
    }
    // The pack index counts from 0: column 3 is pack 1.
    const size_t pack = size_t(column - FixedColumns);
    if (Silent[pack])
        return row == 0 ? NoAnswerText : QString();
    const auto &record = Shown[pack];
    return record ? AnalogItems::ValueText(*record, row) : QString();
}

QVariant TPackMonitorModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        // A silent pack's grey column overrides the alternating row colours.
        if (index.column() >= FixedColumns && Silent[size_t(index.column() - FixedColumns)])
            return SilentColumn;
        // Grid row numbers count the title row as row 0: model row 0 is grid row 1 (odd).
        return (index.row() + 1) % 2 == 0 ? EvenRow : OddRow;
    default: return {};
    }
}

QVariant TPackMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Header.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
