#pragma once
// TInfoReader: bounded reading of a decoded answer's INFO.

#include "link/FrameCodec.h"

// Reads fields of the decoded answer's INFO in order, big-endian. Never reads
// past the received INFO: a field beyond it reads as 0 and sets Overrun().
class TInfoReader
{
public:
    explicit TInfoReader(const TFrameCodec &op, int start = 0) : Op(op), Pos(start) { }
    quint8 Byte();
    quint16 Word();
    qint16 SignedWord() { return qint16(Word()); }
    quint32 ULong();
    qint32 Long() { return qint32(ULong()); }
    void Skip(int count);
    int Position() const { return Pos; }
    bool Overrun() const { return Over; }
    // Stores a value just read into `field` only when the answer held all of
    // its bytes (and all before it), so a short answer leaves the field as it was.
    template <typename Field, typename Value>
    void Keep(Field &field, Value value) const
    {
        if (!Over)
            field = Field(value);
    }

private:
    const TFrameCodec &Op;
    int Pos;
    bool Over = false;
};
