/*
 * Simulates a bus of pack controllers. Handle parses a request, finds the present pack at its
 * address, checks the frame and runs the command through SimCommands; ApplyFaults then builds the
 * answer text with the faults decided for it. Advance moves one shared millisecond clock in
 * one-second steps, running the live model, alarm evaluation (Refresh) and periodic data records
 * (RecordData) for every pack. Public methods take Mutex, and the private helpers run under it.
 * Rng is the one seeded generator for the model, fault draws and noise, so a run repeats with the
 * same seed and the same call order.
 */
#include "sim/SimEngine.h"

#include "link/FrameCodec.h"
#include "sim/SimAlarms.h"
#include "sim/SimCommands.h"
#include "sim/SimLayouts.h"
#include "sim/SimPhysics.h"

#include <algorithm>
#include <cmath>

namespace {

// Advance runs the model, alarms and records once per step of at most this many milliseconds; 2500
// ms goes as 1000, 1000 and 500.
constexpr qint64 StepMs = 1000;
// Longer pauses are caught up for the clock and the records, but the live
// model only runs through the last hour of them.
constexpr qint64 ModelCatchUpMs = 3600 * 1000;
// Spacing of prefilled alarm records, whatever the data record interval is.
constexpr int AlarmPrefillSpacingS = 17 * 60;

// Works to the minute with both ends inclusive. A window whose end lies before its start spans
// midnight: 22:00 to 06:00 gives start 1320 and end 360, so 23:30 (1410) and 05:00 (300) are
// inside and 12:00 (720) is not.
bool inWindow(const RSimRecordWindow &w, const QTime &t)
{
    const int now = t.hour() * 60 + t.minute();
    const int start = w.StartHour * 60 + w.StartMinute;
    const int end = w.EndHour * 60 + w.EndMinute;
    return start <= end ? (now >= start && now <= end) : (now >= start || now <= end);
}

// Alarm code of the first flag that is on, or 0.
quint8 activeAlarmCode(const TSimPack &pack)
{
    // Only status bytes 0 to 4 are scanned, each from bit 0 up; a set flag whose alarm code is 0
    // is passed over.
    for (int byte = 0; byte <= 4; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if (pack.StatusBit(byte, bit) && SimAlarms::AlarmCode(byte, bit) != 0)
                return SimAlarms::AlarmCode(byte, bit);
    return 0;
}

} // namespace

TSimEngine::TSimEngine(const TSimConfig &config) : Config(config), Faults(config.Faults), Rng(config.Seed)
{
    // An invalid StartTime starts every controller clock at the system time.
    const QDateTime start = Config.StartTime.isValid() ? Config.StartTime : QDateTime::currentDateTime();
    for (const TSimPackConfig &pc : Config.Packs) {
        // A later entry with an address already taken is dropped, so the first configuration for
        // that address wins.
        if (Find(pc.Address))
            continue; // one controller per address
        auto pack = std::make_unique<TSimPack>(pc);
        // Clamped to what the 16-bit field holds; 0 leaves periodic records off in RecordData.
        pack->Window.IntervalS = quint16(std::clamp(Config.RecordIntervalS, 0, 65535));
        // The number of configured entries, clamped to 1..16.
        pack->PackQuantity = quint8(std::clamp<std::size_t>(Config.Packs.size(), 1, 16));
        pack->Clock.Set(start, NowMs);
        SimPhysics::Init(*pack, Rng);
        SimAlarms::Evaluate(*pack); // the starting state is not an event
        // NextRecordAt is still invalid here, so this only schedules the first record one interval
        // after start and stores nothing.
        RecordData(*pack);
        Packs.push_back(std::move(pack));
    }
    // Runs once all packs exist, dating records back from each pack's clock at start.
    for (const auto &pack : Packs)
        Prefill(pack->Config.Address, Config.PrefillData, Config.PrefillAlarms);
}

TSimEngine::~TSimEngine() = default;

TSimPack *TSimEngine::Find(quint8 address)
{
    for (const auto &p : Packs)
        if (p->Config.Address == address)
            return p.get();
    return nullptr;
}

// Reuses the non-const lookup, which only reads.
const TSimPack *TSimEngine::Find(quint8 address) const { return const_cast<TSimEngine *>(this)->Find(address); }

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

RSimReply TSimEngine::Handle(const QByteArray &request)
{
    std::lock_guard lock(Mutex);
    const RSimRequest req = SimCodec::ParseRequest(request);
    TSimPack *pack = req.HasAddress ? Find(req.Address) : nullptr;
    // A present pack with SilentLeft above 0 uses up one of them per request addressed to it; with
    // SilentFirst 2 the first two requests are ignored and the third is answered.
    const bool stillSilent = pack && pack->Present && pack->SilentLeft > 0;
    if (stillSilent)
        --pack->SilentLeft;
    // Ignored requests never reach ApplyFaults, so they consume no queued fault and draw nothing
    // from Rng.
    if (!pack || !pack->Present || stillSilent) {
        ++Ignored;
        RSimReply silent;
        silent.Address = req.Address;
        // An adapter that always echoes does so whoever is addressed.
        if (Faults.Rate(TSimFault::Echo) >= 1.0)
            silent.Echo = request;
        return silent;
    }
    // Counted before any check, so requests answered with an error RTN count too.
    ++Counts[{req.Address, req.Cid2}];
    QByteArray info;
    RSimReply reply = Answer(*pack, req, info);
    reply = ApplyFaults(reply, *pack, info);
    // A decided echo goes out even with the no-answer fault, whose Text stays empty.
    if (reply.Faults.test(std::size_t(TSimFault::Echo)))
        reply.Echo = request;
    // Line noise comes first: before the echo when there is one, else before the answer.
    if (!reply.Echo.isEmpty())
        reply.Echo.prepend(reply.Noise);
    else if (!reply.Text.isEmpty())
        reply.Text.prepend(reply.Noise);
    return reply;
}

RSimReply TSimEngine::Answer(TSimPack &pack, const RSimRequest &req, QByteArray &info)
{
    RSimReply reply;
    reply.ForUs = true;
    reply.Address = req.Address;
    reply.Cid2 = req.Cid2;
    const std::optional<int> size = SimCommands::RequestInfoSize(req.Cid2);
    // The first failing check sets the RTN, so a request with a wrong version and an unknown CID2
    // gets VersionError. Either the protocol's own version or the pack's configured one is
    // accepted.
    if (req.FrameError != 0)
        reply.Rtn = req.FrameError;
    else if (req.Version != Sim::ProtocolVersion && req.Version != pack.Config.Version)
        reply.Rtn = SimRtn::VersionError;
    else if (req.Cid1 != Frame::Cid1)
        reply.Rtn = SimRtn::FormatError;
    else if (!size)
        reply.Rtn = SimRtn::InvalidCid2;
    else if (req.Info.size() != *size)
        reply.Rtn = SimRtn::FormatError;
    // An error here leaves info empty and does not touch the pack, its clock or its records.
    if (reply.Rtn != SimRtn::Success)
        return reply;

    // Refresh before Run so the command sees alarm flags matching the live values; the second
    // Refresh records alarms that the command's changes raise.
    Refresh(pack);
    const RSimCommandResult result = SimCommands::Run(pack, req.Cid2, req.Info, NowMs);
    Refresh(pack);
    RecordData(pack); // a new clock or record window starts its interval now
    reply.Rtn = result.Rtn;
    // A command that fails its own checks sends its RTN with no INFO.
    if (result.Rtn == SimRtn::Success)
        info = result.Info;
    return reply;
}

RSimReply TSimEngine::ApplyFaults(RSimReply reply, const TSimPack &pack, const QByteArray &info)
{
    // Queued faults are consumed only by requests a pack answers.
    const TSimFaultSet f = Faults.Decide(Rng, pack.Config.FaultRates);
    QByteArray noise;
    const auto has = [&f](TSimFault x) { return f.test(std::size_t(x)); };
    reply.Faults = f;
    // A dropped answer returns before ScheduledDelay, so it does not count toward the Nth of the
    // late-answer schedule, and Text and Noise stay empty.
    if (has(TSimFault::NoAnswer))
        return reply;

    quint8 rtn = reply.Rtn;
    QByteArray body = info;
    // Replaces any RTN, a success included, and drops the INFO.
    if (has(TSimFault::ErrorRtn)) {
        rtn = Faults.ErrorRtn();
        body.clear();
    }
    // Only analog (0x42) and alarm (0x44) answers with a body are altered; pack 3 names 2 (3 % 2 +
    // 1).
    if (has(TSimFault::WrongPack) && !body.isEmpty() && (reply.Cid2 == 0x42 || reply.Cid2 == 0x44))
        body[0] = char(quint8(body[0]) % 2 + 1); // pack 1 names 2, pack 2 names 1
    // quint8 arithmetic wraps, so address 255 becomes 0.
    const quint8 address = has(TSimFault::WrongAddress) ? quint8(reply.Address + 1) : reply.Address;
    QByteArray text = SimCodec::BuildFrame(pack.Config.Version, address, rtn, body);
    // The checksum is spoiled before truncation, so a truncated answer may lose it altogether.
    if (has(TSimFault::BadChecksum))
        text = TSimFaults::CorruptChecksum(text);
    if (has(TSimFault::Truncated))
        text = TSimFaults::Truncate(text, Faults.TruncateTo());
    // Kept apart from the text so Handle can place it ahead of the echo.
    if (has(TSimFault::NoiseBefore))
        noise = TSimFaults::Noise(Rng);
    if (has(TSimFault::NoiseAfter))
        text.append(TSimFaults::Noise(Rng));
    if (has(TSimFault::Slow) || has(TSimFault::Late))
        reply.DelayMs = Faults.SlowMs();
    reply.Insist = has(TSimFault::Late);
    // Every answer that goes out is counted here, error answers included; a scheduled delay
    // replaces the slow delay.
    if (const int scheduled = Faults.ScheduledDelay(reply.Cid2); scheduled > 0) {
        reply.DelayMs = scheduled;
        reply.Insist = true; // late like the late fault: it goes out whatever comes meanwhile
    }
    reply.Text = text;
    reply.Noise = noise;
    return reply;
}

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

void TSimEngine::Advance(qint64 ms)
{
    std::lock_guard lock(Mutex);
    // runModel is tested on the time still left before each step: Advance(7200000) runs 7200
    // steps, the first 3600 only moving clocks, alarms and records and the last 3600 also running
    // the model. Each model step covers step / 1000 × TimeScale simulated seconds, 30 at the
    // default scale.
    while (ms > 0) {
        const qint64 step = std::min(ms, StepMs);
        const bool runModel = ms <= ModelCatchUpMs && !Config.Hold;
        NowMs += step;
        ms -= step;
        for (const auto &pack : Packs) {
            if (runModel)
                SimPhysics::Advance(*pack, double(step) / 1000.0 * Config.TimeScale, Rng);
            // Alarms and records run every step, even when held.
            Refresh(*pack);
            RecordData(*pack);
        }
    }
}

qint64 TSimEngine::ElapsedMs() const
{
    std::lock_guard lock(Mutex);
    return NowMs;
}

void TSimEngine::Refresh(TSimPack &pack)
{
    // Evaluate gives only newly raised codes; each gets an alarm record stamped with the pack's
    // controller time.
    const std::vector<quint8> raised = SimAlarms::Evaluate(pack);
    if (raised.empty())
        return;
    const QDateTime now = pack.Clock.Now(NowMs);
    for (quint8 code : raised)
        pack.Alarms.Add(pack.Snapshot(now, code));
}

void TSimEngine::RecordData(TSimPack &pack)
{
    const int interval = pack.Window.IntervalS;
    // Forgetting the schedule means turning records back on starts a fresh interval.
    if (interval == 0) {
        pack.NextRecordAt = {};
        return;
    }
    const QDateTime now = pack.Clock.Now(NowMs);
    // A clock set back (or a fresh start) begins a new interval from now.
    if (!pack.NextRecordAt.isValid() || pack.NextRecordAt > now.addSecs(interval))
        pack.NextRecordAt = now.addSecs(interval);
    // Catches up every slot passed since the last call, each stamped with its scheduled time:
    // interval 60, next 10:00:00 and now 10:02:10 store 10:00, 10:01 and 10:02, then schedule
    // 10:03. Slots outside the window are skipped but still consumed.
    while (pack.NextRecordAt <= now) {
        if (inWindow(pack.Window, pack.NextRecordAt.time()))
            pack.Data.Add(pack.Snapshot(pack.NextRecordAt, activeAlarmCode(pack)));
        pack.NextRecordAt = pack.NextRecordAt.addSecs(interval);
    }
}

// ---------------------------------------------------------------------------
// Packs
// ---------------------------------------------------------------------------

std::vector<quint8> TSimEngine::Addresses() const
{
    std::lock_guard lock(Mutex);
    std::vector<quint8> out;
    // Configuration order, without dropped duplicates.
    for (const auto &p : Packs)
        out.push_back(p->Config.Address);
    return out;
}

bool TSimEngine::HasPack(quint8 address) const
{
    std::lock_guard lock(Mutex);
    return Find(address) != nullptr;
}

void TSimEngine::SetPresent(quint8 address, bool present)
{
    std::lock_guard lock(Mutex);
    // An unknown address is ignored.
    if (TSimPack *p = Find(address))
        p->Present = present;
}

void TSimEngine::SetHold(bool hold)
{
    std::lock_guard lock(Mutex);
    // Takes effect from the next Advance step.
    Config.Hold = hold;
}

bool TSimEngine::Modify(quint8 address, const std::function<void(TSimPack &)> &fn)
{
    std::lock_guard lock(Mutex);
    TSimPack *p = Find(address);
    if (!p)
        return false;
    fn(*p);
    // New alarms are recorded now; no data record is taken until the next Advance or answered
    // command.
    Refresh(*p);
    return true;
}

bool TSimEngine::Inspect(quint8 address, const std::function<void(const TSimPack &)> &fn) const
{
    std::lock_guard lock(Mutex);
    const TSimPack *p = Find(address);
    if (!p)
        return false;
    fn(*p);
    return true;
}

void TSimEngine::Prefill(quint8 address, int dataRecords, int alarmRecords)
{
    std::lock_guard lock(Mutex);
    TSimPack *pack = Find(address);
    if (!pack)
        return;
    // Capped at the history's default capacity.
    dataRecords = std::clamp(dataRecords, 0, TSimHistory::DefaultCapacity);
    alarmRecords = std::clamp(alarmRecords, 0, TSimHistory::DefaultCapacity);
    const QDateTime now = pack->Clock.Now(NowMs);
    // With records off, prefilled data records are dated a minute apart.
    const int interval = pack->Window.IntervalS > 0 ? pack->Window.IntervalS : 60;

    // A scratch pack of the same build walks through charge and discharge.
    TSimPack scratch(pack->Config);
    // Copying the cell offsets and temperatures makes prefilled cells resemble the live pack's.
    scratch.CellOffsetMv = pack->CellOffsetMv;
    scratch.CellSocOffset = pack->CellSocOffset;
    scratch.TemperatureC = pack->TemperatureC;
    const auto at = [&](int k, int total) {
        // phase × 6 runs three charge and discharge cycles over the history. For k / total = 1/12:
        // fmod gives 0.5, wave 0.5, RemainAh 0.575 × FullAh, current +0.3 × DesignAh (charging).
        const double phase = double(k) / std::max(1, total);
        const double wave = std::abs(std::fmod(phase * 6.0, 2.0) - 1.0); // triangle 0..1
        scratch.RemainAh = scratch.FullAh * (0.2 + 0.75 * wave);
        scratch.CurrentA = (std::fmod(phase * 6.0, 2.0) < 1.0 ? 0.3 : -0.5) * scratch.DesignAh;
        SimPhysics::UpdateCellVoltages(scratch, Rng);
    };
    // k counts down, so records are added oldest first; the newest is dated one interval before
    // now.
    for (int k = dataRecords; k >= 1; --k) {
        at(k, dataRecords);
        pack->Data.Add(scratch.Snapshot(now.addSecs(-qint64(k) * interval), 0));
    }
    static constexpr std::array<quint8, 6> Codes{1, 2, 6, 9, 10, 13};
    for (int k = alarmRecords; k >= 1; --k) {
        at(k, alarmRecords);
        // Codes cycle with k; k = 7 gives code 2.
        const quint8 code = Codes[std::size_t(k) % Codes.size()];
        pack->Alarms.Add(scratch.Snapshot(now.addSecs(-qint64(k) * AlarmPrefillSpacingS), code));
    }
}

// ---------------------------------------------------------------------------
// Faults and counts
// ---------------------------------------------------------------------------

void TSimEngine::QueueFault(TSimFault fault)
{
    std::lock_guard lock(Mutex);
    Faults.Queue(fault);
}

void TSimEngine::QueueFaults(TSimFaultSet faults)
{
    std::lock_guard lock(Mutex);
    Faults.Queue(faults);
}

void TSimEngine::SetFaultRate(TSimFault fault, double rate)
{
    std::lock_guard lock(Mutex);
    Faults.SetRate(fault, rate);
}

void TSimEngine::SetPackFaultRate(quint8 address, TSimFault fault, double rate)
{
    std::lock_guard lock(Mutex);
    if (TSimPack *p = Find(address))
        p->Config.FaultRates[std::size_t(fault)] = std::clamp(rate, 0.0, 1.0);
}

void TSimEngine::SetErrorRtn(quint8 rtn)
{
    std::lock_guard lock(Mutex);
    Faults.SetErrorRtn(rtn);
}

void TSimEngine::SetSlowMs(int ms)
{
    std::lock_guard lock(Mutex);
    Faults.SetSlowMs(ms);
}

void TSimEngine::SetTruncateTo(int chars)
{
    std::lock_guard lock(Mutex);
    Faults.SetTruncateTo(chars);
}

void TSimEngine::ClearFaults()
{
    std::lock_guard lock(Mutex);
    // The late-answer schedule and its answer counts, the error RTN, the slow delay and the
    // truncation length stay as they are.
    Faults.Clear();
    for (const auto &pack : Packs)
        pack->Config.FaultRates.fill(0.0);
}

int TSimEngine::RequestCount(quint8 address, quint8 cid2) const
{
    std::lock_guard lock(Mutex);
    const auto it = Counts.find({address, cid2});
    return it == Counts.end() ? 0 : it->second;
}

int TSimEngine::RequestCount(quint8 address) const
{
    std::lock_guard lock(Mutex);
    int total = 0;
    // Sums over every command sent to that address.
    for (const auto &[key, n] : Counts)
        if (key.first == address)
            total += n;
    return total;
}

int TSimEngine::TotalRequests() const
{
    std::lock_guard lock(Mutex);
    int total = 0;
    for (const auto &[key, n] : Counts)
        total += n;
    return total;
}

int TSimEngine::IgnoredRequests() const
{
    std::lock_guard lock(Mutex);
    return Ignored;
}

void TSimEngine::ResetCounts()
{
    std::lock_guard lock(Mutex);
    // Only the engine's counts; the answer counts behind the late-answer schedule go on.
    Counts.clear();
    Ignored = 0;
}
