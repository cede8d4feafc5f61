#pragma once
// TTrendStore: the session's trends of every pack (pack voltage, current,
// SOC, highest and lowest cell, hottest sensor) against time, in bounded
// memory. The recent samples are kept whole; a sample older than the recent
// span moves into a bucket that keeps only the smallest and the largest
// value of each series over its time, so a spike stays visible however old.
// When the buckets pass their limit, neighbours merge and the bucket width
// doubles, so a session of any length fits the same memory.
//
// Widget-free; the window thread owns the store and feeds it copies of the
// records, the chart asks it for points.

#include "core/UPSDef.h"

#include <QList>
#include <QPointF>

#include <array>
#include <deque>
#include <optional>
#include <vector>

enum class TrendSeries : quint8 { Voltage, Current, Soc, HighestCell, LowestCell, HottestSensor };
constexpr int TrendSeriesCount = 6;

struct RTrendSample
{
    qint64 Time = 0; // ms since the epoch
    std::array<float, TrendSeriesCount> Values{};
};

// Everything older than the recent span, per bucket of time.
struct RTrendBucket
{
    qint64 Start = 0; // ms since the epoch, a multiple of the bucket width
    std::array<float, TrendSeriesCount> Min{};
    std::array<float, TrendSeriesCount> Max{};
};

// The smallest and largest value of a series near a time.
struct RTrendValue
{
    qint64 Time = 0;
    float Min = 0;
    float Max = 0;
};

class TTrendStore
{
public:
    struct RLimits
    {
        qint64 RecentSpanMs = 15 * 60 * 1000; // kept whole
        int MaxRecentSamples = 20000;         // whatever the poll rate
        qint64 BucketMs = 10 * 1000;          // first width of a bucket
        int MaxBuckets = 8640;                // 24 h of 10 s buckets
    };

    TTrendStore() = default;
    explicit TTrendStore(const RLimits &limits) : Limits(limits) { }

    // The sample of one analog record; nothing for a record of a pack that
    // sent nothing (a failed poll) or without a time.
    static std::optional<RTrendSample> SampleOf(const RPackAnalog &record);

    // Adds the record to its pack's trends; false when it was not taken (see
    // SampleOf, a pack number outside 1..MaxPacks, or a time before the last).
    bool Add(const RPackAnalog &record);
    bool Add(quint8 pack, const RTrendSample &sample);
    void Clear();

    bool IsEmpty(quint8 pack) const;
    // Time of the first and the last sample of a pack (0 when empty).
    qint64 FirstTime(quint8 pack) const;
    qint64 LastTime(quint8 pack) const;
    // Earliest first and latest last time over all packs.
    qint64 SessionStart() const;
    qint64 SessionEnd() const;

    // Points of a series between two times (x: ms since the epoch), at most
    // two per column of `columns` equal slices of the range: the smallest and
    // the largest value of the slice, in the order they came. Spikes stay.
    QList<QPointF> Points(quint8 pack, TrendSeries series, qint64 from, qint64 to, int columns) const;
    // The sample or bucket nearest to a time.
    std::optional<RTrendValue> ValueAt(quint8 pack, TrendSeries series, qint64 time) const;

    // Bytes held by the samples and buckets of every pack.
    size_t MemoryBytes() const;
    size_t RecentCount(quint8 pack) const;
    size_t BucketCount(quint8 pack) const;
    qint64 BucketWidth(quint8 pack) const;

private:
    struct RPackTrend
    {
        std::deque<RTrendSample> Recent;
        std::vector<RTrendBucket> Older;
        qint64 BucketMs = 0;
        qint64 First = 0;
    };

    const RPackTrend *TrendOf(quint8 pack) const;
    void Age(RPackTrend &trend);
    void MoveIntoBucket(RPackTrend &trend, const RTrendSample &sample);
    void MergeBuckets(RPackTrend &trend);

    RLimits Limits;
    std::array<RPackTrend, MaxPacks> Packs;
};
