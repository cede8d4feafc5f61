/*
 * Turns two alarm records of one pack into per-item change events and renders those events as
 * texts, names and CSV fields. Changes walks the flags, the voltage and current states, the cells
 * and the sensors, and addStateChange keeps only values that differ. TPackEventDetector holds the
 * last record of each pack and feeds it to Changes, filtering a pack's first record down to
 * faults. The text functions read the current language through TTextOper on every call.
 */
#include "model/PackEvents.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

namespace PackEvents {

namespace {

constexpr int FlagCount = int(StatusFlags.size());

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The alarm number of an alarm or protection flag (model/TextIds.h, AlarmNo),
// 0 for a plain status flag: Status[0] bits 0-5, Status[1] to Status[3] all
// bits and Status[4] bits 0-5 count up from 1 in bit order.
quint8 alarmNumberOf(const StatusFlag &flag)
{
    // Alarm numbers run on across bytes: byte 1 bit 3 gives 7+3=10, and byte 4 bit 5 gives 36;
    // byte 0 bit 6, or any byte past 4, gives 0.
    static constexpr std::array<quint8, 5> FirstOfByte{1, 7, 15, 23, 31};
    static constexpr std::array<quint8, 5> BitsOfByte{6, 8, 8, 8, 6};
    if (flag.Byte >= FirstOfByte.size() || flag.Bit >= BitsOfByte[flag.Byte])
        return 0;
    return quint8(FirstOfByte[flag.Byte] + flag.Bit);
}

void addStateChange(std::vector<RPackEvent> &events, const RPackEvent &base, EventItem item, int index, quint8 before,
                    quint8 after)
{
    // Unchanged values make no event, so an identical poll yields an empty list.
    if (before == after)
        return;
    RPackEvent e = base;
    e.Item = item;
    e.Index = quint16(index);
    e.Old = before;
    e.New = after;
    events.push_back(e);
}

QString valueText(const RPackEvent &event, quint8 value)
{
    const TTextOper texts;
    // Flags show on/off from 0/1; state codes show a normal text or the device's state text.
    if (event.Item == EventItem::Flag)
        return texts.GetText(value != 0 ? TextId::EventOn : TextId::EventOff);
    if (value == StateCode::Normal)
        return texts.GetText(TextId::EventNormal);
    return TDevInfo::StateText(value);
}

} // namespace

std::vector<RPackEvent> Changes(const RPackAlarm &before, const RPackAlarm &after, const QDateTime &time)
{
    std::vector<RPackEvent> events;
    RPackEvent base;
    base.Time = time;
    base.PackNo = after.PackNo;
    for (int i = 0; i < FlagCount; ++i) {
        const StatusFlag flag = StatusFlags[size_t(i)].Flag;
        // Each flag becomes 0 or 1 from its bit, so a flag event's Old and New are always 0 or 1.
        addStateChange(events, base, EventItem::Flag, i, flag.In(before.Status) ? 1 : 0, flag.In(after.Status) ? 1 : 0);
    }
    addStateChange(events, base, EventItem::VoltageState, 0, before.VoltageState, after.VoltageState);
    addStateChange(events, base, EventItem::CurrentState, 0, before.CurrentState, after.CurrentState);
    for (int i = 0; i < MaxCells; ++i)
        addStateChange(events, base, EventItem::CellState, i, before.CellState[size_t(i)], after.CellState[size_t(i)]);
    for (int i = 0; i < MaxTemperatures; ++i)
        addStateChange(events, base, EventItem::SensorState, i, before.TemperatureState[size_t(i)],
                       after.TemperatureState[size_t(i)]);
    return events;
}

FlagStyle StyleOf(const RPackEvent &event)
{
    // A flag Index past the table falls back to State.
    if (event.Item == EventItem::Flag && event.Index < FlagCount)
        return StatusFlags[event.Index].Style;
    return FlagStyle::State;
}

bool IsFault(const RPackEvent &event)
{
    // A flag counts when its style is anything but State; every state-code change counts, even one
    // back to normal.
    if (event.Item == EventItem::Flag)
        return StyleOf(event) != FlagStyle::State;
    return true;
}

QString ItemText(const RPackEvent &event)
{
    const TTextOper texts;
    switch (event.Item) {
    case EventItem::Flag: {
        if (event.Index >= FlagCount)
            return {};
        const StatusFlagInfo &info = StatusFlags[event.Index];
        // Alarms and protections by their full alarm text; the panel's
        // captions are shortened to fit its boxes.
        if (const quint8 number = alarmNumberOf(info.Flag); number != 0)
            return texts.GetAlarmText(number);
        const QString caption = texts.GetText(quint16(info.TextId));
        // An empty translation falls back to the built-in caption of the flag table.
        return caption.isEmpty() ? info.Caption.toString() : caption;
    }
    case EventItem::VoltageState: return texts.GetText(TextId::PackVoltage);
    case EventItem::CurrentState: return texts.GetText(TextId::PackCurrent);
    // Cell and sensor items are 1-based with two digits: Index 4 gives "V05", and Index 99 gives
    // "V100".
    case EventItem::CellState: return QStringLiteral("V") + twoDigits(event.Index + 1);
    case EventItem::SensorState: return QStringLiteral("T") + twoDigits(event.Index + 1);
    }
    return {};
}

QString OldText(const RPackEvent &event) { return valueText(event, event.Old); }

QString NewText(const RPackEvent &event) { return valueText(event, event.New); }

QString ChangeText(const RPackEvent &event) { return OldText(event) + QStringLiteral(" → ") + NewText(event); }

QString ItemName(const RPackEvent &event)
{
    switch (event.Item) {
    case EventItem::Flag: return event.Index < FlagCount ? StatusFlags[event.Index].Name.toString() : QString();
    case EventItem::VoltageState: return QStringLiteral("VoltageState");
    case EventItem::CurrentState: return QStringLiteral("CurrentState");
    case EventItem::CellState: return QStringLiteral("Cell%1").arg(event.Index + 1);
    case EventItem::SensorState: return QStringLiteral("Sensor%1").arg(event.Index + 1);
    }
    return {};
}

QStringList CsvHeader()
{
    const TTextOper texts;
    return {texts.GetText(TextId::ColumnTime), QStringLiteral("PackNo"), texts.GetText(TextId::EventItemColumn),
            texts.GetText(TextId::EventOldColumn), texts.GetText(TextId::EventNewColumn)};
}

QStringList CsvFields(const RPackEvent &event)
{
    // The pack number is padded, so pack 3 is written "03"; the time has second resolution.
    return {event.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), twoDigits(event.PackNo), ItemText(event),
            OldText(event), NewText(event)};
}

} // namespace PackEvents

