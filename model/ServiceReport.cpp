/*
 * Fills a service report by reading, one command at a time, each section whose last read did not
 * succeed. Calling ReadMissing again therefore retries only the failures, and keeps the sections
 * already read, including those the caller filled in beforehand. Each read's result code and time
 * go into the section's RReportRead through Take. The alarm-record download steps a THistoryFetch
 * until it is done, and the records are then condensed per alarm code.
 */
#include "model/ServiceReport.h"

#include "model/DevInfo.h"
#include "model/HistoryFetch.h"

#include <QThread>

#include <algorithm>
#include <map>
#include <tuple>

namespace ServiceReport {

namespace {

// Device times compare field by field from year down to second, by the tuple's lexicographic
// order.
auto timeKey(const RDeviceTime &t) { return std::make_tuple(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second); }

void notify(const TProgress &progress, Step step, int records = 0)
{
    // Progress is optional; an empty function is not called.
    if (progress)
        progress(step, records);
}

void readIdentity(TDevInfo &dev, RServiceReport &r)
{
    if (!r.DeviceRead.Ok())
        r.DeviceRead.Take(dev.ReadDevInfo(r.Address, r.DeviceName, r.SoftwareVersion, r.Manufacturer));
    if (!r.CodeRead.Ok()) {
        r.CodeRead.Take(dev.ReadBarCode(r.Address, r.Pack, r.DeviceCode));
        // The code is kept without surrounding whitespace, whatever the read's result.
        r.DeviceCode = r.DeviceCode.trimmed();
    }
}

void readLive(TDevInfo &dev, RServiceReport &r)
{
    if (!r.AnalogRead.Ok()) {
        // The record is copied out even when the poll failed; AnalogRead tells whether it is
        // fresh.
        const quint8 code = dev.PollAnalog(r.Address, r.Pack);
        r.Analog = dev.GetAnalog(r.Pack);
        r.AnalogRead.Take(code);
    }
    if (!r.AlarmRead.Ok()) {
        const quint8 code = dev.PollAlarm(r.Address, r.Pack);
        r.Alarm = dev.GetAlarm(r.Pack);
        r.AlarmRead.Take(code);
    }
}

void readConfiguration(TDevInfo &dev, RServiceReport &r)
{
    if (!r.CapacityRead.Ok())
        r.CapacityRead.Take(dev.ReadCapacity(r.Address, r.Pack, r.DesignMah, r.FullMah, r.RemainMah));
    if (!r.DischargeRead.Ok())
        r.DischargeRead.Take(dev.ReadDischargeAccumulating(r.Address, r.Pack, r.AccumulatedAh, r.AccumulatedKWh));
}

} // namespace

void ReadMissing(TDevInfo &dev, RServiceReport &r, const TProgress &progress)
{
    notify(progress, Step::Identity);
    readIdentity(dev, r);
    notify(progress, Step::Clock);
    if (!r.ClockRead.Ok())
        r.ClockRead.Take(dev.ReadDateTime(r.Address, r.PackClock));
    notify(progress, Step::Live);
    readLive(dev, r);
    notify(progress, Step::Parameters);
    if (!r.ParametersRead.Ok()) {
        r.Parameters = dev.FreshParameters(r.Pack);
        r.ParametersRead.Take(dev.ReadParameter(r.Address, r.Pack, r.Parameters));
    }
    notify(progress, Step::Configuration);
    readConfiguration(dev, r);
    // Records are read only on request, and the Records step is reported only then.
    if (r.WithRecords && !r.RecordsRead.Ok()) {
        notify(progress, Step::Records);
        std::vector<RHistoryRecord> records;
        const quint8 code = DownloadAlarmRecords(dev, r.Address, r.Pack, records,
                                                 [&](int count) { notify(progress, Step::Records, count); });
        r.RecordsRead.Take(code);
        r.RecordCount = int(records.size());
        r.AlarmCodes = SummariseAlarmRecords(records);
    }
    // A report keeps its first creation time across repeated calls.
    if (!r.Created.isValid())
        r.Created = QDateTime::currentDateTime();
}

std::vector<RAlarmCodeCount> SummariseAlarmRecords(const std::vector<RHistoryRecord> &records)
{
    std::map<quint8, RAlarmCodeCount> byCode;
    for (const RHistoryRecord &record : records) {
        // try_emplace creates an entry only for a new code; fresh is true just then, so First and
        // Last are seeded from this record.
        auto [it, fresh] = byCode.try_emplace(record.AlarmCode);
        RAlarmCodeCount &c = it->second;
        if (fresh) {
            c.Code = record.AlarmCode;
            c.First = record.Time;
            c.Last = record.Time;
        }
        ++c.Count;
        // Order comes from the time keys, not the list: records at 10:05, 09:00 and 11:30 give
        // First 09:00 and Last 11:30.
        if (timeKey(record.Time) < timeKey(c.First))
            c.First = record.Time;
        if (timeKey(c.Last) < timeKey(record.Time))
            c.Last = record.Time;
    }
    std::vector<RAlarmCodeCount> summary;
    summary.reserve(byCode.size());
    // std::map iterates by ascending key, so the summary comes out sorted by alarm code.
    for (const auto &[code, count] : byCode)
        summary.push_back(count);
    return summary;
}

quint8 DownloadAlarmRecords(TDevInfo &dev, quint8 address, quint8 pack, std::vector<RHistoryRecord> &records,
                            const std::function<void(int)> &progress)
{
    THistoryFetch fetch;
    while (!fetch.Done()) {
        // A repeated request waits as the record pages' tick does.
        if (fetch.Step == THistoryFetch::StepRepeat)
            QThread::msleep(THistoryFetch::RetryPauseMs);
        // Each attempt starts from a cleared record, so a failed read carries no values over from
        // the previous record.
        RHistoryRecord record = TDevInfo::ClearAlarmRecord(pack);
        const quint8 result = dev.ReadAlarmData(address, pack, fetch.Step, fetch.EndFlag, fetch.Status, record);
        // Only records the fetch accepts are kept and counted; the fetch's step, end flag and
        // status then shape the next request.
        if (fetch.Take(result)) {
            records.push_back(record);
            if (progress)
                progress(int(records.size()));
        }
    }
    // Returns 0 unless the fetch ended failed, then its last result code.
    return fetch.Failed() ? fetch.LastResult() : quint8(0);
}

std::vector<RPackEvent> EventsOfPack(std::vector<RPackEvent> events, quint8 pack)
{
    // The list is taken by value, so the caller's list is untouched; events of other packs are
    // dropped.
    std::erase_if(events, [pack](const RPackEvent &e) { return e.PackNo != pack; });
    // stable_sort keeps events with equal times in their incoming order.
    std::stable_sort(events.begin(), events.end(),
                     [](const RPackEvent &a, const RPackEvent &b) { return a.Time < b.Time; });
    return events;
}

} // namespace ServiceReport
