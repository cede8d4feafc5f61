#include "cli/CliCsvLog.h"

#include "model/CsvFile.h"
#include "model/RealTimeColumns.h"

#include <QDir>

QString TCliCsvLog::Open()
{
    // Unbuffered: each row goes to the system in one write, and a failed
    // write reports the system's own reason.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return QStringLiteral("Cannot open file \"%1\". %2")
            .arg(QDir::toNativeSeparators(File.fileName()), File.errorString());
    }
    if (File.size() > 0)
        return {};
    return Write("\xEF\xBB\xBF" + CsvRecord(RealTimeColumns::Headers()).toUtf8());
}

QString TCliCsvLog::Append(const RPackAnalog &record)
{
    if (!RealTimeColumns::IsLogged(record))
        return {};
    return Write(CsvRecord(RealTimeColumns::RowTexts(record)).toUtf8());
}

QString TCliCsvLog::Write(const QByteArray &bytes)
{
    // A row reaches the file whole or not at all. When the disk fills up in
    // the middle of one, the rest is tried once more so the system names the
    // reason ("No space left on device"), and the file is cut back to its
    // last whole row, so a spreadsheet never reads half a row.
    const qint64 wholeRows = File.size();
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = File.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size())
        return {};
    const QString reason = File.errorString();
    if (written > 0 || File.size() > wholeRows)
        File.resize(wholeRows);
    return QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(File.fileName()), reason);
}
