#pragma once
// Times stamped by this PC as the JSON output carries them: ISO 8601 with the
// UTC offset of the PC's time zone at that moment ("2026-12-13T12:04:47+01:00"),
// so a log read elsewhere, or across a change to summer time, stays exact.

#include <QDateTime>
#include <QString>

namespace JsonTime {

// Whole seconds: "2026-12-13T12:04:47+01:00".
QString Text(const QDateTime &time);
// With milliseconds: "2026-12-13T12:04:47.311+01:00".
QString TextMs(qint64 msSinceEpoch);

} // namespace JsonTime
