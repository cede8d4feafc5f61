#pragma once
// The controller's parameter block: which parameter sits at which INFO
// position, its width, and how its value is scaled on the way in and out.
// The block commands of TDevOper walk this table both ways; the range check
// of model/ValueRange reads it to know what each parameter's field can carry.

#include "core/UPSDef.h"

#include <array>
#include <optional>

namespace ParameterBlock {

// How one field of the block is formed from the set (sending) and the set
// from the field (receiving). Received fields are unsigned before the offset
// or factor is applied; sent values keep only their low 8 or 16 bits, so the
// value must be checked against the field's range before it is sent.
enum class Rule : quint8 {
    Byte,           // whole value             | the byte
    Word,           // whole value             | the 16-bit value
    ByteOffset40,   // whole value + 40        | byte - 40 (temperatures, -40..215)
    WordHundreds,   // value / 100, truncated  | 16-bit value x 100
    WordTens,       // value / 10, truncated   | 16-bit value x 10
    WordWholeTens,  // whole value / 10, trunc.| 16-bit value x 10
    WordHundredths, // value x 100, truncated  | 16-bit value / 100 (two decimals)
    Switches,       // bit n: switch number + n is on, for `Bits` switches
};

struct RField
{
    quint8 Position; // INFO position of the field's first byte
    quint8 Number;   // parameter number; the first switch for Rule::Switches
    Rule Kind;
    quint8 Bits = 0; // switches carried, Rule::Switches only
};

constexpr int Width(Rule kind)
{
    switch (kind) {
    case Rule::Byte:
    case Rule::ByteOffset40:
    case Rule::Switches: return 1;
    default: return 2;
    }
}

constexpr int BlockBytes = 106;
constexpr int WriteBytes = BlockBytes + 1; // the restore flag follows the block

using RBlock = std::array<quint8, WriteBytes>;

// The fields in block order.
const std::array<RField, 62> &Fields();

// The rule that carries parameter `number` (a switch inside a switch byte
// reports Rule::Switches); none for numbers the block does not carry.
std::optional<Rule> RuleOf(quint8 number);

// The request INFO of a write: the block built from the set, then the restore flag.
RBlock Encode(const RParameter &set, bool restore);

// Stores one received field (its byte, or its 16-bit value) into the set.
void Store(const RField &field, quint16 raw, RParameter &set);

} // namespace ParameterBlock
