// libFuzzer target: arbitrary file bytes through the real-time log reader
// behind the trend page's "Open log" (RealTimeLogReader::ReadFrom): UTF-8
// decoding, line and field splitting with quotes, the header check in three
// languages and the parsing of every column into a record.

#include "model/RealTimeColumns.h"
#include "model/RealTimeLogReader.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const RLogContents contents = RealTimeLogReader::ReadFrom(buffer);
    if (contents.Records.size() > RealTimeLogReader::MaxLogRecords)
        __builtin_trap();
    if (contents.Result != RLogContents::Read && !contents.Records.isEmpty())
        __builtin_trap();
    // A record taken from the file is one the log could have written: its
    // row, read again, gives the same row.
    for (qsizetype i = 0; i < std::min<qsizetype>(contents.Records.size(), 4); ++i) {
        const QStringList row = RealTimeColumns::RowTexts(contents.Records[i]);
        RPackAnalog again;
        if (!RealTimeLogReader::ParseRow(row, again) || RealTimeColumns::RowTexts(again) != row)
            __builtin_trap();
    }
    return 0;
}
