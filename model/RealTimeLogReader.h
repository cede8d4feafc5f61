#pragma once
// Reads back a real-time data log written by this program (the log pages or
// the command-line tool's poll --csv), in any of the three languages'
// headers, as analog records for the trend view and the cell overview.
// A file is taken only when its header has the log's layout; anything else
// is refused whole. Widget-free.

#include "core/UPSDef.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct RLogContents
{
    enum Kind : quint8 {
        Read,       // Records holds the file's records, oldest first
        NotALog,    // the file is not a real-time log; nothing read
        Unreadable, // the file could not be opened; Error holds why
        Stopped,    // the caller stopped the reading; nothing kept
    };
    Kind Result = NotALog;
    QString Error;
    QList<RPackAnalog> Records;
    int SkippedRows = 0;    // damaged rows left out
    bool Truncated = false; // more than MaxLogRecords rows; the first ones are kept
};

namespace RealTimeLogReader {

constexpr int MaxLogRecords = 200000;

// The header has the log's column layout (the titles that every language shares).
bool IsLogHeader(const QStringList &fields);
// One data row as a record; false for a row that is not a logged record.
bool ParseRow(const QStringList &fields, RPackAnalog &record);

// Called every ProgressRows rows with the count of rows read so far; the
// reading goes on while it returns true.
using ProgressCall = std::function<bool(int rows)>;
constexpr int ProgressRows = 2000;

RLogContents Read(const QString &fileName, const ProgressCall &progress = {});
// The same from an open device (the file's bytes).
RLogContents ReadFrom(QIODevice &device, const ProgressCall &progress = {});

} // namespace RealTimeLogReader
