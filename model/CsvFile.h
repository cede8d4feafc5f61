#pragma once
// Comma-separated text files: the field quoting shared by every file the
// program writes, a writer that replaces a file only once it is complete,
// and the export of a table (any item model) as a CSV file.
//
// Files are UTF-8 with CR LF line ends. A field that holds a comma, a double
// quote or a line break is enclosed in double quotes with its quotes doubled,
// as spreadsheet programs expect, so a record never gains a column.

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

class QAbstractItemModel;

// The text as one CSV field: control characters (C0 other than CR and LF,
// DEL, C1) dropped, otherwise unchanged unless it holds a comma, a double quote, CR
// or LF.
QString CsvField(const QString &text);
// The fields joined by "," and ended by CR LF.
QString CsvRecord(const QStringList &fields);
// The fields of one line written by CsvRecord (without its line end): the
// reverse of CsvField, quotes removed and doubled quotes made single.
QStringList CsvSplitRecord(QStringView line);

// Writes records to a temporary file beside the target and renames it into
// place on Finish, so a failed write never leaves a truncated file where a
// good one was. The first error stops all further writing; Finish reports it.
class TCsvWriter
{
public:
    // byteOrderMark: start the file with the UTF-8 byte-order mark.
    TCsvWriter(const QString &fileName, bool byteOrderMark);

    void WriteRecord(const QStringList &fields);
    // Empty text when the file is in place, else the error's message; the
    // target is unchanged then.
    QString Finish();

private:
    QString ErrorText(const QString &what) const;

    QSaveFile File;
    bool WriteFailed = false;
    QString Error;
};

// Appends records to a file as they arrive, for a log that must survive a
// crash: each record reaches the system at once in one write (a killed
// program loses nothing written), and the file is forced to the disk at most
// SyncIntervalMs after a record (a power loss loses at most that much). A
// record goes in whole or not at all: a write cut short (a full disk) is cut
// back to the last whole record, and the next record is tried again, so a
// caller that keeps what failed can write it once space returns. The file
// starts with the byte-order mark, as WriteGridFile's do.
//
// Two kinds of file:
// - Open: a new file that its owner fills in order (the log pages keep the
//   rows not yet written and write them first).
// - OpenToGrow: a file that only grows and that several runs may fill (the
//   events file, poll --csv). An existing file keeps its rows; a new or
//   empty one gets the header row.
// Only regular files are opened: a FIFO or device of that name is refused.
class TCsvAppender
{
public:
    static constexpr int SyncIntervalMs = 3000;

    TCsvAppender() = default;
    ~TCsvAppender();
    TCsvAppender(const TCsvAppender &) = delete;
    TCsvAppender &operator=(const TCsvAppender &) = delete;

    // Creates the file (replacing one of that name). False when it cannot.
    bool Open(const QString &fileName);
    // Opens the file for appending, writing the header when it is empty.
    // Empty text on success, else the error's message.
    QString OpenToGrow(const QString &fileName, const QStringList &header);
    bool IsOpen() const;
    // Empty text when the record was written, else the error's message with
    // the system's reason.
    QString Append(const QStringList &fields);
    // Forces what was written to the disk and closes the file. False when
    // any write failed since the file was opened.
    bool Close();
    bool Failed() const { return WriteFailed; }
    QString FileName() const;

private:
    QString Write(const QByteArray &bytes);
    void Sync();

    std::unique_ptr<QFile> File;
    QString Name;
    bool WriteFailed = false;
    qint64 LastSync = 0;
};

// The horizontal header texts of a table, and the display texts of one row.
QStringList GridHeaderTexts(const QAbstractItemModel &grid);
QStringList GridRowTexts(const QAbstractItemModel &grid, int row);

// Outcome of writing a table.
struct RGridWrite
{
    enum Kind : quint8 {
        Written, // the file is in place
        NoData,  // nothing to write; no file was touched
        Failed,  // Error holds the message; an existing file is unchanged
    };
    Kind Result = Written;
    QString Error;
};

// True when the table has a data row below its header.
bool GridHasData(const QAbstractItemModel &grid);
// True when the table has a data row and the first cell of that row holds text.
bool GridHasFirstCell(const QAbstractItemModel &grid);

// Writes the table as CSV with a byte-order mark: first the horizontal header
// texts, then the display texts of every row, all columns. NoData when the
// table has no data row.
RGridWrite WriteGridFile(const QAbstractItemModel &grid, const QString &fileName);
// The rolling log's save: writes like WriteGridFile, but only when the first
// cell of the first data row holds text (NoData otherwise). Shows nothing;
// callers may ignore the result.
RGridWrite SaveGrid(const QAbstractItemModel &grid, const QString &fileName);
