/*
 * Reads a CSV real-time log back into analog records. ReadFrom accepts the input only if its first
 * line passes IsLogHeader, which checks the unit endings of the translatable titles and the exact
 * design titles of the temperature and cell columns. Each later line is split and parsed by
 * ParseRow into a fresh record, and a row with any bad field is counted as skipped. Read only
 * opens the file and passes the device on. A progress callback can stop the read, and the number
 * of records kept is capped.
 */
#include "model/RealTimeLogReader.h"

#include "model/CsvFile.h"
#include "model/RealTimeColumns.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QTextStream>

namespace RealTimeLogReader {

namespace {

// Units that end the titles of columns 2 to 13 in every language.
constexpr std::array<const char *, RealTimeColumns::TitledColumns - 2> TitleSuffixes{
    "(V)", "(A)", "SOC%", "SOH%", "(Ah)", "(Ah)", "", "(mV)", "(mV)", "(V)", "(kΩ)", "(kΩ)",
};

constexpr int ColumnPack = 0;
constexpr int ColumnTime = 1;

bool toInt(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    // Whitespace around the number is dropped first; a failed conversion fails the check even
    // though value has been overwritten.
    value = text.trimmed().toInt(&ok);
    // Both bounds are inclusive, e.g. SOC accepts 0 to 255.
    return ok && value >= low && value <= high;
}

bool toDecimal(const QString &text, Decimal4 &value)
{
    const std::optional<Decimal4> parsed = Decimal4::Parse(text);
    if (parsed)
        value = *parsed;
    return parsed.has_value();
}

bool toOhms(const QString &text, float &ohms)
{
    Decimal4 kilo;
    if (!toDecimal(text, kilo))
        return false;
    // The column holds kΩ as RealTimeColumns writes it, so "250.0" becomes 250000 Ω.
    ohms = float(kilo.ToDouble() * 1000.0);
    return true;
}

bool isEmptyRow(const QStringList &fields)
{
    for (const QString &f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

bool IsLogHeader(const QStringList &fields)
{
    using namespace RealTimeColumns;
    // Column 0 reads "PackNo" in every language, since no text number replaces it.
    if (fields.size() != Count || fields[ColumnPack].trimmed() != QLatin1String("PackNo"))
        return false;
    // Translated titles differ by language, so only their trailing units are compared; column 8
    // has an empty suffix and so accepts any title.
    for (int c = 2; c < TitledColumns; ++c)
        if (!fields[c].trimmed().endsWith(QString::fromUtf8(TitleSuffixes[size_t(c - 2)])))
            return false;
    // The temperature and cell titles are never translated, so they must match exactly.
    for (int c = FirstTemperature; c < Count; ++c)
        if (fields[c].trimmed() != DefaultHeader(c))
            return false;
    return true;
}

bool ParseRow(const QStringList &f, RPackAnalog &r)
{
    using namespace RealTimeColumns;
    if (f.size() != Count)
        return false;
    // Clearing first means no value from a previous row can survive into this one.
    r = RPackAnalog{};
    int n = 0;
    // Pack numbers start at 1; 0 or anything above MaxPacks marks the row as not a record.
    if (!toInt(f[ColumnPack], 1, MaxPacks, n))
        return false;
    r.PackNo = quint8(n);
    r.UpdateTime = QDateTime::fromString(f[ColumnTime].trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!r.UpdateTime.isValid())
        return false;
    // Each && short-circuits, so the first bad field stops the parsing and the row is rejected;
    // values cast after a failure go unused because the result is false.
    bool ok = toDecimal(f[2], r.Voltage) && toDecimal(f[3], r.Current);
    ok = ok && toInt(f[4], 0, 255, n);
    r.SOC = quint8(n);
    ok = ok && toInt(f[5], 0, 255, n);
    r.SOH = quint8(n);
    ok = ok && toDecimal(f[6], r.RemainCapacity) && toDecimal(f[7], r.FullCapacity);
    ok = ok && toInt(f[8], 0, 65535, n);
    r.CycleCount = quint16(n);
    // Columns 9 and 10 (lowest and highest cell) follow from the cells.
    ok = ok && toDecimal(f[11], r.OutsideVoltage) && toOhms(f[12], r.PositiveInsulation)
        && toOhms(f[13], r.NegativeInsulation);
    for (int i = 0; ok && i < MaxTemperatures; ++i)
        ok = toDecimal(f[FirstTemperature + i], r.Temperature[size_t(i)]);
    // Cells are whole millivolts from 0 to 65535; an empty or fractional cell rejects the whole
    // row.
    for (int i = 0; ok && i < MaxCells; ++i) {
        ok = toInt(f[FirstCell + i], 0, 65535, n);
        r.CellVoltage[size_t(i)] = quint16(n);
    }
    return ok;
}

RLogContents Read(const QString &fileName, const ProgressCall &progress)
{
    RLogContents contents;
    QFile file(fileName);
    // A FIFO or device chosen as a log is refused, not waited on.
    if (const QString error = RegularFile::Open(file, QIODevice::ReadOnly); !error.isEmpty()) {
        contents.Result = RLogContents::Unreadable;
        contents.Error = error;
        return contents;
    }
    return ReadFrom(file, progress);
}

RLogContents ReadFrom(QIODevice &device, const ProgressCall &progress)
{
    RLogContents contents;
    QTextStream in(&device);
    in.setEncoding(QStringConverter::Utf8); // skips the byte-order mark
    QString line;
    // A line far longer than a full row cannot be one; stop before reading it all.
    constexpr qint64 MaxLine = 64 * 1024;
    // A missing or foreign first line leaves Result at NotALog with no records.
    if (!in.readLineInto(&line, MaxLine) || !IsLogHeader(CsvSplitRecord(line)))
        return contents;
    QList<RPackAnalog> records;
    int skipped = 0;
    int rows = 0;
    while (in.readLineInto(&line, MaxLine)) {
        // Every line after the header counts, blank ones too; the callback is asked every
        // ProgressRows lines, and a false answer discards everything read.
        if (progress && ++rows % ProgressRows == 0 && !progress(rows)) {
            contents.Result = RLogContents::Stopped;
            return contents;
        }
        const QStringList fields = CsvSplitRecord(line);
        if (isEmptyRow(fields))
            continue;
        RPackAnalog record;
        if (!ParseRow(fields, record)) {
            ++skipped;
            continue;
        }
        // The cap is checked after parsing, so Truncated is set only when a valid record exists
        // beyond the limit; a file of exactly MaxLogRecords records is not truncated.
        if (records.size() >= MaxLogRecords) {
            contents.Truncated = true;
            break;
        }
        records.append(record);
    }
    // A header over rows none of which is a record is no log either.
    if (records.isEmpty() && skipped > 0)
        return contents;
    // A header followed only by blank lines is still a log, read with zero records.
    contents.Result = RLogContents::Read;
    contents.Records = std::move(records);
    contents.SkippedRows = skipped;
    return contents;
}

} // namespace RealTimeLogReader
