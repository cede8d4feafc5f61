/*
 * Opens the log through TCsvAppender with the real-time headers, then appends one row per logged
 * record.
 */
#include "cli/CliCsvLog.h"

#include "model/RealTimeColumns.h"

QString TCliCsvLog::Open() { return File.OpenToGrow(FileName, RealTimeColumns::Headers()); }

QString TCliCsvLog::Append(const RPackAnalog &record)
{
    if (!RealTimeColumns::IsLogged(record))
        return {};
    return File.Append(RealTimeColumns::RowTexts(record));
}
