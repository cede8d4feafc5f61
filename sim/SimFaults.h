#pragma once
// Line and controller faults on demand: decided per request, either because
// a test queued them for the next request or at a configured rate (drawn from
// the engine's seeded generator, so a run repeats with the same seed).

#include "sim/SimConfig.h"

#include <QByteArray>
#include <array>
#include <bitset>
#include <deque>
#include <random>

using TSimFaultSet = std::bitset<SimFaultCount>;

class TSimFaults
{
public:
    explicit TSimFaults(const TSimFaultConfig &config = {}) : Config(config) { }

    void SetRate(TSimFault fault, double rate);
    double Rate(TSimFault fault) const { return Config.Rates[std::size_t(fault)]; }
    // The next request that a pack would answer gets exactly these faults
    // (plus any drawn at the rates); each call queues one more request.
    void Queue(TSimFaultSet faults);
    void Queue(TSimFault fault) { Queue(TSimFaultSet().set(std::size_t(fault))); }
    // Drops queued faults and sets every rate to 0.
    void Clear();

    quint8 ErrorRtn() const { return Config.ErrorRtn; }
    void SetErrorRtn(quint8 rtn) { Config.ErrorRtn = rtn; }
    int SlowMs() const { return Config.SlowMs; }
    void SetSlowMs(int ms) { Config.SlowMs = ms; }
    int TruncateTo() const { return Config.TruncateTo; }
    void SetTruncateTo(int chars) { Config.TruncateTo = chars; }

    // The delay of the answer to the next request of command `cid2` that is
    // answered, when the late-answer schedule names it; 0 otherwise. Each
    // call counts one answer of that command.
    int ScheduledDelay(quint8 cid2);
    void AddLateAnswer(const RSimLateAnswer &late) { Config.LateAnswers.push_back(late); }

    // Faults for one request to a pack whose own rates are `packRates`: each
    // fault comes from the queue, the bus-wide rate or the pack's rate.
    TSimFaultSet Decide(std::mt19937 &rng, const TSimFaultRates &packRates = {});

    // One to eight characters of line garbage (no hex digit, "~" or CR).
    static QByteArray Noise(std::mt19937 &rng);
    // The frame with a CHKSUM that does not match its text.
    static QByteArray CorruptChecksum(const QByteArray &frame);
    // The first `keep` characters of the frame (0: two thirds of it), never
    // its CR; at least one character.
    static QByteArray Truncate(const QByteArray &frame, int keep);

private:
    TSimFaultConfig Config;
    std::deque<TSimFaultSet> Queued;
    std::array<int, 256> Answered{}; // answers counted per command, for the schedule
};

// Name of a fault as the command line writes it ("no-answer", "bad-checksum").
QString SimFaultName(TSimFault fault);
