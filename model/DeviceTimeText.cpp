/*
 * Formats a controller clock reading as zero-padded text; each field is printed as stored, with no
 * range check or conversion.
 */
#include "model/DeviceTimeText.h"

QString DeviceTimeText(const RDeviceTime &time)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(time.Year, 4, 10, QLatin1Char('0'))
        .arg(time.Month, 2, 10, QLatin1Char('0'))
        .arg(time.Day, 2, 10, QLatin1Char('0'))
        .arg(time.Hour, 2, 10, QLatin1Char('0'))
        .arg(time.Minute, 2, 10, QLatin1Char('0'))
        .arg(time.Second, 2, 10, QLatin1Char('0'));
}
