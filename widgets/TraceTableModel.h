#pragma once
// The exchanges of the link trace as a table, oldest at the top and the
// newest at the bottom: time, sender, address, command, round trip, result,
// the answer's header, request and received (control characters made
// visible; what was discarded before the request in the tooltip). Refresh()
// copies what the trace recorded since the last call; while paused it takes
// nothing (the trace goes on recording). Filters by command, by pack and to
// failures only choose the rows shown; the table keeps at most the trace's
// capacity of exchanges.

#include "link/LinkTrace.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>
#include <set>

class TTraceTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColumnTime,
        ColumnSource,
        ColumnAddress,
        ColumnCommand,
        ColumnRoundTrip,
        ColumnResult,
        ColumnHeader,
        ColumnRequest,
        ColumnReceived,
        ColumnCount
    };
    static constexpr int AnyValue = -1;

    explicit TTraceTableModel(TLinkTrace &trace, QObject *parent = nullptr);

    // Takes the new records of the trace; returns how many rows were added.
    int Refresh();
    void SetPaused(bool paused) { Paused = paused; }
    bool IsPaused() const { return Paused; }
    // Drops every row and starts again from the trace's newest record.
    void Clear();

    // AnyValue shows every command (every pack).
    void SetCommandFilter(int cid2);
    void SetPackFilter(int address);
    void SetFailuresOnly(bool on);
    int CommandFilter() const { return Command; }
    int PackFilter() const { return Pack; }
    bool FailuresOnly() const { return OnlyFailures; }

    // Commands and addresses seen so far, for the filter lists.
    const std::set<quint8> &Commands() const { return SeenCommands; }
    const std::set<quint8> &Packs() const { return SeenPacks; }
    // Exchanges held (shown or not).
    int HeldCount() const { return int(All.size()); }
    const RTraceEntry &Entry(int row) const { return Shown[size_t(row)]; }
    // The rows as text lines (TraceFormat::TextLine), in the order given.
    QStringList RowTexts(const QList<int> &rows) const;

    // The captions and texts follow the language.
    void ApplyTexts();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool Passes(const RTraceEntry &entry) const;
    void Rebuild();
    QVariant Display(const RTraceEntry &entry, int column) const;

    TLinkTrace &Trace;
    std::size_t Limit;
    quint64 LastSequence = 0;
    std::deque<RTraceEntry> All;   // oldest first, at most Limit
    std::deque<RTraceEntry> Shown; // the ones that pass the filters
    std::set<quint8> SeenCommands;
    std::set<quint8> SeenPacks;
    int Command = AnyValue;
    int Pack = AnyValue;
    bool OnlyFailures = false;
    bool Paused = false;
};
