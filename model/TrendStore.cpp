/*
 * Keeps a per-pack history of several series for packs 1 to MaxPacks in two tiers: recent samples
 * as they arrived, and older ones folded into fixed-width buckets holding each series' minimum and
 * maximum. Add turns a record into a sample, appends it and calls Age, which moves samples beyond
 * the recent span or count into buckets and, when buckets exceed their limit, doubles the width
 * and merges them. Points reads buckets then recent samples in time order, reduces them to a min
 * and max per column and adds one point beyond each edge; ValueAt finds the sample or bucket
 * nearest a time.
 */
#include "model/TrendStore.h"

#include "model/CellSummary.h"
#include "model/RealTimeColumns.h"

#include <algorithm>
#include <limits>

namespace {

// One point of a series, as the store holds it before any reduction.
struct RRawPoint
{
    qint64 Time;
    float Value;
};

// Collects the points of one series column by column: the smallest and the
// largest of each column, in the order they came.
class TColumnReducer
{
public:
    // Span and Columns are at least 1, so an empty range or zero columns cannot divide by zero.
    TColumnReducer(qint64 from, qint64 to, int columns, QList<QPointF> &out)
        : From(from), Span(std::max<qint64>(1, to - from)), Columns(std::max(1, columns)), Out(out)
    { }

    void Add(qint64 time, float value)
    {
        // Example: from 0, to 1000, 10 columns, time 250 gives column 250*10/1000 = 2; times
        // outside the range are clamped into the first or last column.
        const qint64 column = std::clamp<qint64>((time - From) * Columns / Span, 0, Columns - 1);
        // Points must arrive in ascending time so that each column is flushed once before the next
        // begins.
        if (column != Column)
            Flush();
        Column = column;
        if (!HasPoint) {
            Low = High = {time, value};
            HasPoint = true;
            return;
        }
        if (value < Low.Value)
            Low = {time, value};
        if (value > High.Value)
            High = {time, value};
    }

    void Flush()
    {
        if (!HasPoint)
            return;
        // Emits whichever extreme came first first, so the line keeps the real order; when low and
        // high are the same point only one is added.
        const bool lowFirst = Low.Time <= High.Time;
        const RRawPoint &a = lowFirst ? Low : High;
        const RRawPoint &b = lowFirst ? High : Low;
        Out.append(QPointF(double(a.Time), double(a.Value)));
        if (b.Time != a.Time || b.Value != a.Value)
            Out.append(QPointF(double(b.Time), double(b.Value)));
        HasPoint = false;
    }

private:
    qint64 From;
    qint64 Span;
    qint64 Columns;
    QList<QPointF> &Out;
    qint64 Column = -1;
    bool HasPoint = false;
    RRawPoint Low{0, 0};
    RRawPoint High{0, 0};
};

size_t seriesIndex(TrendSeries series) { return size_t(series); }

} // namespace

std::optional<RTrendSample> TTrendStore::SampleOf(const RPackAnalog &record)
{
    if (!record.UpdateTime.isValid() || !RealTimeColumns::IsLogged(record))
        return std::nullopt;
    // An empty RPackAlarm is passed; only Highest, Lowest and Hottest of the summary are read
    // here.
    const RCellSummary cells = SummariseCells(record, RPackAlarm{});
    RTrendSample s;
    s.Time = record.UpdateTime.toMSecsSinceEpoch();
    s.Values[seriesIndex(TrendSeries::Voltage)] = float(record.Voltage.ToDouble());
    s.Values[seriesIndex(TrendSeries::Current)] = float(record.Current.ToDouble());
    s.Values[seriesIndex(TrendSeries::Soc)] = float(record.SOC);
    s.Values[seriesIndex(TrendSeries::HighestCell)] = float(cells.Highest);
    s.Values[seriesIndex(TrendSeries::LowestCell)] = float(cells.Lowest);
    s.Values[seriesIndex(TrendSeries::HottestSensor)] = float(cells.Hottest.ToDouble());
    return s;
}

bool TTrendStore::Add(const RPackAnalog &record)
{
    const std::optional<RTrendSample> sample = SampleOf(record);
    return sample && Add(record.PackNo, *sample);
}

