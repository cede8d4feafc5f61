#pragma once
// Whether a pack counts as answering, over the gateway's sweeps. One failed
// read is no news: a pack turns unavailable only after OfflineAfter failed
// sweeps in a row, and is available again at its first answer. Failed sweeps
// are also counted for a summary now and then, instead of a log line per
// failed read. Plain value type; the gateway keeps one per pack.

#include <QString>
#include <QtGlobal>

#include <vector>

class TMqttPackHealth
{
public:
    enum class Change : quint8 {
        None,
        Answered,  // first answer of the run: publish available
        Lost,      // OfflineAfter failed sweeps in a row after answering
        NeverSeen, // OfflineAfter failed sweeps in a row and no answer yet this run
        Back,      // an answer after Lost or NeverSeen
    };

    TMqttPackHealth() = default;
    explicit TMqttPackHealth(int offlineAfter) : OfflineAfter(offlineAfter < 1 ? 1 : offlineAfter) { }

    // After each sweep of the pack: whether both reads were answered.
    Change Take(bool answered);

    bool Available() const { return State == TState::Online; }
    int FailedInRow() const { return InRow; }
    // Failed sweeps in the last unavailable stretch (for the line that reports a pack back).
    int LastOutage() const { return Outage; }

    // Sweeps and failed sweeps since the last summary; Restart() begins a new count.
    quint64 Sweeps() const { return PeriodSweeps; }
    quint64 Failures() const { return PeriodFailures; }
    void RestartCount() { PeriodSweeps = PeriodFailures = 0; }

private:
    enum class TState : quint8 { Unknown, Online, Offline };

    int OfflineAfter = 3;
    TState State = TState::Unknown;
    bool EverAnswered = false;
    int InRow = 0;
    int Outage = 0;
    quint64 PeriodSweeps = 0;
    quint64 PeriodFailures = 0;
};

namespace MqttPackHealth {

struct RPackCount
{
    quint8 Pack = 0;
    quint64 Sweeps = 0;
    quint64 Failures = 0;
};

// "failed sweeps in the last 15 min: pack 1 12 of 900, pack 2 900 of 900";
// empty when no sweep failed.
QString Summary(const std::vector<RPackCount> &counts, int minutes);

} // namespace MqttPackHealth
