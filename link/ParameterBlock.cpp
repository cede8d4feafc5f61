/*
 * Maps the controller's 106-byte parameter block onto parameter numbers. One constant table gives
 * each field's position, parameter and scaling rule, and a compile-time check proves that the
 * fields tile the block. Encode walks the table to build a write's INFO, with two-byte fields high
 * byte first and the restore flag after the block. Store applies one received field back to the
 * set, and RuleOf finds which field carries a number. Both directions use the same rule per field,
 * but a round trip can lose digits because sent values are truncated or divided.
 */
#include "link/ParameterBlock.h"

#include "core/ParameterInfo.h"

namespace ParameterBlock {

namespace {

using P = TParameterInfo;

// The block as the controller lays it out, walked in this order both ways.
// Parameter 25 has no catalogue entry: it is sent as 0 and read into its slot.
constexpr std::array<RField, 62> Block{{
    {0, 1, Rule::Byte},
    {1, 11, Rule::Byte},
    {2, 12, Rule::WordHundreds},
    {4, 13, Rule::WordHundredths},
    {6, 20, Rule::Byte},
    {7, 23, Rule::Word},
    {9, 24, Rule::Word},
    {11, 25, Rule::Word},
    {13, 30, Rule::Word},
    {15, 31, Rule::Word},
    {17, 32, Rule::Word},
    {19, 33, Rule::Word},
    {21, 35, Rule::WordHundreds},
    {23, 36, Rule::WordHundreds},
    {25, 37, Rule::WordHundreds},
    {27, 38, Rule::WordHundreds},
    {29, 51, Rule::ByteOffset40},
    {30, 52, Rule::ByteOffset40},
    {31, 55, Rule::WordTens},
    {33, 56, Rule::WordTens},
    {35, 57, Rule::WordTens},
    {37, 58, Rule::WordTens},
    {39, 60, Rule::Word},
    {41, 61, Rule::Word},
    {43, 70, Rule::Word},
    {45, 71, Rule::WordWholeTens},
    {47, 72, Rule::Word},
    {49, 73, Rule::Word},
    {51, 74, Rule::WordWholeTens},
    {53, 75, Rule::Word},
    {55, 80, Rule::WordHundreds},
    {57, 81, Rule::WordWholeTens},
    {59, 82, Rule::WordHundreds},
    {61, 83, Rule::WordHundreds},
    {63, 84, Rule::WordWholeTens},
    {65, 85, Rule::WordHundreds},
    {67, 99, Rule::ByteOffset40},
    {68, 100, Rule::ByteOffset40},
    {69, 101, Rule::ByteOffset40},
    {70, 102, Rule::ByteOffset40},
    {71, 110, Rule::WordTens},
    {73, 111, Rule::WordTens},
    {75, 112, Rule::WordWholeTens},
    {77, 113, Rule::WordWholeTens},
    {79, 114, Rule::Word},
    {81, 115, Rule::WordWholeTens},
    {83, 120, Rule::WordTens},
    {85, 121, Rule::WordTens},
    {87, 122, Rule::WordWholeTens},
    {89, 123, Rule::WordWholeTens},
    {91, 124, Rule::Word},
    {93, 125, Rule::WordWholeTens},
    {95, 150, Rule::ByteOffset40},
    {96, 151, Rule::ByteOffset40},
    {97, 152, Rule::ByteOffset40},
    {98, 153, Rule::ByteOffset40},
    {99, 160, Rule::Word},
    {101, 180, Rule::Switches, 8},
    {102, 208, Rule::Switches, 6},
    {103, 200, Rule::Switches, 8},
    {104, 238, Rule::Switches, 7},
    {105, 230, Rule::Switches, 8},
}};

// The positions written above must follow each other without gap or overlap.
constexpr bool FieldsAreContiguous()
{
    // Each field must start where the previous one ended, and the last must end at BlockBytes, so
    // a wrong width or position stops the build.
    int next = 0;
    for (const RField &f : Block) {
        if (f.Position != next)
            return false;
        next += Width(f.Kind);
    }
    return next == BlockBytes;
}
static_assert(FieldsAreContiguous(), "parameter block fields must tile 106 bytes");

// Packs the on-states of switches Number .. Number+Bits-1 into bits 0 .. Bits-1; for {103, 200,
// Switches, 8}, switch 203 being on sets bit 3.
quint8 SwitchBits(const RField &f, const RParameter &set)
{
    quint8 bits = 0;
    for (int n = 0; n < f.Bits; ++n)
        if (P::IsSwitchOn(quint8(f.Number + n), set))
            bits |= quint8(1u << n);
    return bits;
}

// The value a field carries before it is cut to its width.
qint64 SentValue(const RField &f, const RParameter &set)
{
    const qint64 whole = P::GetIntValue(f.Number, set);
    const Decimal4 value = P::GetValue(f.Number, set);
    switch (f.Kind) {
    case Rule::Byte:
    case Rule::Word: return whole;
    // Temperatures are shifted by 40 so that -40 travels as 0 and 0 as 40; Store subtracts the
    // same 40.
    case Rule::ByteOffset40: return whole + 40;
    case Rule::WordHundreds: return value.ToScaled(1, 100);
    case Rule::WordTens: return value.ToScaled(1, 10);
    // The units digit is lost: 1234 is sent as 123 and read back by Store as 1230.
    case Rule::WordWholeTens: return whole / 10; // integer division truncates toward zero
    case Rule::WordHundredths: return value.ToScaled(100, 1);
    case Rule::Switches: return SwitchBits(f, set);
    }
    return 0;
}

} // namespace

const std::array<RField, 62> &Fields() { return Block; }

std::optional<Rule> RuleOf(quint8 number)
{
    for (const RField &f : Block) {
        // A switch field covers a range of numbers, so {101, 180, Switches, 8} answers for 180
        // through 187; every other field answers only for its own number.
        const int last = f.Kind == Rule::Switches ? f.Number + f.Bits - 1 : f.Number;
        if (number >= f.Number && number <= last)
            return f.Kind;
    }
    return std::nullopt;
}

RBlock Encode(const RParameter &set, bool restore)
{
    RBlock block{};
    for (const RField &f : Block) {
        // Values outside the field's range wrap: 70000 keeps its low 16 bits, and a one-byte field
        // keeps only the low 8 of those.
        const auto sent = quint16(SentValue(f, set)); // low 16 bits
        if (Width(f.Kind) == 2) {
            // Two-byte fields go high byte first: 0x1234 is written as 0x12 and then 0x34.
            block[f.Position] = quint8(sent >> 8);
            block[f.Position + 1] = quint8(sent & 0xFF);
        } else {
            block[f.Position] = quint8(sent & 0xFF);
        }
    }
    // The restore flag occupies the byte just past the block, index 106 of the 107-byte write.
    block[BlockBytes] = restore ? 1 : 0;
    return block;
}

void Store(const RField &f, quint16 raw, RParameter &set)
{
    switch (f.Kind) {
    case Rule::Byte:
    case Rule::Word: P::SetIntValue(f.Number, raw, set); break;
    // raw is unsigned, so a received byte of 0 gives -40 and 255 gives 215.
    case Rule::ByteOffset40: P::SetIntValue(f.Number, qint64(raw) - 40, set); break;
    case Rule::WordHundreds: P::SetIntValue(f.Number, qint64(raw) * 100, set); break;
    case Rule::WordTens:
    case Rule::WordWholeTens: P::SetIntValue(f.Number, qint64(raw) * 10, set); break;
    case Rule::WordHundredths: P::SetValue(f.Number, set, Decimal4::FromScaled(raw, 1, 100)); break;
    case Rule::Switches:
        for (int n = 0; n < f.Bits; ++n)
            P::SetSwitch(quint8(f.Number + n), ((raw >> n) & 1) != 0, set);
        break;
    }
}

} // namespace ParameterBlock
