#pragma once
// Builds response frame texts for tests, written directly from the frame
// rules (independent of TDevOper's encoder) so the two check each other.

#include <QByteArray>
#include <QtGlobal>

namespace FrameText {

// LENGTH word for a LENID.
quint16 lengthWord(quint16 lenid);
// CHKSUM of the characters given (the text after "~" and before the checksum).
quint16 checksum(const QByteArray &body);
// A whole frame text: "~" VER ADR CID1 RTN LENGTH INFO CHKSUM CR, upper-case hex.
QByteArray response(quint8 address, quint8 rtn, const QByteArray &info, quint8 version = 0x21, quint8 cid1 = 0x46);
// Upper-case hex text of the bytes.
QByteArray hex(const QByteArray &bytes);

} // namespace FrameText
