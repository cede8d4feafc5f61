// The history commands of TDevOper: the controller's stored data and alarm
// records, read one per request and steered by a step byte, and their deletion.

#include "link/DevOper.h"

#include <algorithm>
#include <array>

namespace {

constexpr quint8 CidReadWorkData = 0x4B;
constexpr quint8 CidReadAlarmData = 0x4C;
constexpr quint8 CidDeleteAlarmData = 0xE3;
constexpr quint8 CidDeleteWorkData = 0xE4;
constexpr int WaitHistory = 1000;

constexpr quint8 StepStop = 3;
constexpr int EndAnswerBytes = 2; // end flag and status byte
constexpr int YearBase = 2000;
constexpr int TemperatureOffset = 40; // bytes carry °C + 40
// The temperature count includes the ambient and the FET sensor.
constexpr int ExtraSensors = 2;

Decimal4 Temperature(quint8 raw)
{
    return Decimal4::FromInt(int(raw) - TemperatureOffset);
}

// Sensors in the order sent: the cell sensors, then the ambient one, then
// the FET one. With fewer than two sensors the last one sent is still the
// FET sensor, so a count of 1 is a FET reading alone and 0 none at all.
void DecodeTemperatures(TInfoReader &in, RHistoryRecord &rec)
{
    const int count = in.Byte();
    if (in.Overrun())
        return;
    const int cellSensors = std::max(count - ExtraSensors, 0);
    for (int i = 0; i < cellSensors; ++i) {
        const Decimal4 t = Temperature(in.Byte());
        if (i < MaxTemperatures) // more than the record holds are read past
            in.Keep(rec.Temperature[size_t(i)], t);
    }
    if (count >= ExtraSensors)
        in.Keep(rec.AmbientTemperature, Temperature(in.Byte()));
    if (count >= 1)
        in.Keep(rec.FetTemperature, Temperature(in.Byte()));
}

void DecodeCells(TInfoReader &in, RHistoryRecord &rec)
{
    const int count = in.Byte();
    for (int i = 0; i < count && !in.Overrun(); ++i) {
        const quint16 mv = in.Word();
        if (i < MaxCells)
            in.Keep(rec.CellVoltage[size_t(i)], mv);
    }
}

// The record that follows the end flag and the status byte.
void DecodeRecord(TInfoReader &in, RHistoryRecord &rec)
{
    in.Keep(rec.PackNo, in.Byte());
    in.Keep(rec.Time.Year, quint16(in.Byte() + YearBase));
    in.Keep(rec.Time.Month, in.Byte());
    in.Keep(rec.Time.Day, in.Byte());
    in.Keep(rec.Time.Hour, in.Byte());
    in.Keep(rec.Time.Minute, in.Byte());
    in.Keep(rec.Time.Second, in.Byte());
    in.Keep(rec.WorkState, in.Byte());
    in.Keep(rec.Current, Decimal4::FromScaled(in.SignedWord(), 10, 1000)); // steps of 0.01 A
    in.Keep(rec.Voltage, Decimal4::FromScaled(in.Word(), 100, 1000));      // steps of 0.1 V
    in.Keep(rec.SOC, in.Byte());
    in.Keep(rec.AlarmCode, in.Byte());
    DecodeTemperatures(in, rec);
    DecodeCells(in, rec);
}

// The course of both reads.
quint8 ReadHistoryAnswer(TDevOper &op, quint8 cid2, quint8 address, quint8 pack, quint8 step,
                   quint8 &endFlag, quint8 &status, RHistoryRecord &record)
{
    if (step == StepStop) {
        // Stopping needs no answer: whatever comes back is collected and dropped.
        op.SendRequest(address, cid2, std::array<quint8, 2>{step, pack}, WaitHistory);
        return ResultCode::Success;
    }
    quint8 code = 0;
    if (!op.RunQuery(address, cid2, {step, pack}, WaitHistory, Frame::MinAnswerBytes, code))
        return code;
    // A step answers with the end flag and the status byte, then, when the
    // end flag is 0, a record that holds exactly what its own counts
    // announce. An end answer holds those two bytes alone (or a whole record
    // behind them). Anything else answers some other request (a device code,
    // a record of another layout) and is refused whole.
    if (op.InfoLength() < EndAnswerBytes)
        return ResultCode::FormatError;
    TInfoReader in(op);
    const quint8 end = in.Byte();
    const quint8 answeredStatus = in.Byte();
    RHistoryRecord answered = record;
    if (end == 0 || op.InfoLength() > EndAnswerBytes) {
        DecodeRecord(in, answered);
        if (in.Overrun() || in.Position() != op.InfoLength())
            return ResultCode::FormatError;
    }
    if (end == 0)
        record = answered;
    endFlag = end;
    status = answeredStatus;
    return ResultCode::Success;
}

quint8 ReadHistory(TDevOper &op, quint8 cid2, quint8 address, quint8 pack, quint8 step,
                   quint8 &endFlag, quint8 &status, RHistoryRecord &record)
{
    const auto lock = op.LockCommand();
    const quint8 code = ReadHistoryAnswer(op, cid2, address, pack, step, endFlag, status, record);
    // A stop's answer is not checked: its trace keeps what the line gave.
    return step == StepStop ? code : op.NoteResult(code);
}

} // namespace

quint8 TDevOper::ReadWorkData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag,
                              quint8 &status, RHistoryRecord &record)
{
    return ReadHistory(*this, CidReadWorkData, address, pack, step, endFlag, status, record);
}

quint8 TDevOper::ReadAlarmData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag,
                               quint8 &status, RHistoryRecord &record)
{
    return ReadHistory(*this, CidReadAlarmData, address, pack, step, endFlag, status, record);
}

quint8 TDevOper::DeleteWorkData(quint8 address, quint8 pack)
{
    const auto lock = LockCommand();
    return RunCommand(address, CidDeleteWorkData, {pack}, WaitHistory);
}

quint8 TDevOper::DeleteAlarmData(quint8 address, quint8 pack)
{
    const auto lock = LockCommand();
    return RunCommand(address, CidDeleteAlarmData, {pack}, WaitHistory);
}
