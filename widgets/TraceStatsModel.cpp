/*
 * Presents trace statistics as a table: one row per command, then one per pack, then a Total row,
 * with fixed columns for counts, failures, timings and the time of the last failure. SetStats
 * rebuilds the rows. When their count is unchanged it only signals changed data, so the view keeps
 * its state; otherwise it resets the model. ApplyTexts makes the view re-read headers and cells
 * after the language changes. Cell text, header captions and total labels are fetched from the
 * language texts each time they are asked for.
 */
#include "widgets/TraceStatsModel.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/TraceFormat.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <array>

TTraceStatsModel::TTraceStatsModel(QObject *parent) : QAbstractTableModel(parent) { }

void TTraceStatsModel::SetStats(const RTraceStats &stats)
{
    std::vector<RRow> rows;
    // Commands come first and packs next, each in the iteration order of its container. Total is
    // always last, so after any SetStats there is at least one row.
    for (const auto &[cid2, counts] : stats.ByCommand)
        rows.push_back({Kind::Command, cid2, counts});
    for (const auto &[address, counts] : stats.ByPack)
        rows.push_back({Kind::Pack, address, counts});
    rows.push_back({Kind::Total, 0, stats.Total});
    // With the same row count, rows are replaced in place and the view only re-reads them. The
    // first call always resets, since no rows exist before it.
    if (rows.size() == Rows.size()) {
        Rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    Rows = std::move(rows);
    endResetModel();
}

void TTraceStatsModel::ApplyTexts()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Before the first SetStats there are no rows, and index(-1, …) would be invalid.
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TTraceStatsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Rows.size()); }

int TTraceStatsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TTraceStatsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const RRow &row = Rows[size_t(index.row())];
    const RTraceCounts &c = row.Counts;
    // Every cell of the Total row is bold.
    if (role == Qt::FontRole && row.What == Kind::Total) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // The failures column turns dark red only when some failure was counted.
    if (role == Qt::ForegroundRole && index.column() == ColumnFailures && !c.Failures.empty())
        return QBrush(QColor(0xB0, 0x00, 0x00));
    // Text columns are left-aligned and numeric columns right-aligned.
    if (role == Qt::TextAlignmentRole)
        return int(
            (index.column() == ColumnItem || index.column() == ColumnFailures || index.column() == ColumnLastFailure
                 ? Qt::AlignLeft
                 : Qt::AlignRight)
            | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColumnItem:
        if (row.What == Kind::Command)
            return TraceFormat::CommandText(row.Key);
        if (row.What == Kind::Pack)
            return TTextOper().GetText(TextId::TracePackN).arg(row.Key, 2, 10, QLatin1Char('0'));
        return TTextOper().GetText(TextId::StatsTotal);
    case ColumnRequests: return c.Requests;
    case ColumnSuccesses: return c.Successes;
    case ColumnFailures: return TraceFormat::FailureText(c);
    case ColumnMean: return QString::number(c.MeanMs(), 'f', 1);
    case ColumnWorst: return QString::number(c.WorstMs(), 'f', 1);
    // A last-failure time of 0 means no failure yet and shows an empty cell.
    case ColumnLastFailure: return c.LastFailureMs ? TraceFormat::TimeText(c.LastFailureMs) : QString();
    default: return {};
    }
}

QVariant TTraceStatsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions are listed in column order, so a section number indexes them directly.
    static constexpr std::array<quint16, ColumnCount> Captions{
        TextId::StatsItem, TextId::StatsRequests, TextId::StatsSuccesses,   TextId::StatsFailures,
        TextId::StatsMean, TextId::StatsWorst,    TextId::StatsLastFailure,
    };
    if (section < 0 || section >= ColumnCount)
        return {};
    return TTextOper().GetText(Captions[size_t(section)]);
}
