// libFuzzer target: arbitrary line content through the serial layer's
// receive handling (input discard, echo removal, reply completion), the
// frame check (CheckResponse), the decoding (DecodeFrame) and every answer
// decoder of TDevOper (analog values, alarm state, parameter block,
// configuration reads, stored records). Each command runs its whole course,
// the reply coming from an in-memory link port that hands the input through
// the serial layer's receive handling (the input's first byte steers how the
// line's content arrives, see FuzzSerial.h).
//
// The bus address and the pack number each command names are taken from
// the input's own frame, so that most inputs get past the address and pack
// checks into the decoders.

#include "FuzzSerial.h"
#include "link/DevOper.h"
#include "link/LinkPort.h"
#include "core/ParameterInfo.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Every port is open and every exchange "receives" what the receive
// handling keeps of the current input (FuzzSerial::Receive).
class TFuzzLink final : public TLinkPort
{
public:
    void Init(quint8) override { }
    bool Open(quint8) override { return true; }
    int Close(quint8) override { return 0; }
    bool IsOpen(quint8) override { return true; }
    int Exchange(quint8, std::span<const char> request, std::span<char> reply, int) override
    {
        const QByteArray text = FuzzSerial::Receive(QByteArray(request.data(), qsizetype(request.size())));
        const std::size_t count = std::min(std::size_t(text.size()), reply.size());
        if (count > 0)
            std::memcpy(reply.data(), text.constData(), count);
        return int(count);
    }
};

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
    static TFuzzLink link;
    static TDevOper op;
    op.SetLinkPort(link);
    FuzzSerial::SetLine(data, size);
    const RTarget target = targetOf(FuzzSerial::LineText());
    // The live reads run on every input, through the whole receive path.
    liveData(op, target);
    // The check depends only on the reply and the address, so a line whose
    // reply fails it fails the other commands the same way (their echoes
    // aside): only a reply that passes goes on to their decoders.
    const QByteArray text = FuzzSerial::Receive(QByteArray(op.TxText.data(), op.TxTextLen));
    if (checkAndDecode(op, text.left(TDevOper::RxTextSize), target.Address) != ResultCode::Success)
        return 0;
    configuration(op, target);
    history(op, target);
    return 0;
}
