#pragma once
// TEventLog: appends every alarm event to the day's events file in the data
// folder, "events_yyyymmdd.csv" (the day of the event), in the CSV
// conventions of the logs. Each event reaches the disk at once; a file of an
// earlier run of the same day grows. Widget-free.

#include "model/CsvFile.h"
#include "model/PackEvents.h"

#include <QDate>
#include <QString>

class TEventLog
{
public:
    explicit TEventLog(const QString &folder) : Folder(folder) { }

    // The file of a day.
    QString FileName(const QDate &day) const;
    // Empty text on success, else the error's message (the event is lost;
    // the next one tries again).
    QString Append(const RPackEvent &event);

private:
    QString Folder;
    QDate OpenDay;
    TCsvAppender File;
};
