/*
 * Keeps a bounded ring of exchange records and running statistics behind one mutex, and tags each
 * record with a sender taken from a per-thread source that falls back to a process-wide default.
 * Record stamps the sequence number, overwrites the oldest slot, counts the entry three ways, and
 * then calls the listener outside the lock. Readers copy records or statistics out under the same
 * lock. Clear empties the ring but keeps the sequence counter and the statistics, so Since keeps
 * working across it.
 */
#include "link/LinkTrace.h"

#include <QDateTime>

#include <algorithm>

namespace {

std::atomic<quint8> DefaultSource{TraceSource::Page};
// Unknown marks a thread that has named no source; CurrentTraceSource then reads the process
// default instead.
thread_local quint8 ThreadSource = TraceSource::Unknown;

} // namespace

void SetThreadTraceSource(quint8 source) { ThreadSource = source; }

void SetDefaultTraceSource(quint8 source) { DefaultSource.store(source); }

quint8 CurrentTraceSource() { return ThreadSource != TraceSource::Unknown ? ThreadSource : DefaultSource.load(); }

void RTraceCounts::Add(const RTraceEntry &entry)
{
    ++Requests;
    if (entry.Code == 0)
        ++Successes;
    else {
        ++Failures[entry.Code];
        LastFailureMs = entry.TimeMs;
    }
    TotalUs += entry.RoundTripUs;
    WorstUs = std::max(WorstUs, entry.RoundTripUs);
}

// A capacity of 0 becomes 1, so the modulo arithmetic on Ring.size() never divides by zero.
TLinkTrace::TLinkTrace(std::size_t capacity) : Ring(std::max<std::size_t>(capacity, 1))
{
    Counts.SinceMs = QDateTime::currentMSecsSinceEpoch();
}

void TLinkTrace::Record(RTraceEntry &&entry)
{
    std::shared_ptr<const Listener> watch;
    const RTraceEntry *stored = nullptr;
    {
        const std::lock_guard lock(Mutex);
        entry.Sequence = ++Sequence;
        RTraceEntry &slot = Ring[Next];
        slot = std::move(entry);
        Next = (Next + 1) % Ring.size();
        Count = std::min(Count + 1, Ring.size());
        Counts.Total.Add(slot);
        Counts.ByCommand[slot.Cid2].Add(slot);
        Counts.ByPack[slot.Address].Add(slot);
        // The listener pointer is copied under the lock so SetListener can replace it meanwhile;
        // the shared_ptr keeps the old listener alive until this call has finished with it.
        watch = Watch;
        if (watch)
            entry = slot; // the listener's copy, made only when someone listens
        stored = &entry;
    }
    if (watch)
        (*watch)(*stored);
}

std::size_t TLinkTrace::Size() const
{
    const std::lock_guard lock(Mutex);
    return Count;
}

quint64 TLinkTrace::LastSequence() const
{
    const std::lock_guard lock(Mutex);
    return Sequence;
}

std::vector<RTraceEntry> TLinkTrace::Since(quint64 sequence) const
{
    const std::lock_guard lock(Mutex);
    std::vector<RTraceEntry> out;
    // Only records newer than `sequence` that are still held come back: with Sequence 10, Count 5
    // and sequence 3, wanted is min(7, 5) = 5, read from five slots behind Next. After Clear,
    // Count is 0, so nothing is returned.
    const quint64 wanted = std::min<quint64>(Sequence > sequence ? Sequence - sequence : 0, Count);
    out.reserve(std::size_t(wanted));
    const std::size_t first = (Next + Ring.size() - std::size_t(wanted)) % Ring.size();
    for (std::size_t i = 0; i < wanted; ++i)
        out.push_back(Ring[(first + i) % Ring.size()]);
    return out;
}

void TLinkTrace::Clear()
{
    const std::lock_guard lock(Mutex);
    for (RTraceEntry &e : Ring)
        e = {};
    Next = 0;
    Count = 0;
}

RTraceStats TLinkTrace::Stats() const
{
    const std::lock_guard lock(Mutex);
    return Counts;
}

void TLinkTrace::ResetStats()
{
    const std::lock_guard lock(Mutex);
    Counts = {};
    Counts.SinceMs = QDateTime::currentMSecsSinceEpoch();
}

void TLinkTrace::SetListener(Listener listener)
{
    auto watch = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    const std::lock_guard lock(Mutex);
    Watch = std::move(watch);
}

TLinkTrace &LinkTrace()
{
    static TLinkTrace trace;
    return trace;
}
