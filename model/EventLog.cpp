/*
 * Writes alarm events into one CSV file per day, reopening whenever an event's date differs from
 * the open file's.
 */
#include "model/EventLog.h"

#include <QDir>

QString TEventLog::FileName(const QDate &day) const
{
    return QDir(Folder).filePath(QStringLiteral("events_%1.csv").arg(day.toString(QStringLiteral("yyyyMMdd"))));
}

QString TEventLog::Append(const RPackEvent &event)
{
    const QDate day = event.Time.date();
    if (!File.IsOpen() || day != OpenDay) {
        QDir().mkpath(Folder);
        if (const QString error = File.OpenToGrow(FileName(day), PackEvents::CsvHeader()); !error.isEmpty()) {
            // Closing keeps IsOpen false, so the next event retries the open.
            File.Close();
            return error;
        }
        OpenDay = day;
    }
    return File.Append(PackEvents::CsvFields(event));
}
