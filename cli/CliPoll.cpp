/*
 * Drives polling: Sweep walks the (pack, address) pairs of the sweep targets, reads analog values
 * then alarm state of each, and hands every result to a caller's sink, pacing sweeps by the
 * interval. Run is poll's own sink: it prints each result and its new alarm events, appends the
 * analog record to the CSV log, and turns log failure, interrupt or failed commands into the exit
 * status. The interrupt flag is checked before each sweep, before each pack and while waiting.
 */
#include "cli/CliPoll.h"

#include "cli/CliCsvLog.h"
#include "cli/CliEvents.h"
#include "cli/CliInterrupt.h"
#include "link/LinkTrace.h"
#include "model/TraceFormat.h"
#include "cli/CliLiveReport.h"
#include "link/DevOper.h"
#include "model/PackEvents.h"
#include "model/TextOper.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace CliPoll {

namespace {

// Sleep slice between sweeps, so an interrupt is noticed within about this many milliseconds.
constexpr int SleepStepMs = 50;

} // namespace

std::vector<std::pair<quint8, quint8>> Packs(const RCliOptions &o)
{
    std::vector<std::pair<quint8, quint8>> packs;
    for (const RPackTarget &target : CliOptions::SweepTargets(o))
        packs.emplace_back(target.Pack, target.Address);
    return packs;
}

namespace {

// Waits until `ms` have passed since `since`, or an interrupt.
void waitUntil(const QElapsedTimer &since, int ms)
{
    // The remaining time is recomputed each slice: with 1000 ms asked and 970 elapsed, the last
    // sleep is 30 ms.
    while (!CliInterrupt::Requested() && since.elapsed() < ms)
        QThread::msleep(ulong(std::min<qint64>(SleepStepMs, ms - since.elapsed())));
}

void reportErrors(const TCliOutput &out, const RLivePoll &p)
{
    const QString prefix = QStringLiteral("Pack No. %1: ").arg(p.Analog.PackNo, 2, 10, QLatin1Char('0'));
    const TTextOper texts;
    if (p.AnalogResult != 0)
        out.ErrorLine(prefix + texts.GetErrorText(p.AnalogResult));
    if (p.AlarmResult != 0)
        out.ErrorLine(prefix + texts.GetErrorText(p.AlarmResult));
}

// One pack's cycle: analog values, then alarm state.
RLivePoll pollPack(TCliSession &session, quint8 pack, quint8 address)
{
    TDevInfo &dev = session.Dev();
    RLivePoll p;
    p.Address = address;
    p.AnalogResult = dev.PollAnalog(address, pack);
    // The port is reopened before the alarm command too, not only before the next pack.
    if (p.AnalogResult == ResultCode::NoResponse)
        session.Reopen();
    p.AlarmResult = dev.PollAlarm(address, pack);
    if (p.AlarmResult == ResultCode::NoResponse)
        session.Reopen();
    p.Analog = dev.GetAnalog(pack);
    p.Alarm = dev.GetAlarm(pack);
    // The alarm result, the later command, is the one left as the device's last result.
    dev.LastResult = p.AlarmResult;
    return p;
}

} // namespace

RSweepResult Sweep(TCliSession &session, const TCliOutput &out, const PackSink &sink, TSweepErrors errors)
{
    const RCliOptions &o = session.Options();
    RSweepResult result;
    const auto packs = Packs(o);
    // Count 0 loops until interrupted; otherwise exactly Count sweeps, e.g. Count 3 runs sweeps 0,
    // 1 and 2.
    for (int sweep = 0; (o.Count == 0 || sweep < o.Count) && !CliInterrupt::Requested(); ++sweep) {
        QElapsedTimer started;
        started.start();
        for (const auto &[pack, address] : packs) {
            if (CliInterrupt::Requested())
                break;
            const RLivePoll p = pollPack(session, pack, address);
            // The sink runs before errors are printed and counted, so a pack whose result stops
            // the run is still delivered and reported.
            const bool goOn = sink(p);
            if (errors == TSweepErrors::Print)
                reportErrors(out, p);
            result.AnyFailed = result.AnyFailed || p.AnalogResult != 0 || p.AlarmResult != 0;
            if (!goOn) {
                result.Stopped = true;
                return result;
            }
        }
        // No wait after the last sweep; the interval counts from the sweep's start, so the polling
        // time is part of it.
        if (o.Count == 0 || sweep + 1 < o.Count)
            waitUntil(started, o.IntervalMs);
    }
    return result;
}

int Run(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    std::unique_ptr<TCliCsvLog> log;
    if (!o.CsvFile.isEmpty()) {
        log = std::make_unique<TCliCsvLog>(o.CsvFile);
        if (const QString error = log->Open(); !error.isEmpty())
            return out.Fail(error);
    }
    QString logError;
    TPackEventDetector events;
    const RSweepResult r = Sweep(session, out, [&](const RLivePoll &p) {
        CliLiveReport::Print(out, p);
        // A failed read leaves a cleared state, which is no news of the pack.
        if (p.AlarmResult == 0)
            CliEvents::Print(out, events.Take(p.Alarm, QDateTime::currentDateTime()), p.Address);
        if (log)
            logError = log->Append(p.Analog);
        // A CSV write failure ends the sweep; its message is printed after the statistics.
        return logError.isEmpty();
    });
    if (o.Stats)
        PrintStats(out, LinkTrace().Stats());
    if (!logError.isEmpty())
        return out.Fail(logError);
    // Checked after the log error, so a failed log write still exits with 1.
    if (CliInterrupt::Requested())
        return out.Interrupted();
    return r.AnyFailed ? 1 : 0;
}

void PrintStats(const TCliOutput &out, const RTraceStats &stats)
{
    if (out.Json()) {
        out.Object({{"stats", TraceFormat::StatsJson(stats)}});
        return;
    }
    for (const QString &line : TraceFormat::StatsLines(stats))
        out.Line(line);
}

} // namespace CliPoll
