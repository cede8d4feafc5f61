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
// TLineGuard keeps a late answer out of the next exchange: after an exchange
// ended without a complete reply, the next one first discards input until the
// line has been quiet for QuietMs (counted from the time-out or from the last
// character that arrived), at most LimitMs. A healthy exchange never waits.

#include <QByteArray>

class TReplyCollector
{
public:
    // Characters the collector holds at most; more are line garbage.
    static constexpr qsizetype HeldLimit = 16000;
    static constexpr qsizetype ShortestFrame = 18;

    // Begins the exchange of `request`: whatever arrived before is dropped.
    // With `keepArrived` every character appended is also kept as it came.
    void Start(const QByteArray &request, bool keepArrived = false);
    void Append(const char *data, qsizetype size);
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }

    bool Complete() const;
    // The reply as received, without the echo.
    const QByteArray &Text() const { return Received; }
    bool EchoDropped() const { return EchoGone; }
    // Everything appended since Start, echo and all (kept only when asked).
    const QByteArray &Arrived() const { return Raw; }

private:
    void DropEcho();

    QByteArray Request;
    QByteArray Received;
    QByteArray Raw;
    bool KeepRaw = false;
    bool EchoGone = false;
};

class TLineGuard
{
public:
    static constexpr int QuietMs = 1500;
    // A full receive buffer takes 4.2 s at 9600 baud; then the quiet time.
    static constexpr int LimitMs = 6000;

    // The exchange that ended at `nowMs` got no complete reply.
    void TimedOut(qint64 nowMs)
    {
        Armed = true;
        LastActivityMs = nowMs;
    }
    bool Needed() const { return Armed; }
    // Characters arrived (and were discarded) at `nowMs`.
    void Activity(qint64 nowMs) { LastActivityMs = nowMs; }
    // Milliseconds still to wait at `nowMs` for a guard that began at
    // `startMs`; 0 when the line is quiet enough or the bound is reached.
    qint64 WaitLeft(qint64 nowMs, qint64 startMs) const;
    void Done() { Armed = false; }

private:
    bool Armed = false;
    qint64 LastActivityMs = 0;
};
