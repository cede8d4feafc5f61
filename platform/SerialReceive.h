#pragma once
// What the serial layer makes of the characters that reach it. Kept apart
// from the port handling so that tests and the fuzzer drive it with any
// sequence of arrivals.
//
// TReplyCollector gathers the reply of one exchange: input that was waiting
// before the request went out is discarded (Start), an adapter's echo of the
// request is dropped wherever it stands in front of the reply's "~" (line
// noise may come first), and the reply counts as complete once a "~" is
// followed by a CR far enough on to close the shortest frame.
//
// No exchange takes another request's answer, whatever its delay:
//  - Causality: an answer cannot start before its request has gone out, and
//    N characters take at least N character times on the line. A frame that
//    is complete earlier than that after the request went out began before
//    it: it answers an earlier request, so it is discarded (and kept in
//    Discarded() for the trace) and the collector goes on waiting.
//  - While an earlier answer may still be owed (after a time-out, or at the
//    start of a session), the collector takes the last frame that arrives
//    before the line falls quiet for TrailQuietMs: a late answer comes first,
//    the answer to this request behind it.
// Both work on the times the caller gives, so any transport (serial, network)
// gets the same rules by feeding its arrivals through here.
//
// TLineGuard keeps a late answer out of the next exchange: after an exchange
// ended without a complete reply, the next one first discards input until the
// line has been quiet for QuietMs (counted from the time-out or from the last
// character that arrived), at most LimitMs. At the start of a session the
// first exchange drains what an earlier process left on the line the same way
// (DrainQuietMs). A healthy exchange never waits.

#include <QByteArray>

#include <algorithm>

// How one exchange's arrivals are judged in time. Times in microseconds on
// one steady clock.
struct RReplyTiming
{
    qint64 SentUs = 0;       // when the request began to go out: no answer starts earlier
    double CharTimeUs = 0;   // one character on the line; 0: no pace to judge by
    bool PreferLast = false; // an earlier answer may still be owed
};

class TReplyCollector
{
public:
    // Characters the collector holds at most; more are line garbage.
    static constexpr qsizetype HeldLimit = 16000;
    static constexpr qsizetype ShortestFrame = 18;

    // A line may run up to this much faster than its nominal rate.
    static constexpr double RateTolerance = 0.95;
    static constexpr int TrailQuietMs = 150;

    // Begins the exchange of `request`: whatever arrived before is dropped.
    // With `keepArrived` every character appended is also kept as it came.
    void Start(const QByteArray &request, bool keepArrived = false, RReplyTiming timing = {});
    // Characters that arrived at `nowUs` (on the timing's clock; without a
    // time, no causality is judged).
    void Append(const char *data, qsizetype size, qint64 nowUs = -1);
    void Append(const QByteArray &bytes, qint64 nowUs = -1) { Append(bytes.constData(), bytes.size(), nowUs); }

    bool Complete() const;
    // The exchange may end at `nowUs`: a frame is complete and, while an
    // earlier answer may be owed, the line has been quiet for TrailQuietMs.
    bool Finished(qint64 nowUs) const;
    // Microseconds to go on listening at `nowUs` before Finished() can hold
    // with what has arrived (0 when it holds, -1 when no frame is complete).
    qint64 TrailLeftUs(qint64 nowUs) const;
    // Frames taken for an earlier request's answer, as they came.
    const QByteArray &Discarded() const { return Dropped; }
    int DiscardedFrames() const { return DroppedFrames; }
    // The reply as received, without the echo.
    const QByteArray &Text() const { return Received; }
    bool EchoDropped() const { return EchoGone; }
    // Everything appended since Start, echo and all (kept only when asked).
    const QByteArray &Arrived() const { return Raw; }

private:
    void DropEcho();
    // Start and end (CR) of the first complete frame at or after `from`.
    bool FindFrame(qsizetype from, qsizetype &start, qsizetype &end) const;
    // Applies the causality rule to the frames completed by the characters
    // from `freshFrom` on, which arrived at `nowUs`, and, while an answer
    // may be owed, keeps only the last complete frame.
    void Judge(qint64 nowUs, qsizetype freshFrom);
    void DropFront(qsizetype count);

    QByteArray Request;
    QByteArray Received;
    QByteArray Raw;
    QByteArray Dropped;
    RReplyTiming Timing;
    qint64 LastArrivalUs = 0;
    int DroppedFrames = 0;
    bool KeepRaw = false;
    bool EchoGone = false;
};

class TLineGuard
{
public:
    static constexpr int QuietMs = 1500;
    // A full receive buffer takes 4.2 s at 9600 baud; then the quiet time.
    static constexpr int LimitMs = 6000;
    // Quiet that ends the drain at the start of a session: answers an
    // earlier process left follow each other closer than this.
    static constexpr int DrainQuietMs = 300;

    // The exchange that ended at `nowMs` got no complete reply.
    void TimedOut(qint64 nowMs)
    {
        Armed = true;
        Owed = true;
        Quiet = QuietMs;
        LastActivityMs = nowMs;
    }
    // A session began at `nowMs` (the port opened): an earlier process may
    // have left answers on the way.
    void SessionStarted(qint64 nowMs)
    {
        Armed = true;
        Owed = true;
        Quiet = std::max(Quiet, DrainQuietMs);
        LastActivityMs = nowMs;
    }
    bool Needed() const { return Armed; }
    // An earlier answer may still come during the next exchange.
    bool AnswerOwed() const { return Owed; }
    // The exchange after the settling got its complete reply.
    void Answered() { Owed = false; }
    // Characters arrived (and were discarded) at `nowMs`.
    void Activity(qint64 nowMs) { LastActivityMs = nowMs; }
    // Milliseconds still to wait at `nowMs` for a guard that began at
    // `startMs`; 0 when the line is quiet enough or the bound is reached.
    qint64 WaitLeft(qint64 nowMs, qint64 startMs) const;
    void Done()
    {
        Armed = false;
        Quiet = 0;
    }

private:
    bool Armed = false;
    bool Owed = false;
    int Quiet = 0;
    qint64 LastActivityMs = 0;
};
