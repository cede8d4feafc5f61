#pragma once
// Alarm events: what changed in a pack's alarm state from one poll to the
// next. Every alarm, protection and status flag and every state code (pack
// voltage, current, each cell, each sensor) that differs makes one event.
// Widget-free: the window's event table, the events file and the
// command-line tool's poll all use these.

#include "core/UPSDef.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// What an event is about.
enum class EventItem : quint8 {
    Flag,         // Index: position in StatusFlags; Old/New 0 or 1
    VoltageState, // Old/New: state codes (StateCode)
    CurrentState,
    CellState,   // Index: cell, 0-based
    SensorState, // Index: sensor, 0-based
};

struct RPackEvent
{
    QDateTime Time;
    quint8 PackNo = 0;
    EventItem Item = EventItem::Flag;
    quint16 Index = 0;
    quint8 Old = 0;
    quint8 New = 0;

    bool operator==(const RPackEvent &) const = default;
};

namespace PackEvents {

// The events from `before` to `after` of one pack, in the order flags
// (byte and bit order), voltage state, current state, cells, sensors.
std::vector<RPackEvent> Changes(const RPackAlarm &before, const RPackAlarm &after, const QDateTime &time);

// An alarm or protection flag, or a state code away from normal: what a
// service engineer must look at.
bool IsFault(const RPackEvent &event);
// The flag's style for a flag event; State for every state-code event.
FlagStyle StyleOf(const RPackEvent &event);

// Texts in the current language: the item ("Charge over-current alarm",
// "Pack voltage", "V05", "T03") and a value ("On"/"Off" for a flag, "Normal",
// "L", "H", "-" or "??" for a state code).
QString ItemText(const RPackEvent &event);
QString OldText(const RPackEvent &event);
QString NewText(const RPackEvent &event);
// "Normal → H"
QString ChangeText(const RPackEvent &event);
// A stable name for machine output: the flag's name ("ShortCircuitProtect"),
// "VoltageState", "CurrentState", "Cell5", "Sensor3".
QString ItemName(const RPackEvent &event);

// The events file's columns: time, pack, item, old value, new value.
QStringList CsvHeader();
QStringList CsvFields(const RPackEvent &event);

} // namespace PackEvents

// Keeps the last alarm state of each pack and turns every new one into
// events. The first state seen of a pack reports what is already wrong (set
// alarms and protections, state codes away from normal) but not the plain
// status flags, which are no news at the start.
class TPackEventDetector
{
public:
    // The events of the record's pack; none for a pack number outside 1..MaxPacks.
    std::vector<RPackEvent> Take(const RPackAlarm &record, const QDateTime &time);
    // The last state taken of a pack, if any.
    std::optional<RPackAlarm> Last(quint8 pack) const;
    // Forgets every pack (a new session or another bus).
    void Reset();

private:
    std::array<std::optional<RPackAlarm>, MaxPacks> LastState;
};
