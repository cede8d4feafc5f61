/*
 * Each read takes the next INFO byte from RxFrame at Frame::InfoPos, combining bytes big-endian;
 * Pos advances even past the end, so the overrun flag stays set for every later field.
 */
#include "link/InfoReader.h"

quint8 TInfoReader::Byte()
{
    const int at = Pos++;
    if (at < 0 || at >= Op.InfoLength()) {
        Over = true;
        return 0;
    }
    return Op.RxFrame[Frame::InfoPos + at];
}

quint16 TInfoReader::Word()
{
    const quint16 high = Byte();
    return quint16(high << 8 | Byte());
}

quint32 TInfoReader::ULong()
{
    const quint32 high = Word();
    return high << 16 | Word();
}

void TInfoReader::Skip(int count)
{
    Pos += count;
    if (Pos > Op.InfoLength())
        Over = true;
}
