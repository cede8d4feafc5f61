#pragma once
// --trace FILE: every exchange of the run as one JSON line (the fields of
// TraceFormat::Json), appended to the file as the exchange ends and flushed
// at once, so a run that is cut off keeps what it sent and received.

#include <QFile>
#include <QString>

class TCliTraceFile
{
public:
    TCliTraceFile() = default;
    ~TCliTraceFile();
    TCliTraceFile(const TCliTraceFile &) = delete;
    TCliTraceFile &operator=(const TCliTraceFile &) = delete;

    // Opens the file for appending and starts writing; an error text when it cannot.
    QString Open(const QString &path);
    // The first write error, if any.
    QString Error() const { return WriteError; }

private:
    QFile File;
    QString WriteError;
};
