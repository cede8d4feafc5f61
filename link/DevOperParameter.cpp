// The parameter block commands of TDevOper: the whole set of configurable
// parameters read from and written to the controller in one fixed block
// (layout in link/ParameterBlock.h).

#include "link/AnswerDecoders.h"
#include "link/DevOper.h"
#include "link/ParameterBlock.h"

namespace {

constexpr quint8 CidReadParameter = 0x47;
constexpr quint8 CidWriteParameter = 0x49;
constexpr int WaitReadParameter = 1000;
constexpr int WaitWriteParameter = 1500;

} // namespace

quint8 TDevOper::ReadParameter(quint8 address, quint8 pack, RParameter &set)
{
    const auto lock = LockCommand();
    quint8 code = 0;
    if (!RunQuery(address, CidReadParameter, {pack}, WaitReadParameter, Frame::MinAnswerBytes, code,
                  ParameterBlock::BlockBytes))
        return code;
    set.PackNo = pack;
    TInfoReader in(*this);
    AnswerDecoders::DecodeParameterBlock(in, set);
    return ResultCode::Success;
}

quint8 TDevOper::WriteParameter(quint8 address, const RParameter &set, bool restore)
{
    const auto lock = LockCommand();
    const auto block = ParameterBlock::Encode(set, restore);
    return RunCommand(address, CidWriteParameter, block, WaitWriteParameter);
}
