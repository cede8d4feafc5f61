/*
 * Moves one pack's state along one sweep at a time, and formats the periodic failure summary from
 * counts gathered per pack.
 */
#include "cli/MqttPackHealth.h"

#include <QStringList>

// An answer always makes the pack online and clears the streak. A failure adds to the streak; with
// OfflineAfter 3, two failures return None and the third returns Lost, or NeverSeen when the pack
// never answered. Further failures only update Outage.
TMqttPackHealth::Change TMqttPackHealth::Take(bool answered)
{
    ++PeriodSweeps;
    if (answered) {
        const TState was = State;
        State = TState::Online;
        EverAnswered = true;
        InRow = 0;
        if (was == TState::Offline)
            return Change::Back;
        return was == TState::Unknown ? Change::Answered : Change::None;
    }
    ++PeriodFailures;
    ++InRow;
    if (State == TState::Offline) {
        Outage = InRow;
        return Change::None;
    }
    if (InRow < OfflineAfter)
        return Change::None;
    State = TState::Offline;
    Outage = InRow;
    return EverAnswered ? Change::Lost : Change::NeverSeen;
}

namespace MqttPackHealth {

QString Summary(const std::vector<RPackCount> &counts, int minutes)
{
    QStringList parts;
    // Packs without a failure are left out, so a run with none returns empty.
    for (const RPackCount &c : counts)
        if (c.Failures > 0)
            parts << QStringLiteral("pack %1 %2 of %3").arg(c.Pack).arg(c.Failures).arg(c.Sweeps);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("failed sweeps in the last %1 min: %2").arg(minutes).arg(parts.join(QStringLiteral(", ")));
}

} // namespace MqttPackHealth