bool TTrendStore::Add(quint8 pack, const RTrendSample &sample)
{
    // Packs are numbered from 1 and stored at pack - 1; a sample older than the newest recent one
    // is refused, while an equal time is accepted.
    if (pack < 1 || pack > MaxPacks)
        return false;
    RPackTrend &trend = Packs[pack - 1];
    if (!trend.Recent.empty() && sample.Time < trend.Recent.back().Time)
        return false;
    // First time and bucket width are fixed by a pack's first sample only, so a later change of
    // Limits.BucketMs reaches a pack only after Clear.
    if (trend.Recent.empty() && trend.Older.empty()) {
        trend.First = sample.Time;
        trend.BucketMs = Limits.BucketMs;
    }
    trend.Recent.push_back(sample);
    Age(trend);
    return true;
}

void TTrendStore::Clear()
{
    for (RPackTrend &trend : Packs)
        trend = RPackTrend{};
}

void TTrendStore::Age(RPackTrend &trend)
{
    const qint64 newest = trend.Recent.back().Time;
    // At least one recent sample always stays, which LastTime relies on.
    while (trend.Recent.size() > 1
           && (newest - trend.Recent.front().Time > Limits.RecentSpanMs
               || trend.Recent.size() > size_t(std::max(1, Limits.MaxRecentSamples)))) {
        MoveIntoBucket(trend, trend.Recent.front());
        trend.Recent.pop_front();
    }
    // Each merge about halves the bucket count; it repeats until at most max(2, MaxBuckets)
    // remain.
    while (trend.Older.size() > size_t(std::max(2, Limits.MaxBuckets)))
        MergeBuckets(trend);
}

void TTrendStore::MoveIntoBucket(RPackTrend &trend, const RTrendSample &sample)
{
    // Floors the time to a multiple of the width, negative times included: width 1000 gives 2500
    // -> 2000 and -1500 -> -2000.
    const qint64 start = sample.Time - ((sample.Time % trend.BucketMs) + trend.BucketMs) % trend.BucketMs;
    // Only the last bucket is compared, which holds because samples leave Recent in ascending
    // time.
    if (trend.Older.empty() || trend.Older.back().Start != start) {
        trend.Older.push_back({start, sample.Values, sample.Values});
        return;
    }
    RTrendBucket &bucket = trend.Older.back();
    for (int i = 0; i < TrendSeriesCount; ++i) {
        bucket.Min[size_t(i)] = std::min(bucket.Min[size_t(i)], sample.Values[size_t(i)]);
        bucket.Max[size_t(i)] = std::max(bucket.Max[size_t(i)], sample.Values[size_t(i)]);
    }
}

void TTrendStore::MergeBuckets(RPackTrend &trend)
{
    // Twice the width: every bucket joins the one that starts its wider bucket.
    trend.BucketMs *= 2;
    std::vector<RTrendBucket> merged;
    merged.reserve(trend.Older.size() / 2 + 1);
    for (const RTrendBucket &b : trend.Older) {
        const qint64 start = b.Start - ((b.Start % trend.BucketMs) + trend.BucketMs) % trend.BucketMs;
        if (merged.empty() || merged.back().Start != start) {
            merged.push_back(b);
            merged.back().Start = start;
            continue;
        }
        RTrendBucket &m = merged.back();
        for (int i = 0; i < TrendSeriesCount; ++i) {
            m.Min[size_t(i)] = std::min(m.Min[size_t(i)], b.Min[size_t(i)]);
            m.Max[size_t(i)] = std::max(m.Max[size_t(i)], b.Max[size_t(i)]);
        }
    }
    trend.Older = std::move(merged);
}

const TTrendStore::RPackTrend *TTrendStore::TrendOf(quint8 pack) const
{
    return pack >= 1 && pack <= MaxPacks ? &Packs[pack - 1] : nullptr;
}

bool TTrendStore::IsEmpty(quint8 pack) const
{
    const RPackTrend *t = TrendOf(pack);
    return !t || (t->Recent.empty() && t->Older.empty());
}

qint64 TTrendStore::FirstTime(quint8 pack) const { return IsEmpty(pack) ? 0 : TrendOf(pack)->First; }

qint64 TTrendStore::LastTime(quint8 pack) const { return IsEmpty(pack) ? 0 : TrendOf(pack)->Recent.back().Time; }

qint64 TTrendStore::SessionStart() const
{
    qint64 start = 0;
    for (quint8 p = 1; p <= MaxPacks; ++p)
        if (!IsEmpty(p) && (start == 0 || FirstTime(p) < start))
            start = FirstTime(p);
    return start;
}

qint64 TTrendStore::SessionEnd() const
{
    qint64 end = 0;
    for (quint8 p = 1; p <= MaxPacks; ++p)
        end = std::max(end, LastTime(p));
    return end;
}

