#pragma once
// The controller's calendar clock: it runs on from the last time it was set,
// measured on the engine's own millisecond count (so tests can step it).
// Now() gives the calendar fields; its time zone carries no meaning.

#include <QDateTime>
#include <QTimeZone>

class TSimClock
{
public:
    void Set(const QDateTime &time, qint64 nowMs);
    QDateTime Now(qint64 nowMs) const;

private:
    QDateTime Base = QDateTime(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    qint64 BaseMs = 0;
};
