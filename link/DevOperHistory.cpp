// The history commands of TDevOper: the controller's stored data and alarm
// records, read one per request and steered by a step byte, and their deletion.

#include "link/AnswerDecoders.h"
#include "link/DevOper.h"

#include <array>

namespace {

constexpr quint8 CidReadWorkData = 0x4B;
constexpr quint8 CidReadAlarmData = 0x4C;
constexpr quint8 CidDeleteAlarmData = 0xE3;
constexpr quint8 CidDeleteWorkData = 0xE4;
constexpr int WaitHistory = 1000;

constexpr quint8 StepStop = 3;
constexpr int EndAnswerBytes = 2; // end flag and status byte
// The course of both reads.
quint8 ReadHistoryAnswer(TDevOper &op, quint8 cid2, quint8 address, quint8 pack, quint8 step, quint8 &endFlag,
                         quint8 &status, RHistoryRecord &record)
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
        AnswerDecoders::DecodeHistoryRecord(in, answered);
        if (in.Overrun() || in.Position() != op.InfoLength())
            return ResultCode::FormatError;
    }
    if (end == 0)
        record = answered;
    endFlag = end;
    status = answeredStatus;
    return ResultCode::Success;
}

quint8 ReadHistory(TDevOper &op, quint8 cid2, quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                   RHistoryRecord &record)
{
    const auto lock = op.LockCommand();
    const quint8 code = ReadHistoryAnswer(op, cid2, address, pack, step, endFlag, status, record);
    // A stop's answer is not checked: its trace keeps what the line gave.
    return step == StepStop ? code : op.NoteResult(code);
}

} // namespace

quint8 TDevOper::ReadWorkData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                              RHistoryRecord &record)
{
    return ReadHistory(*this, CidReadWorkData, address, pack, step, endFlag, status, record);
}

quint8 TDevOper::ReadAlarmData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                               RHistoryRecord &record)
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
