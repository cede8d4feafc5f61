#pragma once
// TDevInfo: what the program knows about the packs on the bus. It keeps the
// pack table and selection, the latest measurements, alarm state and
// parameter set of each slot, and the identity read from the controller; it
// owns the link and forwards every command to it, so pages and the polling
// thread talk to this model only.
//
// Two threads use it: the polling thread stores poll results while the
// window thread copies records out. Every store into a slot and every copy
// out of a slot holds SlotMutex, so the two never interleave.

#include "link/DevOper.h"
#include "core/ParameterInfo.h"
#include "core/UPSDef.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class TComboBoxExt;

// Colours (0xRRGGBB) of a flag caption: set alarms teal, set protections red, else black.
namespace FlagColour {
constexpr quint32 Alarm = 0x008080;
constexpr quint32 Protect = 0xFF0000;
constexpr quint32 Clear = 0x000000;
} // namespace FlagColour

class TDevInfo
{
public:
    TDevInfo() = default;
    TDevInfo(const TDevInfo &) = delete;
    TDevInfo &operator=(const TDevInfo &) = delete;

    // Creates the link, the pack table and cleared slot records; every fresh
    // parameter set comes from `catalogue`, the program's one parameter
    // catalogue, which outlives this model.
    void Init(const TParameterInfo &catalogue);

    std::unique_ptr<TDevOper> DevOper;

    // A fresh parameter set of the pack, from the catalogue given to Init.
    RParameter FreshParameters(quint8 pack) const;

    // ---- identity and poll state (written by the polling thread) ----
    std::atomic<quint8> PolledPack{0};
    std::atomic<quint8> PolledAddress{0};
    std::atomic<quint16> SoftwareVersion{0};
    std::atomic<quint8> LastResult{0};
    QString DeviceCode() const;
    void SetDeviceCode(const QString &code);

    // ---- store ----
    void StoreAnalog(const RPackAnalog &record);
    void StoreAlarm(const RPackAlarm &record);
    void StoreParameters(const RParameter &set);
    RPackAnalog GetAnalog(quint8 pack) const;
    RPackAlarm GetAlarm(quint8 pack) const;
    RParameter GetParameters(quint8 pack) const;
    // How the polls of the pack went; a never-polled link for a pack without a slot.
    RPackLink GetLink(quint8 pack) const;
    // The pack's last answered reads, which the live panels keep showing,
    // greyed, after a failed read (the store itself then holds the cleared
    // record the log and the trends take). Their time is GetLink().LastGood.
    // A record with PackNo 0 when the pack has not answered that read yet.
    RPackAnalog GetLastGoodAnalog(quint8 pack) const;
    RPackAlarm GetLastGoodAlarm(quint8 pack) const;
    static RPackAnalog ClearAnalog(quint8 pack);
    static RPackAlarm ClearAlarm(quint8 pack);
    static RHistoryRecord ClearDataRecord(quint8 pack);
    static RHistoryRecord ClearAlarmRecord(quint8 pack);
    // Poll one pack and store what it answered (a cleared record on failure)
    // and how the read went (GetLink).
    quint8 PollAnalog(quint8 address, quint8 pack);
    quint8 PollAlarm(quint8 address, quint8 pack);

    // ---- pack table and selection ----
    void InitPackTable();
    static quint8 AddressOfPack(quint8 number) { return number; }
    RPackSlot GetPackSlot(int index) const;
    void SelectPack(quint8 number);
    void SelectAllPacks();
    bool IsMultiSelect() const;
    // The slots a polling sweep serves, in pack order: the selected ones among
    // the first packCount (at most MaxPacks). With "Auto" that is packs
    // 1..packCount; charts, logs and reports that cover the rack use the same.
    std::vector<RPackSlot> SweepSlots(int packCount) const;
    quint8 PackOfAddress(quint8 address) const;
    void FillPackCombo(TComboBoxExt &combo, int count, bool withAuto, quint8 current) const;

    // ---- helpers ----
    static RDeviceTime CurrentDeviceTime();
    // Largest value and its 1-based index; the first of equal maxima wins.
    static quint16 MaxValue(std::span<const quint16> values, int &index);
    // Smallest non-zero value and its 1-based index; 0 at index 1 when all are 0.
    static quint16 MinNonZeroValue(std::span<const quint16> values, int &index);
    static quint8 BitOf(quint8 value, quint8 bit) { return bit < 8 ? (value >> bit) & 1 : 0; }
    static bool IsSet(quint8 x) { return x != 0; }
    static QString WorkStateText(quint8 code);
    static QString StateText(quint8 code);
    static quint32 AlarmBitColour(quint8 value, quint8 bit);
    static quint32 ProtectBitColour(quint8 value, quint8 bit);
    static QStringList SplitText(const QString &text, QChar separator);

