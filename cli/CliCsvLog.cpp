#include "cli/CliCsvLog.h"

#include "model/CsvFile.h"
#include "model/RealTimeColumns.h"

#include <QDir>

QString TCliCsvLog::Open()
{
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append)) {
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
    // Each row reaches the file at once, so an interrupted run keeps its rows.
    if (File.write(bytes) != bytes.size() || !File.flush()) {
        return QStringLiteral("Cannot write file \"%1\". %2")
            .arg(QDir::toNativeSeparators(File.fileName()), File.errorString());
    }
    return {};
}
