#pragma once
// Comma-separated text files: the field quoting shared by every file the
// program writes, a writer that replaces a file only once it is complete,
// and the export of a table (any item model) as a CSV file.
//
// Files are UTF-8 with CR LF line ends. A field that holds a comma, a double
// quote or a line break is enclosed in double quotes with its quotes doubled,
// as spreadsheet programs expect, so a record never gains a column.

#include <QSaveFile>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// The text as one CSV field: control characters other than CR and LF
// dropped, otherwise unchanged unless it holds a comma, a double quote, CR
// or LF.
QString CsvField(const QString &text);
// The fields joined by "," and ended by CR LF.
QString CsvRecord(const QStringList &fields);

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
