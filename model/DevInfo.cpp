/*
 * Holds the per-pack records behind SlotMutex and fills them from the link. Init lays out the
 * analog, alarm and link arrays so that index i carries pack i+1, and every store or lookup finds
 * its slot by the record's PackNo. The polls read over the link into a scratch array without the
 * lock, then take it only to copy the answer in and to note in Links how the read went. Last
 * answered records are kept apart from the store. Lookups copy a record out under the lock, and
 * for a pack without a slot they return a freshly cleared one.
 */
#include "model/DevInfo.h"

#include "model/ComboBoxExt.h"

#include <QDateTime>

void TDevInfo::Init(const TParameterInfo &catalogue)
{
    Catalogue = &catalogue;
    DevOper = std::make_unique<TDevOper>();
    // InitPackTable locks SlotMutex itself, and std::mutex is not recursive, so it must run while
    // the lock is not held.
    InitPackTable();
    for (quint8 n = 1; n <= MaxPacks; ++n) {
        // This is built before locking so the catalogue call never runs under SlotMutex; the
        // slot's records are then reset together, so a reader never sees a half-cleared slot.
        const RParameter fresh = FreshParameters(n);
        std::lock_guard lock(SlotMutex);
        Analog[n - 1] = ClearAnalog(n);
        Alarm[n - 1] = ClearAlarm(n);
        Parameters[n - 1] = fresh;
        Links[n - 1] = RPackLink{};
        Links[n - 1].PackNo = n;
        LastGoodAnalog[n - 1] = {};
        LastGoodAlarm[n - 1] = {};
    }
}

QString TDevInfo::DeviceCode() const
{
    std::lock_guard lock(SlotMutex);
    return DeviceCodeText;
}

void TDevInfo::SetDeviceCode(const QString &code)
{
    std::lock_guard lock(SlotMutex);
    DeviceCodeText = code;
}

// ---------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------

namespace {
// Slot whose record carries the pack number, slot 0 first; -1 when none.
template <typename Records>
int slotOf(const Records &records, quint8 pack)
{
    // The search is linear by PackNo; after Init, pack 3 is found at index 2, and a pack number
    // that no slot carries gives -1.
    for (int i = 0; i < int(records.size()); ++i)
        if (records[i].PackNo == pack)
            return i;
    return -1;
}
} // namespace

void TDevInfo::StoreAnalog(const RPackAnalog &record)
{
    std::lock_guard lock(SlotMutex);
    // A record whose PackNo matches no slot is dropped without notice; StoreAlarm and
    // StoreParameters behave the same way.
    if (const int i = slotOf(Analog, record.PackNo); i >= 0)
        Analog[i] = record;
}

void TDevInfo::StoreAlarm(const RPackAlarm &record)
{
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Alarm, record.PackNo); i >= 0)
        Alarm[i] = record;
}

void TDevInfo::StoreParameters(const RParameter &set)
{
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Parameters, set.PackNo); i >= 0)
        Parameters[i] = set;
}

RPackAnalog TDevInfo::GetAnalog(quint8 pack) const
{
    {
        std::lock_guard lock(SlotMutex);
        // The lock ends with this block, so the fallback, which reads the clock, is built outside
        // it.
        if (const int i = slotOf(Analog, pack); i >= 0)
            return Analog[i];
    }
    return ClearAnalog(pack);
}

RPackAlarm TDevInfo::GetAlarm(quint8 pack) const
{
    {
        std::lock_guard lock(SlotMutex);
        if (const int i = slotOf(Alarm, pack); i >= 0)
            return Alarm[i];
    }
    return ClearAlarm(pack);
}

RParameter TDevInfo::GetParameters(quint8 pack) const
{
    {
        std::lock_guard lock(SlotMutex);
        if (const int i = slotOf(Parameters, pack); i >= 0)
            return Parameters[i];
    }
    // FreshParameters calls into the catalogue, so it runs after the lock has been released.
    return FreshParameters(pack);
}

RParameter TDevInfo::FreshParameters(quint8 pack) const
{
    RParameter fresh;
    if (Catalogue)
        Catalogue->InitParameter(pack, fresh);
    else
        fresh.PackNo = pack;
    return fresh;
}

RPackLink TDevInfo::GetLink(quint8 pack) const
{
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Links, pack); i >= 0)
        return Links[i];
    // With no slot, the result is a default link that carries only the asked pack number.
    RPackLink unknown;
    unknown.PackNo = pack;
    return unknown;
}

RPackAnalog TDevInfo::GetLastGoodAnalog(quint8 pack) const
{
    std::lock_guard lock(SlotMutex);
    // The last-good arrays share the index of Links, which Init lays out like the other slot
    // arrays; a pack with no link slot gets a value-initialized record.
    if (const int i = slotOf(Links, pack); i >= 0)
        return LastGoodAnalog[i];
    return {};
}

