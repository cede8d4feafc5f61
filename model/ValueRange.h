#pragma once
// The values a controller's field carries as they are, and the one check and
// message that refuse anything else. A value outside its field's range would
// reach the controller cut to its low bits (70000 mV as 4464 mV, -100 °C as
// 156 °C, 256 cells as 0), so every place that sends a typed or loaded value
// checks it here first: the parameter page, the configuration page, the
// parameter-file reader and velmora-cli.

#include "core/Decimal4.h"
#include "core/UPSDef.h"

#include <QString>

#include <optional>

struct RValueRange
{
    Decimal4 Minimum;
    Decimal4 Maximum;

    bool Contains(Decimal4 value) const { return Minimum <= value && value <= Maximum; }
    // "minimum ~ maximum" with `decimals` places.
    QString Text(int decimals = 0) const;
    // Characters of the longest value of the range with `decimals` places:
    // what a box for it must hold.
    int Chars(int decimals = 0) const;
    bool operator==(const RValueRange &) const = default;
};

// A value that a parameter set holds outside what its parameter allows.
struct RRangeFault
{
    quint8 Number = 0;
    RValueRange Range;
};

namespace ValueRange {

// An unsigned field of `bits` bits that carries a whole value divided by
// `step`, truncated: 16 bits in steps of 10 carry 0 to 655359.
RValueRange UnsignedField(int bits, qint64 step = 1);
// A signed 32-bit field that carries value x factor, truncated toward zero,
// for values that are never negative (the accumulated discharge totals).
RValueRange PositiveLongTimes(qint64 factor);

// What the parameter block's field for `number` carries unchanged; none for
// numbers the block does not carry (0, 140, numbers without an entry).
std::optional<RValueRange> FieldRange(quint8 number);
// The values a slot may hold: its field's range, narrowed to the catalogue's
// limits when the slot is limited and `withLimits` is set. None when the
// slot is undefined or neither applies.
std::optional<RValueRange> Allowed(const RParameterKind &kind, bool withLimits);
// The first defined slot, in slot order, whose value lies outside what it
// allows; none when every slot fits.
std::optional<RRangeFault> FirstFault(const RParameter &set, bool withLimits);

// The smallest change the parameter block's field for `number` carries (1
// for whole fields, 10 or 100 for fields in tens or hundreds, 0.01 for
// hundredths); none for numbers the block does not carry.
std::optional<Decimal4> FieldStep(quint8 number);
// `value` rounded to the nearest step of its field (halves away from zero),
// so it reaches the controller as given instead of cut down to a step.
Decimal4 RoundToStep(quint8 number, Decimal4 value);

// The message that refuses a parameter's value: text 28938, "--", the name
// in `language`, and the allowed range in brackets.
QString FaultMessage(const RParameterKind &kind, const RValueRange &range, int language);
// The message that refuses a number box's value: text 28703 and the range.
QString BoxMessage(const RValueRange &range, int decimals = 0);

} // namespace ValueRange
