#pragma once
// The decoders: a checked answer's INFO turned into the records. Each reads
// from a TInfoReader placed at its first field (the command knows what comes
// before it) and keeps only the fields the answer holds completely; checking
// that the answer holds exactly what it should is the command's part.

#include "core/UPSDef.h"
#include "link/InfoReader.h"

#include <QString>

namespace AnswerDecoders {

// Text fields of the answers, in characters (one byte each).
constexpr int DeviceNameChars = 10;
constexpr int ManufacturerChars = 20;
constexpr int BarCodeChars = 30;

// A pack's measurements after its pack number; also stamps the update time.
// Counts beyond the record's capacities are read past and dropped.
void DecodeAnalog(TInfoReader &in, RPackAnalog &rec);
// A pack's alarm state after its pack number.
void DecodeAlarm(TInfoReader &in, RPackAlarm &rec);
// A stored data or alarm record after the end flag and the status byte.
void DecodeHistoryRecord(TInfoReader &in, RHistoryRecord &rec);
// The parameter block (link/ParameterBlock.h) into `set`.
void DecodeParameterBlock(TInfoReader &in, RParameter &set);
// Up to `count` Latin-1 characters, trimmed of codes 0..32 at both ends.
QString ReadText(TInfoReader &in, int count);
void DecodeDateTime(TInfoReader &in, RDeviceTime &time);
// Device name, software version and manufacturer; the texts as far as the answer holds them.
void DecodeDevInfo(TInfoReader &in, QString &deviceName, quint16 &softwareVersion, QString &manufacturer);
// Design, full and remaining capacity in mAh.
void DecodeCapacity(TInfoReader &in, qint32 &design, qint32 &full, qint32 &remain);
// Discharged capacity in Ah and energy in kWh.
void DecodeDischarge(TInfoReader &in, Decimal4 &capacity, Decimal4 &energy);

} // namespace AnswerDecoders
