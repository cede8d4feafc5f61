#pragma once
// Decimal4: an exact fixed-point decimal held as a signed 64-bit count of
// ten-thousandths (3650 is held as 36 500 000, 0.25 as 2 500). Parameter
// values and limits and every measured value with decimals use it.
//
// Conversions from received integers and all formatting are done in integer
// arithmetic, so a value shows exactly as it was decoded; rounding is always
// half away from zero. Arithmetic that would leave the 64-bit range
// saturates at its ends instead of wrapping.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

class Decimal4
{
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int MaxDecimals = 4;

    constexpr Decimal4() = default;

    // A value from its count of ten-thousandths.
    static constexpr Decimal4 FromRaw(qint64 tenThousandths) { return Decimal4(tenThousandths); }
    // A whole number, exactly.
    static Decimal4 FromInt(qint64 whole) { return FromScaled(whole, 1, 1); }
    // raw × factor / divisor, rounded to four decimals (halves away from zero).
    // This is how the link turns received integers into values: a current of
    // raw 0xFF9C in steps of 0.1 A is FromScaled(-100, 100, 1000) = -10.0.
    // A divisor of 0 gives 0.
    static Decimal4 FromScaled(qint64 raw, qint64 factor, qint64 divisor);
    // The nearest value to a floating-point number (halves away from zero);
    // not-a-number gives 0, values beyond the range saturate.
    static Decimal4 FromDouble(double value);
    // Reads "[+|-]digits[.digits]" with optional surrounding blanks; more than
    // four decimals are rounded half away from zero. Empty text, other
    // characters or a value beyond the range give no value.
    static std::optional<Decimal4> Parse(QStringView text);

    constexpr qint64 Raw() const { return Value; }
    // Whole number, rounded half away from zero (36.5 -> 37, -2.5 -> -3).
    qint64 Round() const;
    // Whole number, truncated toward zero (36.9 -> 36, -2.5 -> -2).
    constexpr qint64 Trunc() const { return Value / Scale; }
    // value × factor / divisor as a whole number truncated toward zero: what the
    // link sends for a value carried in steps (3650 in steps of 100 -> 36).
    // A divisor of 0 gives 0; a result beyond the range saturates.
    qint64 ToScaled(qint64 factor, qint64 divisor) const;
    double ToDouble() const { return double(Value) / double(Scale); }

    // Text with exactly `decimals` places (0 to 4), the display patterns
    // "0", "0.0", "0.00", "0.000": rounded half away from zero, minus sign
    // kept for negative values, no thousands separator. A negative value that
    // rounds to zero shows without its sign ("0.0", not "-0.0").
    // Places outside 0..4 give empty text.
    QString Format(int decimals) const;

    constexpr auto operator<=>(const Decimal4 &) const = default;
    Decimal4 operator-() const;
    friend Decimal4 operator+(Decimal4 a, Decimal4 b);
    friend Decimal4 operator-(Decimal4 a, Decimal4 b);

private:
    constexpr explicit Decimal4(qint64 raw) : Value(raw) { }
    qint64 Value = 0;
};