    // ---- forwarded to the link ----
    void InitSerial(quint8 port) { DevOper->InitSerial(port); }
    bool OpenSerial(quint8 port) { return DevOper->OpenSerial(port); }
    int CloseSerial(quint8 port) { return DevOper->CloseSerial(port); }
    bool IsSerialOpen(quint8 port) { return DevOper->IsSerialOpen(port); }
    quint8 ReadDateTime(quint8 address, RDeviceTime &time) { return DevOper->ReadDateTime(address, time); }
    quint8 WriteDateTime(quint8 address, RDeviceTime time) { return DevOper->WriteDateTime(address, time); }
    quint8 ReadPackQuantity(quint8 address, quint8 &quantity) { return DevOper->ReadPackQuantity(address, quantity); }
    quint8 WritePackQuantity(quint8 address, quint8 quantity) { return DevOper->WritePackQuantity(address, quantity); }
    quint8 ReadDevInfo(quint8 address, QString &name, quint16 &version, QString &manufacturer)
    {
        return DevOper->ReadDevInfo(address, name, version, manufacturer);
    }
    quint8 WriteRecordTime(quint8 address, quint8 pack, quint8 startHour, quint8 startMinute, quint8 endHour,
                           quint8 endMinute, quint16 interval)
    {
        return DevOper->WriteRecordTime(address, pack, startHour, startMinute, endHour, endMinute, interval);
    }
    quint8 DeleteWorkData(quint8 address, quint8 pack) { return DevOper->DeleteWorkData(address, pack); }
    quint8 DeleteAlarmData(quint8 address, quint8 pack) { return DevOper->DeleteAlarmData(address, pack); }
    quint8 ReadWorkData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                        RHistoryRecord &record)
    {
        return DevOper->ReadWorkData(address, pack, step, endFlag, status, record);
    }
    quint8 ReadAlarmData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                         RHistoryRecord &record)
    {
        return DevOper->ReadAlarmData(address, pack, step, endFlag, status, record);
    }
    quint8 ReadParameter(quint8 address, quint8 pack, RParameter &set)
    {
        return DevOper->ReadParameter(address, pack, set);
    }
    quint8 WriteParameter(quint8 address, RParameter set, bool restore)
    {
        return DevOper->WriteParameter(address, set, restore);
    }
    quint8 WriteEnableFlags(quint8 address, quint8 pack, quint8 sendFlags, quint8 &flags)
    {
        return DevOper->WriteEnableFlags(address, pack, sendFlags, flags);
    }
    quint8 ReadCapacity(quint8 address, quint8 pack, qint32 &design, qint32 &full, qint32 &remain)
    {
        return DevOper->ReadCapacity(address, pack, design, full, remain);
    }
    quint8 WriteCapacity(quint8 address, quint8 pack, quint32 design, quint32 full, quint32 remain)
    {
        return DevOper->WriteCapacity(address, pack, design, full, remain);
    }
    quint8 WriteCycleCount(quint8 address, quint8 pack, quint16 cycles)
    {
        return DevOper->WriteCycleCount(address, pack, cycles);
    }
    quint8 ReadBarCode(quint8 address, quint8 pack, QString &code) { return DevOper->ReadBarCode(address, pack, code); }
    quint8 WriteBarCode(quint8 address, quint8 pack, const QString &code)
    {
        return DevOper->WriteBarCode(address, pack, code);
    }
    quint8 ReadDischargeAccumulating(quint8 address, quint8 pack, Decimal4 &capacity, Decimal4 &energy)
    {
        return DevOper->ReadDischargeAccumulating(address, pack, capacity, energy);
    }
    quint8 WriteDischargeAccumulating(quint8 address, quint8 pack, Decimal4 capacity, Decimal4 energy)
    {
        return DevOper->WriteDischargeAccumulating(address, pack, capacity, energy);
    }

private:
    const TParameterInfo *Catalogue = nullptr;
    mutable std::mutex SlotMutex;
    std::array<RPackSlot, MaxPacks> Packs{};
    std::array<RPackAnalog, MaxPacks> Analog{};
    std::array<RPackAlarm, MaxPacks> Alarm{};
    std::array<RParameter, MaxPacks> Parameters{};
    std::array<RFactoryInfo, MaxPacks> Factory{};
    std::array<RPackLink, MaxPacks> Links{};
    std::array<RPackAnalog, MaxPacks> LastGoodAnalog{};
    std::array<RPackAlarm, MaxPacks> LastGoodAlarm{};
    QString DeviceCodeText;
};
