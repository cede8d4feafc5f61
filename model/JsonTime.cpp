/*
 * Builds ISO 8601 texts from local time with the offset written out by hand; an invalid time gives
 * empty text.
 */
#include "model/JsonTime.h"

namespace {

QString offsetText(int seconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // Seconds truncate to minutes, then split: 19800 gives "+05:30", -3600 gives "-01:00".
    const int minutes = qAbs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString format(const QDateTime &time, const QString &pattern)
{
    if (!time.isValid())
        return {};
    // Taking the offset after the local conversion matches that moment's zone rules.
    const QDateTime local = time.toLocalTime();
    return local.toString(pattern) + offsetText(local.offsetFromUtc());
}

} // namespace

namespace JsonTime {

QString Text(const QDateTime &time) { return format(time, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")); }

QString TextMs(qint64 msSinceEpoch)
{
    return format(QDateTime::fromMSecsSinceEpoch(msSinceEpoch), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

} // namespace JsonTime
