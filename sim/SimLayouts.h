#pragma once
// The answer INFO of each read command, written byte by byte from the
// controller's side of the protocol. Multi-byte fields are big-endian.

#include "sim/SimPack.h"

#include <QByteArray>
#include <QDateTime>

namespace SimLayouts {

// Analog values: pack, cells, cell voltages, sensors, temperatures (°C + 40),
// current (0.1 A, signed), pack voltage (0.1 V), remaining capacity (10 mAh),
// layout byte, full capacity, cycles, SOC, SOH, balance bits (15 bytes for
// layout 5, else 32), outside voltage (0.1 V), insulation + and − (ohm).
QByteArray Analog(const TSimPack &pack, quint8 packNo);

// Alarm state: pack, cells, cell states, sensors, sensor states, current
// state, voltage state, the count of status bytes, the ten status bytes.
QByteArray AlarmState(const TSimPack &pack, quint8 packNo);

// One history record with end flag 0, or the end flag alone.
QByteArray Record(const RSimRecord &record, quint8 packNo);
QByteArray EndOfRecords();

// The balance bytes alone (cell k + 1 is bit k of the big-endian field).
QByteArray BalanceBytes(const TSimPack &pack);

QByteArray DateTime(const QDateTime &time);
QByteArray DevInfo(const TSimPack &pack);
QByteArray Capacity(const TSimPack &pack, quint8 packNo);
QByteArray BarCode(const TSimPack &pack, quint8 packNo);
QByteArray DischargeTotals(const TSimPack &pack, quint8 packNo);

} // namespace SimLayouts
