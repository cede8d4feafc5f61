// The exchange of TDevOper: a request built and sent through the link port,
// its answer collected, checked and decoded, the command lock and the trace
// record of every exchange.

#include "link/DevOper.h"

#include "platform/SerialPorts.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

// ---------------------------------------------------------------------------
// Command skeleton
// ---------------------------------------------------------------------------

void TDevOper::SendRequest(quint8 address, quint8 cid2, std::span<const quint8> info, int wait)
{
    BeginFrame(address, Frame::Cid1, cid2);
    PutLength(quint16(info.size() * 2));
    for (quint8 b : info)
        PutByte(b);
    PutWord(FrameChecksum());
    PutEnd();
    Exchange(wait);
}

quint8 TDevOper::RunCommand(quint8 address, quint8 cid2, std::span<const quint8> info, int wait)
{
    SendRequest(address, cid2, info, wait);
    const quint8 code = NoteResult(CheckResponse(address));
    if (code != ResultCode::Success)
        return code;
    DecodeFrame();
    return ResultCode::Success;
}

bool TDevOper::RunQuery(quint8 address, quint8 cid2, std::span<const quint8> info, int wait, quint32 minFrameBytes,
                        quint8 &code, int maxInfoBytes)
{
    code = RunCommand(address, cid2, info, wait);
    if (code == ResultCode::Success && Rtn() == ResultCode::Success && maxInfoBytes >= 0
        && InfoLength() > maxInfoBytes) {
        code = NoteResult(ResultCode::FormatError);
        return false;
    }
    if (code != ResultCode::Success || RxFrameLen < minFrameBytes)
        return false;
    // A valid frame with a nonzero RTN already ends the check with that code;
    // this covers the RTN of a decoded answer all the same.
    code = Rtn();
    return code == ResultCode::Success;
}

// ---------------------------------------------------------------------------
// Command lock and trace
// ---------------------------------------------------------------------------

TCommandLock::TCommandLock(TDevOper &op) : Op(op)
{
    Op.CommandMutex.lock();
    ++Op.LockDepth;
}

TCommandLock::~TCommandLock()
{
    if (--Op.LockDepth == 0)
        Op.CommitTrace();
    Op.CommandMutex.unlock();
}

TDevOper::~TDevOper() { CommitTrace(); }

quint8 TDevOper::NoteResult(quint8 code)
{
    if (PendingOpen)
        Pending.Code = code;
    return code;
}

void TDevOper::CommitTrace()
{
    if (!PendingOpen)
        return;
    PendingOpen = false;
    Trace->Record(std::move(Pending));
    Pending = {};
}

// ---------------------------------------------------------------------------
// Serial transport
// ---------------------------------------------------------------------------

void TDevOper::InitSerial(quint8 port) { Link->Init(port); }

bool TDevOper::OpenSerial(quint8 port) { return Link->Open(port); }

int TDevOper::CloseSerial(quint8 port) { return Link->Close(port); }

bool TDevOper::IsSerialOpen(quint8 port) { return Link->IsOpen(port); }

void TDevOper::Exchange(int wait)
{
    CommitTrace();
    EncodeFrame();
    if (TxTextLen == 0)
        return;
    RxText.fill(0);
    RxTextLen = 0;
    const quint8 port = PortNumber();
    const std::span request(TxText.data(), std::size_t(TxTextLen));
    const std::span reply(RxText.data(), RxText.size());
    int received = 0;
    if (Trace->Enabled()) {
        Pending = {};
        Pending.TimeMs = QDateTime::currentMSecsSinceEpoch();
        Pending.Address = TxFrame[2];
        Pending.Cid2 = TxFrame[4];
        Pending.Source = CurrentTraceSource();
        Pending.Request = QByteArray(TxText.data(), TxTextLen);
        RLinkArrival arrival;
        const auto start = std::chrono::steady_clock::now();
        received = Link->ExchangeTraced(port, request, reply, wait + 500, arrival);
        const auto took = std::chrono::steady_clock::now() - start;
        // From sending on: a wait for a quiet line before it is not the pack's.
        Pending.RoundTripUs = std::max<qint32>(
            0, qint32(std::chrono::duration_cast<std::chrono::microseconds>(took).count()) - arrival.SettleUs);
        Pending.PortLost = received < 0;
        Pending.ReceivedCount = arrival.Received.size();
        Pending.DiscardedCount = arrival.Discarded.size();
        arrival.Received.truncate(RTraceEntry::KeptChars);
        arrival.Discarded.truncate(RTraceEntry::KeptChars);
        Pending.Received = std::move(arrival.Received);
        Pending.Discarded = std::move(arrival.Discarded);
        Pending.Code = received > 0 ? ResultCode::Success : ResultCode::NoResponse;
        PendingOpen = true;
    } else {
        received = Link->Exchange(port, request, reply, wait + 500);
    }
    // A negative count (an error) or an implausible one means nothing arrived.
    if (received < 0 || quint32(received) > ReceivedCountLimit)
        RxTextLen = 0;
    else
        RxTextLen = std::min<quint32>(quint32(received), RxTextSize);
}
