#pragma once
// The link statistics as a table: one row per command (CID2), one per pack
// address, then the total; columns requests, successes, failures by code,
// mean and worst round trip and the time of the last failure.

#include "link/LinkTrace.h"

#include <QAbstractTableModel>

#include <vector>

class TTraceStatsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColumnItem,
        ColumnRequests,
        ColumnSuccesses,
        ColumnFailures,
        ColumnMean,
        ColumnWorst,
        ColumnLastFailure,
        ColumnCount
    };

    explicit TTraceStatsModel(QObject *parent = nullptr);

    void SetStats(const RTraceStats &stats);
    void ApplyTexts();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class Kind { Command, Pack, Total };
    struct RRow
    {
        Kind What;
        quint8 Key;
        RTraceCounts Counts;
    };
    std::vector<RRow> Rows;
};
