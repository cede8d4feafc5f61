#pragma once
// TSimEngine: the pack controllers of one serial bus. It turns one request
// text into the text that goes back on the line (or silence), applies the
// faults asked for, keeps the packs' live values moving and counts requests.
//
// All public functions lock the engine, so a server thread may call Handle()
// while a test sets values or faults from its own thread.

#include "sim/SimCodec.h"
#include "sim/SimConfig.h"
#include "sim/SimFaults.h"
#include "sim/SimPack.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

// What goes back on the line for one request.
struct RSimReply
{
    QByteArray Echo;     // the request as the adapter echoes it, sent at once
    QByteArray Text;     // the answer as it goes on the line; empty for silence
    QByteArray Noise;    // line noise already placed in front of Echo or Text
    int DelayMs = 0;     // extra delay before the answer (slow or late answer)
    bool Insist = false; // sent after the delay even if the next request came first
    bool ForUs = false;  // the request was addressed to a present pack
    quint8 Address = 0;
    quint8 Cid2 = 0;
    quint8 Rtn = 0;      // RTN of the answer before faults
    TSimFaultSet Faults; // faults applied
};

class TSimEngine
{
public:
    explicit TSimEngine(const TSimConfig &config = {});
    ~TSimEngine();
    TSimEngine(const TSimEngine &) = delete;
    TSimEngine &operator=(const TSimEngine &) = delete;

    // Answers one request text ("~" .. CR; leading noise is ignored).
    RSimReply Handle(const QByteArray &request);

    // Moves time on: live values (at the configured time scale), controller
    // clocks, periodic data records and alarms.
    void Advance(qint64 ms);
    qint64 ElapsedMs() const;

    // ---- packs ----
    std::vector<quint8> Addresses() const;
    bool HasPack(quint8 address) const;
    // A pack that is not present stays silent, as if unplugged.
    void SetPresent(quint8 address, bool present);
    // Live values stay as set when held (the clock and records still run).
    void SetHold(bool hold);
    // Runs fn on the pack under the lock, then re-checks its thresholds (new
    // alarms are recorded). False when there is no pack at that address.
    bool Modify(quint8 address, const std::function<void(TSimPack &)> &fn);
    // Runs fn on a read-only pack under the lock.
    bool Inspect(quint8 address, const std::function<void(const TSimPack &)> &fn) const;
    // Adds `count` records to a pack's data or alarm history, dated back from
    // the pack's clock at its record interval (alarm records every 17 minutes).
    void Prefill(quint8 address, int dataRecords, int alarmRecords);

    // ---- faults ----
    void QueueFault(TSimFault fault);
    void QueueFaults(TSimFaultSet faults);
    void SetFaultRate(TSimFault fault, double rate);
    // A fault rate for the answers of one pack only.
    void SetPackFaultRate(quint8 address, TSimFault fault, double rate);
    void SetErrorRtn(quint8 rtn);
    void SetSlowMs(int ms);
    void SetTruncateTo(int chars);
    // Drops queued faults and sets every rate, bus-wide and per pack, to 0.
    void ClearFaults();

    // ---- counts of requests that reached a present pack ----
    int RequestCount(quint8 address, quint8 cid2) const;
    int RequestCount(quint8 address) const;
    int TotalRequests() const;
    // Requests for no present pack, and texts without an address.
    int IgnoredRequests() const;
    void ResetCounts();

private:
    TSimPack *Find(quint8 address);
    const TSimPack *Find(quint8 address) const;
    // The answer's RTN and, on success, its INFO (faults not yet applied).
    RSimReply Answer(TSimPack &pack, const RSimRequest &req, QByteArray &info);
    RSimReply ApplyFaults(RSimReply reply, const TSimPack &pack, const QByteArray &info);
    void Refresh(TSimPack &pack);
    void StepPack(TSimPack &pack, qint64 ms);
    void RecordData(TSimPack &pack);

    mutable std::mutex Mutex;
    TSimConfig Config;
    std::vector<std::unique_ptr<TSimPack>> Packs;
    TSimFaults Faults;
    std::mt19937 Rng;
    qint64 NowMs = 0;
    std::map<std::pair<quint8, quint8>, int> Counts;
    int Ignored = 0;
};
