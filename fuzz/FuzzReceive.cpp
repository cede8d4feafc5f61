// libFuzzer target: arbitrary received text through the frame check
// (CheckResponse), the decoding (DecodeFrame) and every answer decoder of
// TDevOper (analog values, alarm state, parameter block, configuration
// reads, stored records). Each command runs its whole course, the reply
// coming from the fuzz serial layer instead of a port.
//
// The bus address and the pack number each command names are taken from
// the input's own frame, so that most inputs get past the address and pack
// checks into the decoders.

#include "FuzzSerial.h"
#include "link/DevOper.h"
#include "model/ParameterInfo.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct RTarget
{
    quint8 Address = 1;
    quint8 Pack = 1;
};

quint8 hexByte(const QByteArray &text, qsizetype at)
{
    if (at < 0 || at + 1 >= text.size())
        return 0;
    return quint8(TDevOper::HexValue(text[at]) * 16 + TDevOper::HexValue(text[at + 1]));
}

// ADR and the first INFO byte of the first frame in the text.
RTarget targetOf(const QByteArray &text)
{
    const qsizetype start = text.indexOf('~');
    if (start < 0)
        return {};
    return {hexByte(text, start + 3), hexByte(text, start + 13)};
}

// One parameter set for all inputs: the decoder only writes into it, and
// building a fresh one per input would cost more than the decoding.
RParameter &parameterSet()
{
    static RParameter set = [] {
        RParameter s;
        TParameterInfo().InitParameter(1, s);
        return s;
    }();
    return set;
}

// The check and the decoding on text loaded straight into the receive
// buffer. Returns the check's result code.
quint8 checkAndDecode(TDevOper &op, const QByteArray &text, quint8 address)
{
    op.RxText.fill(0);
    op.RxTextLen = quint32(std::min<qsizetype>(text.size(), TDevOper::RxTextSize));
    std::memcpy(op.RxText.data(), text.constData(), op.RxTextLen);
    op.MinFrameChars = Frame::MinChars;
    const quint8 code = op.CheckResponse(address);
    if (code == ResultCode::Success)
        op.DecodeFrame();
    return code;
}

void liveData(TDevOper &op, RTarget t)
{
    std::array<RPackAnalog, MaxPacks> analog{};
    op.ReadAnalogData(t.Address, t.Pack, analog);
    std::array<RPackAlarm, MaxPacks> alarm{};
    op.ReadAlarmState(t.Address, t.Pack, alarm);
}

void configuration(TDevOper &op, RTarget t)
{
    op.ReadParameter(t.Address, t.Pack, parameterSet());
    RDeviceTime time;
    op.ReadDateTime(t.Address, time);
    QString name, manufacturer, code;
    quint16 version = 0;
    op.ReadDevInfo(t.Address, name, version, manufacturer);
    quint8 quantity = 0, flags = 0;
    op.ReadPackQuantity(t.Address, quantity);
    op.WriteEnableFlags(t.Address, t.Pack, 0, flags);
    qint32 design = 0, full = 0, remain = 0;
    op.ReadCapacity(t.Address, t.Pack, design, full, remain);
    op.ReadBarCode(t.Address, t.Pack, code);
    Decimal4 capacity, energy;
    op.ReadDischargeAccumulating(t.Address, t.Pack, capacity, energy);
}

void history(TDevOper &op, RTarget t)
{
    for (quint8 step : {quint8(0), quint8(1)}) {
        quint8 end = 0, status = 0;
        RHistoryRecord data, alarm;
        op.ReadWorkData(t.Address, t.Pack, step, end, status, data);
        end = 0;
        op.ReadAlarmData(t.Address, t.Pack, step, end, status, alarm);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TDevOper op;
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, TDevOper::RxTextSize)));
    const RTarget target = targetOf(text);
    FuzzSerial::SetReply(data, size);
    // The check depends only on the text and the address, so a reply that
    // fails it fails every command the same way: only a reply that passes
    // goes on to the decoders.
    if (checkAndDecode(op, text, target.Address) != ResultCode::Success)
        return 0;
    liveData(op, target);
    configuration(op, target);
    history(op, target);
    return 0;
}