std::vector<RPackEvent> TPackEventDetector::Take(const RPackAlarm &record, const QDateTime &time)
{
    // PackNo selects slot PackNo-1, so the range check keeps the array index valid; a rejected
    // record leaves the stored state unchanged.
    if (record.PackNo < 1 || record.PackNo > MaxPacks)
        return {};
    std::optional<RPackAlarm> &last = LastState[record.PackNo - 1];
    std::vector<RPackEvent> events;
    if (last) {
        events = PackEvents::Changes(*last, record, time);
    } else {
        // A first record is compared with a default record of the same pack, so every value
        // differing from the defaults becomes an event before the filter.
        RPackAlarm nothing;
        nothing.PackNo = record.PackNo;
        events = PackEvents::Changes(nothing, record, time);
        // Cells and sensors the pack does not have report "-" from the start.
        std::erase_if(events,
                      [](const RPackEvent &e) { return !PackEvents::IsFault(e) || e.New == StateCode::NotApplicable; });
    }
    // The record is stored after diffing, also on a first sighting, so the next call compares
    // against it.
    last = record;
    return events;
}

std::optional<RPackAlarm> TPackEventDetector::Last(quint8 pack) const
{
    if (pack < 1 || pack > MaxPacks)
        return std::nullopt;
    return LastState[pack - 1];
}

// After a reset, each pack's next record is again treated as a first sighting.
void TPackEventDetector::Reset() { LastState.fill(std::nullopt); }