RPackAlarm TDevInfo::GetLastGoodAlarm(quint8 pack) const
{
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Links, pack); i >= 0)
        return LastGoodAlarm[i];
    return {};
}

RPackAnalog TDevInfo::ClearAnalog(quint8 pack)
{
    RPackAnalog record;
    record.PackNo = pack;
    // A cleared analog record carries the time it was cleared, while a cleared alarm record
    // carries no time.
    record.UpdateTime = QDateTime::currentDateTime();
    return record;
}

RPackAlarm TDevInfo::ClearAlarm(quint8 pack)
{
    RPackAlarm record;
    record.PackNo = pack;
    return record;
}

RHistoryRecord TDevInfo::ClearDataRecord(quint8 pack)
{
    RHistoryRecord record;
    record.PackNo = pack;
    record.Time = CurrentDeviceTime();
    return record;
}

RHistoryRecord TDevInfo::ClearAlarmRecord(quint8 pack) { return ClearDataRecord(pack); }

quint8 TDevInfo::PollAnalog(quint8 address, quint8 pack)
{
    // The link fills an array of MaxPacks records. Each entry is cleared first, so any entry the
    // link leaves untouched holds the cleared record of its own pack.
    std::array<RPackAnalog, MaxPacks> scratch;
    for (std::size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = ClearAnalog(quint8(i + 1));
    // The bus read runs without SlotMutex, so the window thread can keep copying records out while
    // it waits.
    const quint8 code = DevOper->ReadAnalogData(address, pack, scratch);
    // An out-of-range pack has no scratch entry to store, but its result code is still returned.
    if (pack < 1 || pack > MaxPacks)
        return code;
    // The record is stored whether or not the read succeeded, so after a failure the store holds
    // what the scratch entry was left with, while LastGoodAnalog keeps the last answer.
    const RPackAnalog &record = scratch[pack - 1];
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Analog, pack); i >= 0)
        Analog[i] = record;
    if (const int i = slotOf(Links, pack); i >= 0) {
        // Only the analog poll marks the link as polled and sets LastGood, so that time is the
        // last successful analog read.
        Links[i].Polled = true;
        Links[i].AnalogResult = code;
        if (code == ResultCode::Success) {
            Links[i].LastGood = record.UpdateTime;
            LastGoodAnalog[i] = record;
        }
    }
    return code;
}

