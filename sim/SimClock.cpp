#include "sim/SimClock.h"

void TSimClock::Set(const QDateTime &time, qint64 nowMs)
{
    // The controller keeps plain calendar fields without a time zone; holding
    // them as UTC keeps daylight-saving jumps of the host out of the count.
    // Whole seconds only: the clock has no finer field.
    const QTime t = time.time();
    Base = QDateTime(time.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
    BaseMs = nowMs;
}

QDateTime TSimClock::Now(qint64 nowMs) const { return Base.addMSecs(nowMs - BaseMs); }
