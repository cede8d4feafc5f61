#pragma once
// The CSV file that poll --csv appends to: one row per logged analog record
// in the real-time log's column layout. A new (or empty) file starts with
// the UTF-8 byte-order mark and the header row; an existing one only grows,
// so several runs can fill one log. Rows are written whole: a write that
// fails part way (a full disk) is cut back to the last whole row and reports
// the system's reason.

#include "model/CsvFile.h"
#include "core/UPSDef.h"

#include <QString>

class TCliCsvLog
{
public:
    explicit TCliCsvLog(const QString &fileName) : FileName(fileName) { }

    // Opens the file for appending and writes the header when it is empty.
    // Empty text on success, else the error's message.
    QString Open();
    // Appends the record's row, unless it is a cleared record of a pack that
    // sent nothing. Empty text on success (or skip), else the error's message.
    QString Append(const RPackAnalog &record);

private:
    QString FileName;
    TCsvAppender File;
};