quint8 TDevInfo::PollAlarm(quint8 address, quint8 pack)
{
    // This follows the pattern of PollAnalog, but it leaves the Polled flag and the LastGood time
    // to the analog poll.
    std::array<RPackAlarm, MaxPacks> scratch;
    for (std::size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = ClearAlarm(quint8(i + 1));
    const quint8 code = DevOper->ReadAlarmState(address, pack, scratch);
    if (pack < 1 || pack > MaxPacks)
        return code;
    std::lock_guard lock(SlotMutex);
    if (const int i = slotOf(Alarm, pack); i >= 0)
        Alarm[i] = scratch[pack - 1];
    if (const int i = slotOf(Links, pack); i >= 0) {
        Links[i].AlarmResult = code;
        if (code == ResultCode::Success)
            LastGoodAlarm[i] = scratch[pack - 1];
    }
    return code;
}

// ---------------------------------------------------------------------------
// Pack table and selection
// ---------------------------------------------------------------------------

void TDevInfo::InitPackTable()
{
    std::lock_guard lock(SlotMutex);
    for (int i = 0; i < MaxPacks; ++i)
        Packs[i] = RPackSlot{quint8(i + 1), AddressOfPack(quint8(i + 1)), false};
}

RPackSlot TDevInfo::GetPackSlot(int index) const
{
    std::lock_guard lock(SlotMutex);
    // An index outside 0..MaxPacks-1 gives a default slot.
    return index >= 0 && index < MaxPacks ? Packs[index] : RPackSlot{};
}

void TDevInfo::SelectPack(quint8 number)
{
    std::lock_guard lock(SlotMutex);
    // Only that pack ends up selected; a number that no slot carries, such as 0, leaves nothing
    // selected.
    for (RPackSlot &slot : Packs)
        slot.Selected = slot.Number == number;
}

void TDevInfo::SelectAllPacks()
{
    std::lock_guard lock(SlotMutex);
    for (RPackSlot &slot : Packs)
        slot.Selected = true;
}

bool TDevInfo::IsMultiSelect() const
{
    std::lock_guard lock(SlotMutex);
    // This is true only when two or more slots are selected.
    return std::count_if(Packs.begin(), Packs.end(), [](const RPackSlot &s) { return s.Selected; }) > 1;
}

std::vector<RPackSlot> TDevInfo::SweepSlots(int packCount) const
{
    std::lock_guard lock(SlotMutex);
    std::vector<RPackSlot> served;
    // packCount is clamped to 0..MaxPacks. For example, packCount 3 with packs 1 and 3 selected
    // serves those two, and a negative count serves none.
    for (int i = 0; i < std::clamp(packCount, 0, int(MaxPacks)); ++i)
        if (Packs[i].Selected)
            served.push_back(Packs[i]);
    return served;
}

quint8 TDevInfo::PackOfAddress(quint8 address) const
{
    std::lock_guard lock(SlotMutex);
    // The first slot with that address wins, and 0 means no pack; since AddressOfPack returns its
    // argument, address 5 maps to pack 5 when that pack is in the table.
    for (const RPackSlot &slot : Packs)
        if (slot.Address == address)
            return slot.Number;
    return 0;
}

void TDevInfo::FillPackCombo(TComboBoxExt &combo, int count, bool withAuto, quint8 current) const
{
    combo.Clear();
    count = std::clamp(count, 0, int(MaxPacks));
    for (int i = 0; i < count; ++i) {
        const RPackSlot slot = GetPackSlot(i);
        // The item text is the pack number padded to two digits (pack 7 shows as 07), and the item
        // value is the slot's address in decimal.
        combo.AddItem(QStringLiteral("%1").arg(slot.Number, 2, 10, QLatin1Char('0')), QString::number(slot.Address));
    }
    // Auto is offered only when there is more than one pack to choose between.
    if (withAuto && count > 1)
        combo.AddItem(QStringLiteral("Auto"), QString::number(AutoAddress));
    // With no items, ItemIndex is left as it was.
    if (combo.Count() == 0)
        return;
    // current is matched against the item values, which are addresses or AutoAddress. With no
    // match the first item stays chosen, and with several matches the last one wins; for example,
    // count 3 with Auto and current AutoAddress selects index 3.
    combo.ItemIndex = 0;
    for (int i = 0; i < combo.Count(); ++i)
        if (combo.Values->at(i) == QString::number(current))
            combo.ItemIndex = i;
}

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

RDeviceTime TDevInfo::CurrentDeviceTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return RDeviceTime{quint16(d.year()), quint8(d.month()),  quint8(d.day()),
                       quint8(t.hour()),  quint8(t.minute()), quint8(t.second())};
}

quint16 TDevInfo::MaxValue(std::span<const quint16> values, int &index)
{
    // An empty span gives 0 at index 1. Only a strictly larger value moves the index, so {5, 9, 9}
    // gives 9 at index 2.
    index = 1;
    quint16 best = values.empty() ? 0 : values[0];
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] > best) {
            best = values[i];
            index = int(i) + 1;
        }
    return best;
}

quint16 TDevInfo::MinNonZeroValue(std::span<const quint16> values, int &index)
{
    index = 1;
    // A best of 0 also means that nothing has been found yet. Zeros are skipped, so {0, 4, 2, 2}
    // gives 2 at index 3.
    quint16 best = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0 && (best == 0 || values[i] < best)) {
            best = values[i];
            index = int(i) + 1;
        }
    return best;
}

QString TDevInfo::WorkStateText(quint8 code)
{
    switch (code) {
    case WorkState::Free: return QStringLiteral("Free");
    case WorkState::Charge: return QStringLiteral("Charge");
    case WorkState::Discharge: return QStringLiteral("DisCharge");
    default: return QStringLiteral("Unknown");
    }
}

QString TDevInfo::StateText(quint8 code)
{
    switch (code) {
    // A normal state shows as an empty cell, so only deviations get a mark.
    case StateCode::Normal: return QString();
    case StateCode::Low: return QStringLiteral("L");
    case StateCode::High: return QStringLiteral("H");
    case StateCode::NotApplicable: return QStringLiteral("-");
    default: return QStringLiteral("??");
    }
}

quint32 TDevInfo::AlarmBitColour(quint8 value, quint8 bit)
{
    // A bit number of 8 or more reads as clear, because BitOf returns 0, and so gives the Clear
    // colour.
    return BitOf(value, bit) ? FlagColour::Alarm : FlagColour::Clear;
}

quint32 TDevInfo::ProtectBitColour(quint8 value, quint8 bit)
{
    return BitOf(value, bit) ? FlagColour::Protect : FlagColour::Clear;
}

QStringList TDevInfo::SplitText(const QString &text, QChar separator)
{
    // Every separator ends a part, so adjacent separators give an empty part
    // and a trailing separator an empty last part.
    return text.split(separator, Qt::KeepEmptyParts);
}
