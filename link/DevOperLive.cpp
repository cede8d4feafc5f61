// The live-data commands of TDevOper: a pack's measurements and its alarm
// state, each decoded into that pack's record.

#include "link/AnswerDecoders.h"
#include "link/DevOper.h"

namespace {

constexpr quint8 CidReadAnalogData = 0x42;
constexpr quint8 CidReadAlarmState = 0x44;
constexpr int WaitAnalogData = 2000;
constexpr int WaitAlarmState = 1200;

// The common course of both live commands: ask, check, match the pack number,
// then decode into the pack's record. The record changes only when the whole
// answer was read: an answer that holds more or less than its own counts
// announce is the answer to some other request (a late one, say) and is
// refused with the format error.
template <typename Record, typename Decode>
quint8 ReadLiveAnswer(TDevOper &op, quint8 address, quint8 pack, quint8 cid2, int wait,
                      std::array<Record, MaxPacks> &records, Decode decode)
{
    const quint8 code = op.RunCommand(address, cid2, {pack}, wait);
    if (code != ResultCode::Success || op.RxFrameLen < Frame::MinAnswerBytes)
        return code;
    if (op.Rtn() != ResultCode::Success)
        return op.Rtn();
    TInfoReader in(op);
    const quint8 answered = in.Byte();
    if (in.Overrun())
        return ResultCode::FormatError;
    if (pack < 1 || pack > MaxPacks)
        return ResultCode::Success; // no record for this pack number
    if (answered != pack)
        return ResultCode::PackMismatch;
    Record record = records[size_t(pack - 1)];
    decode(in, record);
    if (in.Overrun() || in.Position() != op.InfoLength())
        return ResultCode::FormatError;
    records[size_t(pack - 1)] = record;
    return ResultCode::Success;
}

template <typename Record, typename Decode>
quint8 ReadLive(TDevOper &op, quint8 address, quint8 pack, quint8 cid2, int wait, std::array<Record, MaxPacks> &records,
                Decode decode)
{
    const auto lock = op.LockCommand();
    return op.NoteResult(ReadLiveAnswer(op, address, pack, cid2, wait, records, decode));
}

} // namespace

quint8 TDevOper::ReadAnalogData(quint8 address, quint8 pack, std::array<RPackAnalog, MaxPacks> &records)
{
    return ReadLive(*this, address, pack, CidReadAnalogData, WaitAnalogData, records, AnswerDecoders::DecodeAnalog);
}

quint8 TDevOper::ReadAlarmState(quint8 address, quint8 pack, std::array<RPackAlarm, MaxPacks> &records)
{
    return ReadLive(*this, address, pack, CidReadAlarmState, WaitAlarmState, records, AnswerDecoders::DecodeAlarm);
}
