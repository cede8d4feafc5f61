#pragma once
// TLinkTrace: what went over the wire. Every exchange of a TDevOper leaves
// one record here: the request as sent, the characters exactly as they came
// back (echo and noise included), the characters the line guard threw away
// before the request went out (a late answer), the result code the command
// gave it, the round trip and which part of the program asked.
//
// The records sit in a bounded ring (the last Capacity() exchanges); the
// link statistics (per command and per pack) count every exchange since the
// last reset. A record is built by the exchanging thread without any lock;
// under the trace's lock it is only moved into the ring and counted. Readers
// (the trace window, the command-line tool) copy records out and format them
// themselves, so nothing is formatted while nobody watches.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Which part of the program sent a request.
namespace TraceSource {
constexpr quint8 Unknown = 0;
constexpr quint8 Polling = 1; // the polling loop of the window
constexpr quint8 Page = 2;    // a command of a page (the window thread)
constexpr quint8 Tool = 3;    // the command-line tool
} // namespace TraceSource

// The sender of requests made on this thread from now on (the polling
// thread names itself); threads that name none use the process default.
void SetThreadTraceSource(quint8 source);
// The sender of requests from threads that named none (the window: Page,
// the command-line tool: Tool).
void SetDefaultTraceSource(quint8 source);
quint8 CurrentTraceSource();

struct RTraceEntry
{
    // Characters kept of what was received or discarded; a line spewing
    // junk would otherwise fill the ring with 16,000 characters a record.
    // The longest answer of the protocol (a 255-cell pack) is far shorter.
    static constexpr qsizetype KeptChars = 4096;

    quint64 Sequence = 0;   // 1, 2, ... in the order the exchanges ended
    qint64 TimeMs = 0;      // when the request went out, ms since the epoch (UTC)
    qint32 RoundTripUs = 0; // from sending to the end of the reply (or the time-out);
                            // a wait for a quiet line before sending is not counted
    quint8 Address = 0;     // of the request
    quint8 Cid2 = 0;        // of the request
    quint8 Code = 0;        // the command's result code
    quint8 Source = TraceSource::Unknown;
    bool PortLost = false;       // the port was closed or lost: nothing was exchanged
    QByteArray Request;          // "~" .. CR as sent
    QByteArray Received;         // everything that arrived after the request, as it arrived
    QByteArray Discarded;        // what the line held before the request (thrown away)
    qsizetype ReceivedCount = 0; // characters that arrived; more than Received holds when cut
    qsizetype DiscardedCount = 0;

    double RoundTripMs() const { return RoundTripUs / 1000.0; }
};

// Counts of one command or one pack.
struct RTraceCounts
{
    quint32 Requests = 0;
    quint32 Successes = 0;
    std::map<quint8, quint32> Failures; // result code -> count
    qint64 TotalUs = 0;
    qint32 WorstUs = 0;
    qint64 LastFailureMs = 0; // 0: none since the reset

    void Add(const RTraceEntry &entry);
    double MeanMs() const { return Requests ? TotalUs / 1000.0 / Requests : 0.0; }
    double WorstMs() const { return WorstUs / 1000.0; }
};

struct RTraceStats
{
    std::map<quint8, RTraceCounts> ByCommand; // CID2 -> counts
    std::map<quint8, RTraceCounts> ByPack;    // address -> counts
    RTraceCounts Total;
    qint64 SinceMs = 0; // the last reset
};

class TLinkTrace
{
public:
    static constexpr std::size_t DefaultCapacity = 10000;
    // Called on the exchanging thread after each record, outside the lock.
    using Listener = std::function<void(const RTraceEntry &)>;

    explicit TLinkTrace(std::size_t capacity = DefaultCapacity);
    TLinkTrace(const TLinkTrace &) = delete;
    TLinkTrace &operator=(const TLinkTrace &) = delete;

    // Off: exchanges leave no record and are not counted.
    void SetEnabled(bool on) { On.store(on, std::memory_order_relaxed); }
    bool Enabled() const { return On.load(std::memory_order_relaxed); }

    // Moves the record into the ring (the oldest drops out when it is full)
    // and counts it; gives it its sequence number.
    void Record(RTraceEntry &&entry);

    std::size_t Capacity() const { return Ring.size(); }
    std::size_t Size() const;
    // The newest sequence number given (0: none yet).
    quint64 LastSequence() const;
    // The records after `sequence` still in the ring, oldest first.
    std::vector<RTraceEntry> Since(quint64 sequence) const;
    std::vector<RTraceEntry> Snapshot() const { return Since(0); }
    // Drops every record (the statistics stay).
    void Clear();

    RTraceStats Stats() const;
    void ResetStats();

    // One listener at a time; an empty one removes it.
    void SetListener(Listener listener);

private:
    mutable std::mutex Mutex;
    std::atomic<bool> On{true};
    std::vector<RTraceEntry> Ring;
    std::size_t Next = 0;  // where the next record goes
    std::size_t Count = 0; // records held
    quint64 Sequence = 0;
    RTraceStats Counts;
    std::shared_ptr<const Listener> Watch;
};

// The trace every TDevOper records into unless given another.
TLinkTrace &LinkTrace();
