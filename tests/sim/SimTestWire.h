#pragma once
// Requests built and answers read with the tool's own frame codec, so the
// simulator's side is checked against the other end of the line.

#include "link/DevOper.h"

#include <QByteArray>

inline QByteArray RequestText(quint8 address, quint8 cid2, const QByteArray &info = {}, quint8 version = 0x21,
                              quint8 cid1 = 0x46)
{
    TDevOper op;
    op.BeginFrame(address, cid1, cid2);
    op.TxFrame[1] = version;
    op.PutLength(quint16(info.size() * 2));
    for (char c : info)
        op.PutByte(quint8(c));
    op.PutWord(op.FrameChecksum());
    op.PutEnd();
    op.EncodeFrame();
    return QByteArray(op.TxText.data(), op.TxTextLen);
}

// INFO of the answer the operation decoded last.
inline QByteArray InfoOf(const TDevOper &op)
{
    return QByteArray(reinterpret_cast<const char *>(op.RxFrame.data()) + Frame::InfoPos, op.InfoLength());
}

struct RWireAnswer
{
    // Result of the tool's frame check: the RTN of a sound frame, else a link code.
    quint8 Code = 0;
    QByteArray Info; // decoded when Code is 0
};

inline RWireAnswer ReadAnswer(const QByteArray &text, quint8 address)
{
    TDevOper op;
    op.MinFrameChars = Frame::MinChars;
    const auto n = std::min<qsizetype>(text.size(), TDevOper::RxTextSize);
    std::copy_n(text.constData(), n, op.RxText.begin());
    op.RxTextLen = quint32(n);
    RWireAnswer a;
    a.Code = op.CheckResponse(address);
    if (a.Code == 0) {
        op.DecodeFrame();
        a.Info = InfoOf(op);
    }
    return a;
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}