QList<QPointF> TTrendStore::Points(quint8 pack, TrendSeries series, qint64 from, qint64 to, int columns) const
{
    QList<QPointF> out;
    const RPackTrend *t = TrendOf(pack);
    if (!t || to < from)
        return out;
    const size_t s = seriesIndex(series);
    // Bucket values are plotted at the middle of their bucket.
    const qint64 half = t->BucketMs / 2;
    // One point each side of the range, so the line runs on to the edges.
    std::optional<QPointF> before;
    std::optional<QPointF> after;
    TColumnReducer reducer(from, to, columns, out);
    auto visit = [&](qint64 time, float value) {
        if (time < from)
            before = QPointF(double(time), double(value));
        else if (time > to) {
            if (!after)
                after = QPointF(double(time), double(value));
        } else {
            reducer.Add(time, value);
        }
    };
    const qint64 recentStart = t->Recent.empty() ? std::numeric_limits<qint64>::max() : t->Recent.front().Time;
    if (from < recentStart) {
        // Starts one width before from and steps back one bucket, so the last bucket before the
        // range becomes the `before` point.
        auto it = std::lower_bound(t->Older.begin(), t->Older.end(), from - t->BucketMs,
                                   [](const RTrendBucket &b, qint64 time) { return b.Start < time; });
        if (it != t->Older.begin())
            --it;
        // Scanning stops at the first value past `to`, which becomes `after`; `before` keeps the
        // latest value below from.
        for (; it != t->Older.end() && !after; ++it) {
            visit(it->Start + half, it->Min[s]);
            if (it->Max[s] != it->Min[s])
                visit(it->Start + half, it->Max[s]);
        }
    }
    if (!after) {
        // Stepping back one sample gives the point just before from, which replaces a bucket value
        // already taken as `before`.
        auto it = std::lower_bound(t->Recent.begin(), t->Recent.end(), from,
                                   [](const RTrendSample &r, qint64 time) { return r.Time < time; });
        if (it != t->Recent.begin())
            --it;
        for (; it != t->Recent.end() && !after; ++it)
            visit(it->Time, it->Values[s]);
    }
    reducer.Flush();
    if (before)
        out.prepend(*before);
    if (after)
        out.append(*after);
    return out;
}

std::optional<RTrendValue> TTrendStore::ValueAt(quint8 pack, TrendSeries series, qint64 time) const
{
    const RPackTrend *t = TrendOf(pack);
    if (!t || IsEmpty(pack))
        return std::nullopt;
    const size_t s = seriesIndex(series);
    // Recent samples answer times from the first recent one on, or any time when there are no
    // buckets; earlier times go to the buckets.
    if (!t->Recent.empty() && (time >= t->Recent.front().Time || t->Older.empty())) {
        auto it = std::lower_bound(t->Recent.begin(), t->Recent.end(), time,
                                   [](const RTrendSample &r, qint64 at) { return r.Time < at; });
        // Picks the nearer neighbour, the later one on a tie: samples at 100 and 200 give 100 for
        // time 140 and 200 for time 150.
        if (it == t->Recent.end())
            --it;
        else if (it != t->Recent.begin() && time - std::prev(it)->Time < it->Time - time)
            --it;
        return RTrendValue{it->Time, it->Values[s], it->Values[s]};
    }
    // The last bucket starting at or before time, or the first bucket when time precedes them all;
    // its min and max may differ.
    auto it = std::upper_bound(t->Older.begin(), t->Older.end(), time,
                               [](qint64 at, const RTrendBucket &b) { return at < b.Start; });
    if (it != t->Older.begin())
        --it;
    return RTrendValue{it->Start, it->Min[s], it->Max[s]};
}

size_t TTrendStore::MemoryBytes() const
{
    // An estimate: recent samples by count, buckets by reserved capacity, without container
    // overhead.
    size_t bytes = sizeof(*this);
    for (const RPackTrend &t : Packs)
        bytes += t.Recent.size() * sizeof(RTrendSample) + t.Older.capacity() * sizeof(RTrendBucket);
    return bytes;
}

size_t TTrendStore::RecentCount(quint8 pack) const
{
    const RPackTrend *t = TrendOf(pack);
    return t ? t->Recent.size() : 0;
}

size_t TTrendStore::BucketCount(quint8 pack) const
{
    const RPackTrend *t = TrendOf(pack);
    return t ? t->Older.size() : 0;
}

qint64 TTrendStore::BucketWidth(quint8 pack) const
{
    const RPackTrend *t = TrendOf(pack);
    return t ? t->BucketMs : 0;
}
