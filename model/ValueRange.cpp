/*
 * Turns each parameter-block field's encoding rule into the range of values it carries and the
 * step it moves in. It then combines those with a parameter kind's catalogue limits to find, round
 * and report out-of-range values. FieldRange and FieldStep both look the rule up through
 * ParameterBlock::RuleOf; Allowed builds on FieldRange, FirstFault builds on Allowed, and both
 * message builders format a range with RValueRange::Text. No state is kept between calls.
 */
#include "model/ValueRange.h"

#include "link/ParameterBlock.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <algorithm>
#include <limits>

namespace {

// Only decimal-display kinds show places; any other display kind formats its range as whole
// numbers.
int decimalsOf(const RParameterKind &kind) { return kind.DisplayKind == ParameterDisplay::Decimal ? kind.Decimals : 0; }

RValueRange whole(qint64 minimum, qint64 maximum) { return {Decimal4::FromInt(minimum), Decimal4::FromInt(maximum)}; }

} // namespace

QString RValueRange::Text(int decimals) const
{
    return QStringLiteral("%1 ~ %2").arg(Minimum.Format(decimals), Maximum.Format(decimals));
}

int RValueRange::Chars(int decimals) const
{
    // The wider of the two formatted ends decides, so a negative minimum such as -40 can outweigh
    // a maximum of 99.
    return int(std::max(Minimum.Format(decimals).size(), Maximum.Format(decimals).size()));
}

namespace ValueRange {

// The top value is every bit set, times the step, plus the step minus one: 8 bits in steps of 1
// give 0..255, and 16 bits in steps of 100 give 0..6553599.
RValueRange UnsignedField(int bits, qint64 step) { return whole(0, (qint64(1) << bits) * step - 1); }

RValueRange PositiveLongTimes(qint64 factor)
{
    // The upper end is the largest qint32 scaled by 1/factor.
    return {Decimal4(), Decimal4::FromScaled(std::numeric_limits<qint32>::max(), 1, factor)};
}

std::optional<RValueRange> FieldRange(quint8 number)
{
    using ParameterBlock::Rule;
    const std::optional<Rule> rule = ParameterBlock::RuleOf(number);
    if (!rule)
        return std::nullopt;
    switch (*rule) {
    case Rule::Byte: return UnsignedField(8);
    case Rule::Word: return UnsignedField(16);
    // The byte holds value + 40, so raw 0..255 means -40..215.
    case Rule::ByteOffset40: return whole(-40, 255 - 40);
    case Rule::WordHundreds: return UnsignedField(16, 100);
    case Rule::WordTens:
    case Rule::WordWholeTens: return UnsignedField(16, 10);
    case Rule::WordHundredths: return RValueRange{Decimal4(), Decimal4::FromScaled(65535, 1, 100)};
    case Rule::Switches: return whole(0, 1);
    }
    return std::nullopt;
}

std::optional<Decimal4> FieldStep(quint8 number)
{
    using ParameterBlock::Rule;
    const std::optional<Rule> rule = ParameterBlock::RuleOf(number);
    if (!rule)
        return std::nullopt;
    switch (*rule) {
    case Rule::WordHundreds: return Decimal4::FromInt(100);
    case Rule::WordTens:
    case Rule::WordWholeTens: return Decimal4::FromInt(10);
    case Rule::WordHundredths: return Decimal4::FromScaled(1, 1, 100);
    // Byte, Word, ByteOffset40 and Switches fall to the default whole step of 1.
    default: return Decimal4::FromInt(1);
    }
}

Decimal4 RoundToStep(quint8 number, Decimal4 value)
{
    const std::optional<Decimal4> step = FieldStep(number);
    // Numbers without a field, or a step that is not positive, leave the value untouched and avoid
    // dividing by zero.
    if (!step || step->Raw() <= 0)
        return value;
    const qint64 raw = value.Raw();
    const qint64 size = step->Raw();
    const qint64 half = size / 2;
    // Rounds in raw units and mirrors negatives so halves go away from zero: raw 25 with a step of
    // 10 gives (25 + 5) / 10 = 3, so 30; raw -25 gives -3, so -30.
    const qint64 steps = raw >= 0 ? (raw + half) / size : -((-raw + half) / size);
    return Decimal4::FromRaw(steps * size);
}

std::optional<RValueRange> Allowed(const RParameterKind &kind, bool withLimits)
{
    // An undefined slot is never checked, even when its number has a field.
    if (!kind.Defined)
        return std::nullopt;
    std::optional<RValueRange> range = FieldRange(kind.Number);
    if (!withLimits || !kind.Limited)
        return range;
    if (!range)
        return RValueRange{kind.Minimum, kind.Maximum};
    // Otherwise the two ranges intersect: the higher minimum and the lower maximum win.
    range->Minimum = std::max(range->Minimum, kind.Minimum);
    range->Maximum = std::min(range->Maximum, kind.Maximum);
    return range;
}

std::optional<RRangeFault> FirstFault(const RParameter &set, bool withLimits)
{
    for (const RParameterKind &kind : set.Items) {
        const std::optional<RValueRange> range = Allowed(kind, withLimits);
        // Slots for which Allowed gives none are skipped, so they never fault.
        if (range && !range->Contains(kind.Value))
            return RRangeFault{kind.Number, *range};
    }
    return std::nullopt;
}

QString FaultMessage(const RParameterKind &kind, const RValueRange &range, int language)
{
    // A language index outside 0..LanguageCount-1 leaves the name empty instead of indexing past
    // the array.
    const QString name = language >= 0 && language < LanguageCount ? kind.Names[size_t(language)].trimmed() : QString();
    return TTextOper().GetTextOr(TextId::OutOfRange, QStringLiteral("参数超出范围")) + QStringLiteral("--") + name
        + QStringLiteral(" (%1)").arg(range.Text(decimalsOf(kind)));
}

QString BoxMessage(const RValueRange &range, int decimals)
{
    return TTextOper().GetTextOr(TextId::ValueOutOfRange, QStringLiteral("数值超出范围,请重新输入!"))
        + QStringLiteral(" (%1)").arg(range.Text(decimals));
}

} // namespace ValueRange
