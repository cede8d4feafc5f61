/*
 * Turns rows of text into CSV records with comma separators, CRLF line ends and doubled quotes
 * inside quoted fields, and writes them to files in two ways. TCsvWriter builds a whole file at
 * once: it starts with a UTF-8 byte-order mark and commits the file only in Finish. WriteGridFile
 * and SaveGrid feed it an item model's header and display texts row by row. TCsvAppender keeps a
 * file open and adds one record at a time, syncing at intervals and cutting back any half-written
 * record. CsvSplitRecord reads one record back into fields.
 */
#include "model/CsvFile.h"

#include "platform/FileSync.h"
#include "platform/RegularFile.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

// A field needs quotes when it holds a separator, a quote or a line break.
bool needsQuotes(const QString &text)
{
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

QStringList GridHeaderTexts(const QAbstractItemModel &grid)
{
    QStringList texts;
    const int columns = grid.columnCount();
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts << grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

QStringList GridRowTexts(const QAbstractItemModel &grid, int row)
{
    QStringList texts;
    const int columns = grid.columnCount();
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts << grid.index(row, c).data(Qt::DisplayRole).toString();
    return texts;
}

QString CsvField(const QString &field)
{
    // Control characters (escape, bell, the C1 controls 0x80-0x9F, ...) that
    // a controller's texts may carry do not go into a cell; line breaks stay,
    // quoted.
    QString text = field;
    // A tab is removed as well; for example, "a", escape, "b" becomes "ab".
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != u'\r' && c != u'\n') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    // Quotes inside the field are doubled: say "hi" becomes "say ""hi""".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QStringList CsvSplitRecord(QStringView line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes, a doubled quote yields one quote, a single quote ends the quoted part,
        // and commas stay in the field.
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < line.size() && line[i + 1] == u'"')
                field += line[++i];
            else
                quoted = false;
        } else if (c == u'"') {
            // A quote anywhere outside quotes opens a quoted part, and the quote itself is not
            // kept.
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so an empty line gives one empty field and a trailing comma
    // gives an empty last field; a,"b,""c""" splits into a and b,"c".
    fields << field;
    return fields;
}

QString CsvRecord(const QStringList &fields)
{
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += u',';
        record += CsvField(fields[i]);
    }
    return record + QStringLiteral("\r\n");
}

TCsvWriter::TCsvWriter(const QString &fileName, bool byteOrderMark) : File(fileName)
{
    // A FIFO or device of that name is not replaced by a file nor written to.
    if (const QString problem = RegularFile::Problem(fileName); !problem.isEmpty()) {
        Error = QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), problem);
        return;
    }
    if (!File.open(QIODevice::WriteOnly)) {
        Error = ErrorText(QStringLiteral("Cannot create file"));
        return;
    }
    // A short write of the mark sets WriteFailed, which makes WriteRecord do nothing and lets
    // Finish report the failure.
    if (byteOrderMark)
        WriteFailed = File.write(ByteOrderMark, 3) != 3;
}

void TCsvWriter::WriteRecord(const QStringList &fields)
{
    // After the first failure every later record is skipped, and Finish reports it.
    if (!Error.isEmpty() || WriteFailed)
        return;
    const QByteArray bytes = CsvRecord(fields).toUtf8();
    WriteFailed = File.write(bytes) != bytes.size();
}

QString TCsvWriter::Finish()
{
    if (!Error.isEmpty())
        return Error;
    // A failed write leaves only "Unknown error" behind; the flush that
    // fails after it carries the system's message (disk full, ...).
    const bool flushed = File.flush();
    // commit is reached only when every write and the flush succeeded; on any failure, the file
    // being written is discarded with cancelWriting.
    if (WriteFailed || !flushed || !File.commit()) {
        Error = ErrorText(QStringLiteral("Cannot write file"));
        File.cancelWriting();
    }
    return Error;
}

QString TCsvWriter::ErrorText(const QString &what) const
{
    return QStringLiteral("%1 \"%2\". %3").arg(what, QDir::toNativeSeparators(File.fileName()), File.errorString());
}

bool GridHasData(const QAbstractItemModel &grid) { return grid.rowCount() > 0; }

