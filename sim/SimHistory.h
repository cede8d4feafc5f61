#pragma once
// One stored history of a pack (data records or alarm records) and the walk
// through it that the step byte of the read commands steers.

#include <QDateTime>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

// A stored snapshot, in the units the record answer carries.
struct RSimRecord
{
    QDateTime Time;           // controller clock when stored
    quint8 WorkState = 0;     // 0 idle, 1 charging, 2 discharging
    qint16 CurrentCentiA = 0; // 0.01 A, charge positive
    quint16 VoltageDeciV = 0; // 0.1 V
    quint8 Soc = 0;
    quint8 AlarmCode = 0;
    std::vector<qint16> CellTemperatures; // °C, at most 48
    qint16 Ambient = 25;
    qint16 Fet = 25;
    std::vector<quint16> CellMv; // at most 255
};

namespace SimStep {
constexpr quint8 Start = 0;
constexpr quint8 Next = 1;
constexpr quint8 Repeat = 2;
constexpr quint8 Stop = 3;
} // namespace SimStep

class TSimHistory
{
public:
    static constexpr int DefaultCapacity = 10000;

    explicit TSimHistory(int capacity = DefaultCapacity) : Capacity(capacity) { }

    // Appends a record; the oldest one goes when the store is full.
    void Add(RSimRecord record);
    void Clear();
    int Count() const { return int(Records.size()); }
    const std::deque<RSimRecord> &All() const { return Records; }

    // Moves the walk as the step byte asks and returns the record to send,
    // or nothing when no record is left (the answer then carries the end flag).
    // Start begins with the oldest record, Next moves on, Repeat sends the last
    // one again, Stop ends the walk. Next and Repeat outside a walk find nothing.
    std::optional<RSimRecord> Step(quint8 step);
    bool Walking() const { return Active; }

private:
    const RSimRecord *AtCursor();

    int Capacity;
    std::deque<RSimRecord> Records;
    quint64 FirstSeq = 0; // sequence number of Records.front()
    quint64 Cursor = 0;   // sequence number of the record last sent
    bool Active = false;
};
