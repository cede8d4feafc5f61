/*
 * Shows the link trace's exchanges as a table model. Refresh() pulls records newer than
 * LastSequence from the trace, keeps at most Limit of them in All, and appends to Shown those that
 * Passes() the filters. The filter setters and Clear() reset the view from All or from nothing.
 * Shown is always an in-order subset of All, which lets the oldest rows be trimmed from the front
 * of both. data() and headerData() read Shown through Display() and the text table, so
 * ApplyTexts() only has to signal that everything changed.
 */
#include "widgets/TraceTableModel.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/TraceFormat.h"

#include <QBrush>
#include <QColor>

TTraceTableModel::TTraceTableModel(TLinkTrace &trace, QObject *parent)
    : QAbstractTableModel(parent), Trace(trace), Limit(trace.Capacity())
{ }

int TTraceTableModel::Refresh()
{
    if (Paused)
        return 0;
    std::vector<RTraceEntry> fresh = Trace.Since(LastSequence);
    if (fresh.empty())
        return 0;
    // The sequence is taken before trimming, so records cut here are not fetched again on the next
    // call.
    LastSequence = fresh.back().Sequence;
    // More than the table holds arrived: only the newest count.
    if (fresh.size() > Limit)
        fresh.erase(fresh.begin(), fresh.end() - std::ptrdiff_t(Limit));

    // Rows that fall out at the top.
    const std::size_t overflow = All.size() + fresh.size() > Limit ? All.size() + fresh.size() - Limit : 0;
    // Because fresh is at most Limit, overflow never exceeds All.size(). For example, with Limit
    // 100, All holding 95 and 10 fresh, overflow is 5 and the first kept sequence is All[5]'s.
    // When overflow equals All.size(), the first kept record is the first fresh one.
    if (overflow > 0) {
        const quint64 firstKept = overflow < All.size() ? All[overflow].Sequence : fresh.front().Sequence;
        All.erase(All.begin(), All.begin() + std::ptrdiff_t(std::min(overflow, All.size())));
        std::size_t gone = 0;
        // Shown follows All's order, so its rows older than the first kept record all lie at its
        // front.
        while (gone < Shown.size() && Shown[gone].Sequence < firstKept)
            ++gone;
        if (gone > 0) {
            beginRemoveRows({}, 0, int(gone) - 1);
            Shown.erase(Shown.begin(), Shown.begin() + std::ptrdiff_t(gone));
            endRemoveRows();
        }
    }

    std::vector<RTraceEntry> passing;
    for (RTraceEntry &e : fresh) {
        // Commands and packs are recorded even when filtered out, so the filter lists offer every
        // value seen.
        SeenCommands.insert(e.Cid2);
        SeenPacks.insert(e.Address);
        if (Passes(e))
            passing.push_back(e);
        All.push_back(std::move(e));
    }
    if (!passing.empty()) {
        beginInsertRows({}, int(Shown.size()), int(Shown.size() + passing.size()) - 1);
        for (RTraceEntry &e : passing)
            Shown.push_back(std::move(e));
        endInsertRows();
    }
    // Counts only the rows that became visible, not every record taken.
    return int(passing.size());
}

void TTraceTableModel::Clear()
{
    beginResetModel();
    All.clear();
    Shown.clear();
    // Starting from the trace's newest sequence keeps the next Refresh() from bringing back what
    // was just cleared.
    LastSequence = Trace.LastSequence();
    endResetModel();
}

void TTraceTableModel::SetCommandFilter(int cid2)
{
    if (Command == cid2)
        return;
    Command = cid2;
    Rebuild();
}

void TTraceTableModel::SetPackFilter(int address)
{
    if (Pack == address)
        return;
    Pack = address;
    Rebuild();
}

void TTraceTableModel::SetFailuresOnly(bool on)
{
    if (OnlyFailures == on)
        return;
    OnlyFailures = on;
    Rebuild();
}

bool TTraceTableModel::Passes(const RTraceEntry &e) const
{
    // AnyValue is -1, which no quint8 field can equal, so it is tested first. A failure is a
    // nonzero code or a lost port, the same test that colours a row red in data().
    return (Command == AnyValue || e.Cid2 == Command) && (Pack == AnyValue || e.Address == Pack)
        && (!OnlyFailures || e.Code != 0 || e.PortLost);
}

void TTraceTableModel::Rebuild()
{
    // A filter change can add or remove rows anywhere, so the whole model is reset instead of
    // signalling row ranges.
    beginResetModel();
    Shown.clear();
    for (const RTraceEntry &e : All)
        if (Passes(e))
            Shown.push_back(e);
    endResetModel();
}

QStringList TTraceTableModel::RowTexts(const QList<int> &rows) const
{
    QStringList lines;
    // Rows outside the shown range are skipped silently.
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            lines << TraceFormat::TextLine(Shown[size_t(row)]);
    return lines;
}

void TTraceTableModel::ApplyTexts()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows, index(-1, …) would be invalid, so no data change is signalled.
    if (!Shown.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TTraceTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Shown.size()); }

int TTraceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TTraceTableModel::Display(const RTraceEntry &e, int column) const
{
    switch (column) {
    case ColumnTime: return TraceFormat::TimeText(e.TimeMs).mid(11); // the day is in the tooltip
    case ColumnSource: return TraceFormat::SourceText(e.Source);
    // Pads the address to two digits, so 5 becomes "05".
    case ColumnAddress: return QStringLiteral("%1").arg(e.Address, 2, 10, QLatin1Char('0'));
    case ColumnCommand: return TraceFormat::CommandText(e.Cid2);
    // Shows one decimal, for example 12.34 ms becomes "12.3".
    case ColumnRoundTrip: return QString::number(e.RoundTripMs(), 'f', 1);
    case ColumnResult: return TraceFormat::ResultText(e);
    case ColumnRequest: return TraceFormat::Visible(e.Request);
    case ColumnReceived: return TraceFormat::ReceivedText(e);
    case ColumnHeader: return TraceFormat::AnswerHeaderText(e);
    default: return {};
    }
}

QVariant TTraceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const RTraceEntry &e = Shown[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return Display(e, index.column());
    case Qt::ToolTipRole:
        if (index.column() == ColumnTime)
            return TraceFormat::TimeText(e.TimeMs);
        if (index.column() == ColumnReceived && !e.Discarded.isEmpty())
            return QStringLiteral("%1\n%2: %3")
                .arg(TraceFormat::ReceivedText(e), TTextOper().GetText(TextId::TraceDiscarded),
                     TraceFormat::DiscardedText(e));
        return Display(e, index.column());
    case Qt::ForegroundRole:
        if (e.Code != 0 || e.PortLost)
            return QBrush(QColor(0xB0, 0x00, 0x00));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColumnRoundTrip)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TTraceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions are in the order of the Column enum. Header comes before Request here as well,
    // so a section number indexes them directly.
    static constexpr std::array<quint16, ColumnCount> Captions{
        TextId::TraceColumnTime,    TextId::TraceColumnSource,    TextId::TraceColumnAddress,
        TextId::TraceColumnCommand, TextId::TraceColumnRoundTrip, TextId::TraceColumnResult,
        TextId::TraceColumnHeader,  TextId::TraceColumnRequest,   TextId::TraceColumnReceived,
    };
    if (section < 0 || section >= ColumnCount)
        return {};
    return TTextOper().GetText(Captions[size_t(section)]);
}