bool GridHasFirstCell(const QAbstractItemModel &grid)
{
    // SaveGrid needs a non-empty top-left cell, while WriteGridFile needs only one row.
    return GridHasData(grid) && grid.columnCount() > 0 && !grid.index(0, 0).data(Qt::DisplayRole).toString().isEmpty();
}

RGridWrite WriteGridFile(const QAbstractItemModel &grid, const QString &fileName)
{
    if (!GridHasData(grid))
        return {RGridWrite::NoData, {}};
    // Every grid file starts with a byte-order mark and the header row, followed by one record per
    // model row.
    TCsvWriter writer(fileName, true);
    writer.WriteRecord(GridHeaderTexts(grid));
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r)
        writer.WriteRecord(GridRowTexts(grid, r));
    const QString error = writer.Finish();
    if (!error.isEmpty())
        return {RGridWrite::Failed, error};
    return {RGridWrite::Written, {}};
}

RGridWrite SaveGrid(const QAbstractItemModel &grid, const QString &fileName)
{
    if (!GridHasFirstCell(grid))
        return {RGridWrite::NoData, {}};
    return WriteGridFile(grid, fileName);
}

TCsvAppender::~TCsvAppender() { Close(); }

bool TCsvAppender::Open(const QString &fileName)
{
    Close();
    WriteFailed = false;
    File = std::make_unique<QFile>(fileName);
    Name = fileName;
    // This truncates an existing file; the result of the mark's write is kept only in WriteFailed.
    if (!RegularFile::Open(*File, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered).isEmpty()) {
        File.reset();
        return false;
    }
    LastSync = QDateTime::currentMSecsSinceEpoch();
    Write(QByteArray(ByteOrderMark));
    return true;
}

QString TCsvAppender::OpenToGrow(const QString &fileName, const QStringList &header)
{
    Close();
    WriteFailed = false;
    File = std::make_unique<QFile>(fileName);
    Name = fileName;
    if (const QString reason =
            RegularFile::Open(*File, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        !reason.isEmpty()) {
        const QString error =
            QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason);
        File.reset();
        return error;
    }
    LastSync = QDateTime::currentMSecsSinceEpoch();
    // A file that already holds data gets neither a second mark nor a second header, so new
    // records follow its last one.
    if (File->size() > 0)
        return {};
    return Write(ByteOrderMark + CsvRecord(header).toUtf8());
}

bool TCsvAppender::IsOpen() const { return File != nullptr; }

QString TCsvAppender::FileName() const { return File ? Name : QString(); }

QString TCsvAppender::Append(const QStringList &fields)
{
    if (!File)
        return QStringLiteral("Cannot write file: not open");
    const QString error = Write(CsvRecord(fields).toUtf8());
    // The sync runs at most once per SyncIntervalMs, on the first append after the interval has
    // passed.
    if (QDateTime::currentMSecsSinceEpoch() - LastSync >= SyncIntervalMs)
        Sync();
    return error;
}

QString TCsvAppender::Write(const QByteArray &bytes)
{
    // Unbuffered: the bytes go to the system in one write. When the disk
    // fills up in the middle of them, the rest is tried once more so the
    // system names the reason ("No space left on device"), and the file is
    // cut back to its last whole record, so a spreadsheet never reads half a
    // row.
    const qint64 whole = File->size();
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = File->write(bytes.constData() + written, bytes.size() - written);
        // A zero or negative result ends the loop, and the partial count stays in written.
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size())
        return {};
    WriteFailed = true;
    const QString reason = File->errorString();
    // Any bytes of the failed record are cut off by resizing the file back to its size before the
    // write.
    if (written > 0 || File->size() > whole)
        File->resize(whole);
    return QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(Name), reason);
}

void TCsvAppender::Sync()
{
    LastSync = QDateTime::currentMSecsSinceEpoch();
    FileSync::SyncData(*File);
}

bool TCsvAppender::Close()
{
    // With no file open, this still reports whether the last open file had a failed write; Open
    // and OpenToGrow reset that flag.
    if (!File)
        return !WriteFailed;
    // Syncs before closing, so records written since the last interval sync are synced too.
    Sync();
    File->close();
    File.reset();
    return !WriteFailed;
}
