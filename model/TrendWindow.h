#pragma once
// RTrendWindow: the span of time the trends show and how it moves. While
// following, its end is the newest sample and its length the chosen span
// (or the whole data); zooming about a time and panning stop following. A
// zoom keeps its span between MinimumSpanMs and the larger of the data's
// length and the chosen span, and a zoom or a pan keeps the view on the
// data: a window shorter than the data stays inside it, a longer one keeps
// all of it in sight. Times are ms since the epoch.
//
// Widget-free: the trends page keeps one, feeds it the data's ends and
// hands it to its charts.

#include <QtGlobal>

class RTrendWindow
{
public:
    static constexpr qint64 MinimumSpanMs = 10 * 1000;

    // The times of the first and the last sample shown; 0 and 0 when there
    // is none (then zoom and pan are not held to the data).
    void SetData(qint64 first, qint64 last);
    // The span kept while following; 0: the whole data.
    void SetSpan(qint64 spanMs) { Span = spanMs; }
    qint64 ChosenSpan() const { return Span; }
    void SetFollowing(bool following) { Follow = following; }
    bool Following() const { return Follow; }

    // While following: ends at the newest sample (at `now` without data)
    // and reaches back by the chosen span, or to the first sample but at
    // least MinimumSpanMs for the whole data.
    void Update(qint64 now);
    // The last chosen span of the data, not before its first sample, without
    // following (a log: its data does not grow).
    void ShowDataEnd();
    // factor < 1 zooms in, > 1 out; `around` keeps its place in the window.
    void Zoom(double factor, qint64 around);
    void Pan(qint64 byMs);

    qint64 From() const { return Start; }
    qint64 To() const { return End; }
    qint64 Length() const { return End - Start; }
    // The longest span a zoom out reaches.
    qint64 LargestSpan() const;

    bool operator==(const RTrendWindow &) const = default;

private:
    bool HasData() const { return Last != 0; }
    // Moves the window (keeping its length) onto the data.
    void KeepOnData();

    qint64 First = 0;
    qint64 Last = 0;
    qint64 Span = 5 * 60 * 1000;
    bool Follow = true;
    qint64 Start = 0;
    qint64 End = 0;
};
