/*
 * Moves the trends' time window: Update tracks the newest sample while following, ShowDataEnd
 * jumps to the data's end, and Zoom and Pan move it by hand and stop following. SetData must come
 * first, since these read First and Last, and a Last of 0 counts as no data.
 */
#include "model/TrendWindow.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>

void RTrendWindow::SetData(qint64 first, qint64 last)
{
    First = first;
    Last = last;
}

void RTrendWindow::Update(qint64 now)
{
    if (!Follow)
        return;
    End = HasData() ? Last : now;
    // With Span 0 the window reaches the first sample but spans at least MinimumSpanMs: data
    // covering 4 s gives Start = End - 10 s.
    Start = Span == 0 ? std::min(First, End - MinimumSpanMs) : End - Span;
    if (Start == 0) // no data: the whole of nothing
        Start = End - MinimumSpanMs;
}

void RTrendWindow::ShowDataEnd()
{
    Follow = false;
    End = Last;
    Start = Span == 0 ? First : std::max(First, Last - Span);
}

qint64 RTrendWindow::LargestSpan() const { return std::max({HasData() ? Last - First : 0, Span, MinimumSpanMs}); }

void RTrendWindow::Zoom(double factor, qint64 around)
{
    if (End <= Start || !(factor > 0) || !std::isfinite(factor))
        return;
    // A window longer than the largest span (a span chosen before) is not
    // shortened by zooming out.
    const double largest = double(std::max(LargestSpan(), Length()));
    const qint64 span = qint64(std::clamp(double(Length()) * factor, double(MinimumSpanMs), largest));
    around = std::clamp(around, Start, End);
    // The share keeps `around` at its fraction of the window: a 60 s window zoomed by 0.5 about
    // its 45 s point keeps that point at 3/4 of the new 30 s window.
    const double share = double(around - Start) / double(Length());
    Start = around - qint64(share * double(span));
    End = Start + span;
    Follow = false;
    KeepOnData();
}

void RTrendWindow::Pan(qint64 byMs)
{
    qint64 start = 0;
    qint64 end = 0;
    // A pan that would overflow qint64 leaves the window as it was.
    if (qAddOverflow(Start, byMs, &start) || qAddOverflow(End, byMs, &end))
        return;
    Start = start;
    End = end;
    Follow = false;
    KeepOnData();
}

void RTrendWindow::KeepOnData()
{
    if (!HasData())
        return;
    const qint64 length = Length();
    const qint64 latest = Last - length; // the start that ends at the last sample
    Start = std::clamp(Start, std::min(First, latest), std::max(First, latest));
    End = Start + length;
}
