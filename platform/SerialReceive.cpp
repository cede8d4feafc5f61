#include "platform/SerialReceive.h"

#include <algorithm>

void TReplyCollector::Start(const QByteArray &request, bool keepArrived, RReplyTiming timing)
{
    Request = request;
    Received.clear();
    Raw.clear();
    Dropped.clear();
    Timing = timing;
    LastArrivalUs = timing.SentUs;
    DroppedFrames = 0;
    KeepRaw = keepArrived;
    EchoGone = false;
}

void TReplyCollector::Append(const char *data, qsizetype size, qint64 nowUs)
{
    if (!data || size <= 0)
        return;
    const qsizetype before = Received.size();
    Received.append(data, std::min(size, std::max<qsizetype>(0, HeldLimit - Received.size())));
    if (KeepRaw)
        Raw.append(data, std::min(size, std::max<qsizetype>(0, HeldLimit - Raw.size())));
    const qsizetype appended = Received.size() - before;
    DropEcho();
    if (nowUs >= 0) {
        LastArrivalUs = nowUs;
        // Where this piece begins, after an echo dropped in front of it.
        Judge(nowUs, std::max<qsizetype>(0, Received.size() - appended));
    }
}

bool TReplyCollector::FindFrame(qsizetype from, qsizetype &start, qsizetype &end) const
{
    for (start = Received.indexOf('~', from); start >= 0; start = Received.indexOf('~', start + 1)) {
        // A part of the echo that is still arriving is no reply.
        if (!EchoGone && Request.startsWith(Received.mid(start)))
            return false;
        end = Received.indexOf('\r', start);
        if (end < 0)
            return false;
        if (end - start + 1 >= ShortestFrame)
            return true;
    }
    return false;
}

void TReplyCollector::DropFront(qsizetype count)
{
    Dropped.append(Received.left(std::min(count, std::max<qsizetype>(0, HeldLimit - Dropped.size()))));
    Received.remove(0, count);
    ++DroppedFrames;
}

void TReplyCollector::Judge(qint64 nowUs, qsizetype freshFrom)
{
    qsizetype start = 0;
    qsizetype end = 0;
    while (FindFrame(0, start, end)) {
        // A frame is judged in time once, when its CR arrives. Everything
        // from its "~" to the last character that has come took at least its
        // characters' time on the line: a frame complete sooner after the
        // request went out began before it.
        if (end >= freshFrom && Timing.CharTimeUs > 0) {
            const auto lineUs = qint64(double(Received.size() - start) * Timing.CharTimeUs * RateTolerance);
            if (nowUs - lineUs < Timing.SentUs) {
                DropFront(end + 1);
                freshFrom = std::max<qsizetype>(0, freshFrom - (end + 1));
                continue;
            }
        }
        // While an answer may be owed, a later frame is this request's.
        qsizetype nextStart = 0;
        qsizetype nextEnd = 0;
        if (Timing.PreferLast && FindFrame(end + 1, nextStart, nextEnd)) {
            DropFront(end + 1);
            freshFrom = std::max<qsizetype>(0, freshFrom - (end + 1));
            continue;
        }
        return;
    }
}

void TReplyCollector::DropEcho()
{
    // Many RS-485 adapters send back what we sent, sometimes behind a few
    // characters of line noise. Only a copy that comes before any other "~"
    // is an echo; after that "~" it would be part of the reply.
    if (EchoGone || Request.isEmpty())
        return;
    const qsizetype at = Received.indexOf(Request);
    if (at < 0)
        return;
    if (Received.left(at).contains('~')) {
        EchoGone = true; // the reply started first: there is no echo to drop
        return;
    }
    Received.remove(at, Request.size());
    EchoGone = true;
}

bool TReplyCollector::Complete() const
{
    qsizetype start = 0;
    qsizetype end = 0;
    return FindFrame(0, start, end);
}

bool TReplyCollector::Finished(qint64 nowUs) const { return TrailLeftUs(nowUs) == 0; }

qint64 TReplyCollector::TrailLeftUs(qint64 nowUs) const
{
    if (!Complete())
        return -1;
    if (!Timing.PreferLast)
        return 0;
    return std::max<qint64>(0, LastArrivalUs + qint64(TrailQuietMs) * 1000 - nowUs);
}

qint64 TLineGuard::WaitLeft(qint64 nowMs, qint64 startMs) const
{
    if (!Armed)
        return 0;
    const qint64 quietLeft = Quiet - (nowMs - LastActivityMs);
    const qint64 limitLeft = LimitMs - (nowMs - startMs);
    return std::max<qint64>(0, std::min(quietLeft, limitLeft));
}
