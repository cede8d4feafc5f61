/*
 * Fixed-point arithmetic on a 64-bit count of ten-thousandths: conversions from scaled integers,
 * doubles and text, rounding, formatting and sums. Results past the 64-bit range saturate at its
 * ends instead of wrapping, while Parse rejects such text and ToScaled gives 0 for an unusable
 * divisor.
 */
#include "core/Decimal4.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

qint64 saturated(bool negative) { return negative ? Min : Max; }

// Covers the minimum too: the unsigned subtraction yields 2^63 where negation would overflow.
quint64 magnitude(qint64 v) { return v < 0 ? quint64(0) - quint64(v) : quint64(v); }

// a × m / d for d > 0, the remainder rounded half away from zero or truncated.
// Split as a = q·d + r so that no step multiplies more than it must.
qint64 mulDiv(qint64 a, qint64 m, qint64 d, bool round)
{
    if (d <= 0)
        return 0;
    // The sign of the exact result, so saturation goes the right way.
    const bool negative = (a < 0) != (m < 0);
    const qint64 q = a / d;
    const qint64 r = a % d;
    qint64 whole = 0;
    qint64 part = 0;
    // Example: 7 × 1 / 2 gives q 3, r 1, whole 3 and part 1; fraction 0 with rest 1 ≥ 2 − 1 rounds
    // to 4, and −7 gives −4.
    if (qMulOverflow(q, m, &whole) || qMulOverflow(r, m, &part))
        return saturated(negative);
    qint64 fraction = part / d;
    const quint64 rest = magnitude(part % d);
    // rest ≥ d − rest means 2·rest ≥ d, without the doubling that could overflow.
    if (round && rest >= quint64(d) - rest)
        fraction += part < 0 ? -1 : 1;
    qint64 sum = 0;
    if (qAddOverflow(whole, fraction, &sum))
        return saturated(negative);
    return sum;
}

} // namespace

Decimal4 Decimal4::FromScaled(qint64 raw, qint64 factor, qint64 divisor)
{
    qint64 m = 0;
    if (qMulOverflow(factor, Scale, &m))
        return Decimal4(saturated((raw < 0) != (factor < 0)));
    // raw × factor / divisor in fixed point, rounded half away from zero.
    return Decimal4(mulDiv(raw, m, divisor, true));
}

Decimal4 Decimal4::FromDouble(double value)
{
    // NaN gives the default value; infinities saturate through the checks below.
    if (std::isnan(value))
        return {};
    const double scaled = std::round(value * double(Scale));
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (scaled >= 9223372036854775808.0)
        return Decimal4(Max);
    if (scaled <= -9223372036854775808.0)
        return Decimal4(Min);
    return Decimal4(qint64(scaled));
}

std::optional<Decimal4> Decimal4::Parse(QStringView text)
{
    // Surrounding spaces and one sign are allowed; a lone point or sign has no digits and is
    // rejected.
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // The magnitude is gathered in ten-thousandths as a negative number, whose
    // range reaches one further than the positive one.
    qint64 acc = 0;
    int digits = 0;
    int decimals = -1; // -1 until the point is seen
    bool roundUp = false;
    for (QChar c : text) {
        // Only the first point counts; a second one fails the digit check.
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digits;
        if (decimals >= MaxDecimals) {
            // Only the first place beyond the fourth decides the rounding.
            if (decimals++ == MaxDecimals)
                roundUp = d >= 5;
            continue;
        }
        if (decimals < 0) {
            if (qMulOverflow(acc, qint64(10), &acc) || qSubOverflow(acc, qint64(d) * Scale, &acc))
                return std::nullopt;
        } else {
            // The first decimal place is worth Scale / 10, each next one a tenth of that.
            qint64 unit = Scale;
            for (int i = 0; i <= decimals; ++i)
                unit /= 10;
            if (qSubOverflow(acc, qint64(d) * unit, &acc))
                return std::nullopt;
            ++decimals;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // Adds one ten-thousandth to the magnitude, so halves round away from zero in either sign.
    if (roundUp && qSubOverflow(acc, qint64(1), &acc))
        return std::nullopt;
    if (!negative) {
        // The minimum's magnitude has no positive counterpart, so only negative text may reach it.
        if (acc == Min)
            return std::nullopt;
        acc = -acc;
    }
    return Decimal4(acc);
}

qint64 Decimal4::Round() const { return mulDiv(Value, 1, Scale, true); }

qint64 Decimal4::ToScaled(qint64 factor, qint64 divisor) const
{
    qint64 d = 0;
    if (divisor <= 0 || qMulOverflow(divisor, Scale, &d))
        return 0;
    // The quotient is truncated toward zero, not rounded.
    return mulDiv(Value, factor, d, false);
}

QString Decimal4::Format(int decimals) const
{
    if (decimals < 0 || decimals > MaxDecimals)
        return {};
    // Example: decimals 2 gives unit 100; −12345 gives shown 123 with rest 45 < 55, so the text is
    // −1.23.
    quint64 unit = 1; // ten-thousandths per last shown place
    for (int i = decimals; i < MaxDecimals; ++i)
        unit *= 10;
    const quint64 abs = magnitude(Value);
    quint64 shown = abs / unit;
    const quint64 rest = abs % unit;
    if (unit > 1 && rest >= unit - rest)
        ++shown;
    quint64 places = 1;
    for (int i = 0; i < decimals; ++i)
        places *= 10;
    QString text = QString::number(shown / places);
    if (decimals > 0) {
        text += u'.';
        text += QString::number(shown % places).rightJustified(decimals, u'0');
    }
    // A negative value that rounds to zero shows no sign.
    if (Value < 0 && shown != 0)
        text.prepend(u'-');
    return text;
}

Decimal4 Decimal4::operator-() const { return Decimal4(Value == Min ? Max : -Value); }

Decimal4 operator+(Decimal4 a, Decimal4 b)
{
    qint64 sum = 0;
    // Overflow needs both operands of one sign, so a's sign picks the end.
    if (qAddOverflow(a.Value, b.Value, &sum))
        return Decimal4(saturated(a.Value < 0));
    return Decimal4(sum);
}

Decimal4 operator-(Decimal4 a, Decimal4 b)
{
    qint64 diff = 0;
    // Overflow needs opposite signs, and the result then runs off in a's direction.
    if (qSubOverflow(a.Value, b.Value, &diff))
        return Decimal4(saturated(a.Value < 0));
    return Decimal4(diff);
}
