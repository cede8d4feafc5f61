#pragma once
// The controller's side of the frame: reading a request text into its fields
// and writing an answer frame. Both ends of the line share the checksum and
// hex helpers of the frame codec (link/FrameCodec.h); everything else is
// written here from the frame layout, independently of the tool's own
// reading of answers.

#include <QByteArray>
#include <QtGlobal>

#include <span>

struct RSimRequest
{
    bool HasAddress = false; // ADR could be read, so a controller may answer
    quint8 Address = 0;
    quint8 Version = 0;
    quint8 Cid1 = 0;
    quint8 Cid2 = 0;
    // 0 when the frame is sound up to its INFO, else the RTN that reports the
    // fault (CHKSUM 0x02, LCHKSUM 0x03, format 0x05).
    quint8 FrameError = 0;
    QByteArray Info;
};

namespace SimCodec {

// Reads one request. `text` is the frame from "~" through the CR; anything
// before the last "~" is ignored as line noise.
RSimRequest ParseRequest(const QByteArray &text);

// The frame text "~" VER ADR CID1 RTN LENGTH INFO CHKSUM CR.
QByteArray BuildFrame(quint8 version, quint8 address, quint8 rtn, std::span<const quint8> info);
QByteArray BuildFrame(quint8 version, quint8 address, quint8 rtn, const QByteArray &info);

// CHKSUM of frame characters (the text between "~" and the checksum).
quint16 TextChecksum(const char *text, qsizetype count);

} // namespace SimCodec
