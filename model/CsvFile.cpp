#include "model/CsvFile.h"

#include <QAbstractItemModel>
#include <QDir>

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

bool needsQuotes(const QString &text)
{
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

QStringList headerTexts(const QAbstractItemModel &grid)
{
    QStringList texts;
    const int columns = grid.columnCount();
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts << grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texts;
}

QStringList rowTexts(const QAbstractItemModel &grid, int row)
{
    QStringList texts;
    const int columns = grid.columnCount();
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts << grid.index(row, c).data(Qt::DisplayRole).toString();
    return texts;
}

} // namespace

QString CsvField(const QString &field)
{
    // Control characters (escape, bell, ...) that a controller's texts may
    // carry do not go into a cell; line breaks stay, quoted.
    QString text = field;
    text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\r' && c != u'\n') || c.unicode() == 0x7F; });
    if (!needsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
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
    if (!File.open(QIODevice::WriteOnly)) {
        Error = ErrorText(QStringLiteral("Cannot create file"));
        return;
    }
    if (byteOrderMark)
        WriteFailed = File.write(ByteOrderMark, 3) != 3;
}

void TCsvWriter::WriteRecord(const QStringList &fields)
{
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
    if (WriteFailed || !flushed || !File.commit()) {
        Error = ErrorText(QStringLiteral("Cannot write file"));
        File.cancelWriting();
    }
    return Error;
}

QString TCsvWriter::ErrorText(const QString &what) const
{
    return QStringLiteral("%1 \"%2\". %3")
        .arg(what, QDir::toNativeSeparators(File.fileName()), File.errorString());
}

bool GridHasData(const QAbstractItemModel &grid)
{
    return grid.rowCount() > 0;
}

bool GridHasFirstCell(const QAbstractItemModel &grid)
{
    return GridHasData(grid) && grid.columnCount() > 0
           && !grid.index(0, 0).data(Qt::DisplayRole).toString().isEmpty();
}

RGridWrite WriteGridFile(const QAbstractItemModel &grid, const QString &fileName)
{
    if (!GridHasData(grid))
        return {RGridWrite::NoData, {}};
    TCsvWriter writer(fileName, true);
    writer.WriteRecord(headerTexts(grid));
    const int rows = grid.rowCount();
    for (int r = 0; r < rows; ++r)
        writer.WriteRecord(rowTexts(grid, r));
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
