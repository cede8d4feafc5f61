#include "cli/CliHistory.h"

#include "cli/CliInterrupt.h"
#include "model/CsvFile.h"
#include "model/HistoryFetch.h"
#include "model/HistoryColumns.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <vector>

namespace CliHistory {

namespace {

using HistoryColumns::Kind;

// One fetch command of the chosen kind, into `record`.
quint8 fetchOne(TCliSession &session, THistoryFetch &fetch, quint8 step, RHistoryRecord &record)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (o.Records == Kind::Alarm)
        return dev.ReadAlarmData(o.Address, o.Pack, step, fetch.EndFlag, fetch.Status, record);
    return dev.ReadWorkData(o.Address, o.Pack, step, fetch.EndFlag, fetch.Status, record);
}

RHistoryRecord emptyRecord(Kind kind, quint8 pack)
{
    return kind == Kind::Alarm ? TDevInfo::ClearAlarmRecord(pack) : TDevInfo::ClearDataRecord(pack);
}

// Waits before a repeated request as the record pages do, or until an interrupt.
void pauseBeforeRetry()
{
    QElapsedTimer since;
    since.start();
    while (!CliInterrupt::Requested() && since.elapsed() < THistoryFetch::RetryPauseMs)
        QThread::msleep(20);
}

// The code written into every row; a failed read leaves the column empty,
// and the user is told so.
QString readDeviceCode(TCliSession &session, const TCliOutput &out)
{
    QString code;
    const RCliOptions &o = session.Options();
    const quint8 result = session.Dev().ReadBarCode(o.Address, o.Pack, code);
    if (result == 0)
        return code.trimmed();
    const TTextOper texts;
    out.ErrorLine(texts
                      .GetTextOr(TextId::DeviceCodeNotRead,
                                 QStringLiteral("The device code could not be read (%1): its column stays empty."))
                      .arg(texts.GetErrorText(result)));
    return {};
}

QString writeFile(const QString &fileName, Kind kind, const std::vector<RHistoryRecord> &records,
                  const QString &deviceCode)
{
    TCsvWriter writer(fileName, true);
    writer.WriteRecord(HistoryColumns::Headers(kind));
    for (size_t i = 0; i < records.size(); ++i)
        writer.WriteRecord(HistoryColumns::RowTexts(kind, records[i], int(i) + 1, deviceCode));
    return writer.Finish();
}

void showProgress(TCliOutput &out, Kind kind, size_t count, const THistoryFetch &fetch)
{
    const QString name = TTextOper().GetText(kind == Kind::Alarm ? TextId::TabAlarmRecords : TextId::TabDataRecords);
    out.Progress(fetch.Retries() == 0
                     ? QStringLiteral("%1: %2").arg(name).arg(count)
                     : QStringLiteral("%1: %2 (retries %3)").arg(name).arg(count).arg(fetch.Retries()));
}

void report(const TCliOutput &out, const QString &fileName, size_t count, const THistoryFetch &fetch, bool complete)
{
    const QString path =
        fileName.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    if (out.Json()) {
        out.Object({{"records", qint64(count)},
                    {"file", path.isEmpty() ? QJsonValue() : QJsonValue(path)},
                    {"retries", fetch.Retries()},
                    {"complete", complete}});
        return;
    }
    const TTextOper texts;
    if (complete)
        out.Line(texts.GetText(TextId::ReadingFinished));
    // No stored records is an answer, not a failure: "0 records read", and no file.
    if (path.isEmpty())
        out.Line(texts.GetText(TextId::RecordsProgress).arg(count));
    else
        out.Line(QStringLiteral("%1: %2").arg(count).arg(path));
}

} // namespace

int Download(TCliSession &session, TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    // A long download must not end in a file that cannot be made.
    const QFileInfo target(o.File);
    if (!QFileInfo(target.absolutePath()).isDir()) {
        return out.Fail(QStringLiteral("Cannot create file \"%1\". The folder does not exist.")
                            .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
    const QString deviceCode = readDeviceCode(session, out);
    THistoryFetch fetch;
    std::vector<RHistoryRecord> records;
    bool interrupted = false;
    while (!fetch.Done()) {
        if (CliInterrupt::Requested()) {
            // The controller ends its transfer on the stop step; its answer does not matter.
            RHistoryRecord scratch = emptyRecord(o.Records, o.Pack);
            fetchOne(session, fetch, THistoryFetch::StepStop, scratch);
            interrupted = true;
            break;
        }
        if (fetch.Step == THistoryFetch::StepRepeat)
            pauseBeforeRetry();
        if (CliInterrupt::Requested())
            continue;
        RHistoryRecord record = emptyRecord(o.Records, o.Pack);
        const quint8 result = fetchOne(session, fetch, fetch.Step, record);
        // A port whose device went away and came back is found again before
        // the missing answer counts, as the poll does.
        if (result == ResultCode::NoResponse)
            session.Reopen();
        if (fetch.Take(result))
            records.push_back(record);
        showProgress(out, o.Records, records.size(), fetch);
    }
    out.EndProgress();

    QString written;
    if (!records.empty()) {
        if (const QString error = writeFile(o.File, o.Records, records, deviceCode); !error.isEmpty())
            return out.Fail(error);
        written = o.File;
    }
    const bool complete = !interrupted && fetch.Complete();
    report(out, written, records.size(), fetch, complete);
    if (fetch.Failed())
        return out.Fail(fetch.LastResult());
    if (interrupted)
        return out.Interrupted();
    return 0;
}

} // namespace CliHistory
