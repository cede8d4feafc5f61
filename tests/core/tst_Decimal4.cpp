// Decimal4: formatting, rounding, parsing and the conversions the link uses.

#include "core/Decimal4.h"

#include <QtTest>

#include <limits>

namespace {
// Extreme raw values. Raw counts ten-thousandths, so MaxRaw stands for 922337203685477.5807.
constexpr qint64 MaxRaw = std::numeric_limits<qint64>::max();
constexpr qint64 MinRaw = std::numeric_limits<qint64>::min();
} // namespace

class tst_Decimal4 : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void wholeNumbers_data();
    void wholeNumbers();
    void fromScaled_data();
    void fromScaled();
    void toScaled_data();
    void toScaled();
    void parse_data();
    void parse();
    void parseRejects_data();
    void parseRejects();
    void saturation();
    void fromDouble();
};

// Format rounds half away from zero to the requested number of places: 36.5 gives 37, -2.5 gives
// -3, and 0.05 at one place gives 0.1.
void tst_Decimal4::format_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("36.5 as 0") << qint64(365000) << 0 << "37";
    QTest::newRow("36.5 as 0.0") << qint64(365000) << 1 << "36.5";
    QTest::newRow("36.5 as 0.00") << qint64(365000) << 2 << "36.50";
    QTest::newRow("36.5 as 0.000") << qint64(365000) << 3 << "36.500";
    QTest::newRow("-36.5 as 0") << qint64(-365000) << 0 << "-37";
    QTest::newRow("3650.5 as 0") << qint64(36505000) << 0 << "3651";
    QTest::newRow("-2.5 as 0") << qint64(-25000) << 0 << "-3";
    QTest::newRow("2.4999 as 0") << qint64(24999) << 0 << "2";
    QTest::newRow("0.25 as 0.00") << qint64(2500) << 2 << "0.25";
    QTest::newRow("0.25 as 0.0") << qint64(2500) << 1 << "0.3";
    QTest::newRow("-0.25 as 0.0") << qint64(-2500) << 1 << "-0.3";
    QTest::newRow("0.05 as 0.0") << qint64(500) << 1 << "0.1";
    QTest::newRow("-0.05 as 0.0") << qint64(-500) << 1 << "-0.1";
    // At three places only the fourth digit is dropped, so raw 10005 rounds up to 1.001 and raw
    // 10004 rounds down to 1.000.
    QTest::newRow("1.0005 as 0.000") << qint64(10005) << 3 << "1.001";
    QTest::newRow("-1.0005 as 0.000") << qint64(-10005) << 3 << "-1.001";
    QTest::newRow("1.0004 as 0.000") << qint64(10004) << 3 << "1.000";
    // A rounding carry can add a digit: 9.9995 becomes 10.000, and -9.96 becomes -10.0.
    QTest::newRow("carry 9.9995 as 0.000") << qint64(99995) << 3 << "10.000";
    QTest::newRow("carry -9.96 as 0.0") << qint64(-99600) << 1 << "-10.0";
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("-0.04 as 0.0 has no sign") << qint64(-400) << 1 << "0.0";
    QTest::newRow("zero as 0.000") << qint64(0) << 3 << "0.000";
    QTest::newRow("3.65 as 0.000") << qint64(36500) << 3 << "3.650";
    QTest::newRow("-20 as 0.000") << qint64(-200000) << 3 << "-20.000";
    QTest::newRow("four places") << qint64(12345) << 4 << "1.2345";
    QTest::newRow("no thousands separator") << qint64(12345670000) << 1 << "1234567.0";
    // MaxRaw is 922337203685477.5807, which rounds up to 922337203685478 in the text.
    QTest::newRow("largest") << MaxRaw << 0 << "922337203685478";
    QTest::newRow("smallest") << MinRaw << 4 << "-922337203685477.5808";
    // Any number of places outside 0 to 4 gives an empty string.
    QTest::newRow("five places") << qint64(1) << 5 << "";
    QTest::newRow("negative places") << qint64(1) << -1 << "";
}

void tst_Decimal4::format()
{
    QFETCH(qint64, raw);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Decimal4::FromRaw(raw).Format(decimals), text);
}

// Round goes half away from zero and Trunc goes toward zero, so -2.5 rounds to -3 but truncates to
// -2.
void tst_Decimal4::wholeNumbers_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("rounded");
    QTest::addColumn<qint64>("truncated");
    QTest::newRow("36.5") << qint64(365000) << qint64(37) << qint64(36);
    QTest::newRow("-2.5") << qint64(-25000) << qint64(-3) << qint64(-2);
    QTest::newRow("-2.4999") << qint64(-24999) << qint64(-2) << qint64(-2);
    QTest::newRow("0.9999") << qint64(9999) << qint64(1) << qint64(0);
    // Rounding MaxRaw yields 922337203685478, which is still a valid qint64 as a whole number.
    QTest::newRow("largest") << MaxRaw << qint64(922337203685478) << qint64(922337203685477);
}

void tst_Decimal4::wholeNumbers()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, rounded);
    QFETCH(qint64, truncated);
    QCOMPARE(Decimal4::FromRaw(raw).Round(), rounded);
    QCOMPARE(Decimal4::FromRaw(raw).Trunc(), truncated);
}

// FromScaled gives value times factor over divisor as a Decimal4, rounded half away from zero at
// the fourth place. For example, 2 × 1 ÷ 3 is 0.66666…, which becomes raw 6667; a current of -100
// with factor 100 and divisor 1000 is -10, raw -100000.
void tst_Decimal4::fromScaled_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("factor");
    QTest::addColumn<qint64>("divisor");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("current -100 in 0.1 A") << qint64(-100) << qint64(100) << qint64(1000) << qint64(-100000);
    QTest::newRow("voltage 65535 in 0.1 V") << qint64(65535) << qint64(100) << qint64(1000) << qint64(65535000);
    QTest::newRow("capacity 65535 in 10 mAh") << qint64(65535) << qint64(10) << qint64(1000) << qint64(6553500);
    QTest::newRow("whole") << qint64(3650) << qint64(1) << qint64(1) << qint64(36500000);
    QTest::newRow("a third") << qint64(1) << qint64(1) << qint64(3) << qint64(3333);
    QTest::newRow("two thirds") << qint64(2) << qint64(1) << qint64(3) << qint64(6667);
    QTest::newRow("minus two thirds") << qint64(-2) << qint64(1) << qint64(3) << qint64(-6667);
    // -1 ÷ 20000 is -0.00005, exactly half a raw step, which rounds away from zero to raw -1.
    QTest::newRow("half a unit, away from zero") << qint64(-1) << qint64(1) << qint64(20000) << qint64(-1);
    // A full 32-bit count in tenths, 214748364.7, converts without loss.
    QTest::newRow("32-bit total in 0.1") << qint64(2147483647) << qint64(1) << qint64(10) << qint64(2147483647000);
    // A zero divisor gives raw 0.
    QTest::newRow("divisor 0") << qint64(5) << qint64(1) << qint64(0) << qint64(0);
}

void tst_Decimal4::fromScaled()
{
    QFETCH(qint64, value);
    QFETCH(qint64, factor);
    QFETCH(qint64, divisor);
    QFETCH(qint64, raw);
    QCOMPARE(Decimal4::FromScaled(value, factor, divisor).Raw(), raw);
}

// ToScaled gives the value times factor over divisor, truncated toward zero. For example, 129.9 in
// steps of 10 is 12.99, giving 12, and 5.678 × 100 is 567.8, giving 567.
void tst_Decimal4::toScaled_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("factor");
    QTest::addColumn<qint64>("divisor");
    QTest::addColumn<qint64>("result");
    QTest::newRow("3650 in steps of 100") << qint64(36500000) << qint64(1) << qint64(100) << qint64(36);
    QTest::newRow("129.9 in steps of 10") << qint64(1299000) << qint64(1) << qint64(10) << qint64(12);
    QTest::newRow("-129.9 in steps of 10") << qint64(-1299000) << qint64(1) << qint64(10) << qint64(-12);
    QTest::newRow("0.25 times 100") << qint64(2500) << qint64(100) << qint64(1) << qint64(25);
    QTest::newRow("12.34 times 10") << qint64(123400) << qint64(10) << qint64(1) << qint64(123);
    QTest::newRow("5.678 times 100") << qint64(56780) << qint64(100) << qint64(1) << qint64(567);
    // Raw MaxRaw times 10000 exceeds qint64 before the division, yet the row expects exactly
    // MaxRaw, the true result.
    QTest::newRow("largest times 10000") << MaxRaw << qint64(10000) << qint64(1) << MaxRaw;
    QTest::newRow("smallest times 10000") << MinRaw << qint64(10000) << qint64(1) << MinRaw;
    // A zero divisor gives 0.
    QTest::newRow("divisor 0") << qint64(10000) << qint64(1) << qint64(0) << qint64(0);
}

void tst_Decimal4::toScaled()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, factor);
    QFETCH(qint64, divisor);
    QFETCH(qint64, result);
    QCOMPARE(Decimal4::FromRaw(raw).ToScaled(factor, divisor), result);
}

// Parse accepts blanks around the number, a leading sign, and a point with digits on only one
// side. Digits past the fourth place round half away from zero, so 1.23456789 gives raw 12346.
void tst_Decimal4::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("file value") << "16.000" << qint64(160000);
    QTest::newRow("blanks around") << " 3.65 " << qint64(36500);
    QTest::newRow("negative whole") << "-20" << qint64(-200000);
    QTest::newRow("plus sign") << "+1.5" << qint64(15000);
    QTest::newRow("leading point") << ".5" << qint64(5000);
    QTest::newRow("trailing point") << "5." << qint64(50000);
    QTest::newRow("fifth place rounds up") << "0.00005" << qint64(1);
    QTest::newRow("fifth place, negative") << "-0.00005" << qint64(-1);
    // 0.0000499 is less than half a raw step, so it rounds down to 0.
    QTest::newRow("fifth place rounds down") << "0.0000499" << qint64(0);
    QTest::newRow("many places") << "1.23456789" << qint64(12346);
    // This is the largest whole number in the range; one more, 922337203685478, is in the rejected
    // list.
    QTest::newRow("largest whole") << "922337203685477" << qint64(9223372036854770000);
    QTest::newRow("smallest") << "-922337203685477.5808" << MinRaw;
}

void tst_Decimal4::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    const auto value = Decimal4::Parse(text);
    QVERIFY(value.has_value());
    QCOMPARE(value->Raw(), raw);
}

// Parse rejects empty or blank text, a sign or point with no digits, extra points, letters,
// exponents, a comma, and a sign set apart from its digits. It also rejects values beyond the raw
// range: 922337203685477.5808 is one raw step above MaxRaw, and the five-place negative rounds
// away from zero past MinRaw.
void tst_Decimal4::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"", "  ", "-", ".", "+.", "1.2.3", "abc", "12a", "1e3", "1,5", "- 1", "922337203685478",
                          "922337203685477.5808", "-922337203685477.58085"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

void tst_Decimal4::parseRejects()
{
    QFETCH(QString, text);
    QVERIFY(!Decimal4::Parse(text).has_value());
}

// Arithmetic clamps to the raw range instead of wrapping. FromInt(MaxRaw) would need MaxRaw ×
// 10000 raw and gives MaxRaw; negating MinRaw gives MaxRaw because its positive does not fit.
void tst_Decimal4::saturation()
{
    QCOMPARE(Decimal4::FromInt(MaxRaw).Raw(), MaxRaw);
    QCOMPARE(Decimal4::FromInt(MinRaw).Raw(), MinRaw);
    QCOMPARE((Decimal4::FromRaw(MaxRaw) + Decimal4::FromRaw(1)).Raw(), MaxRaw);
    QCOMPARE((Decimal4::FromRaw(MinRaw) - Decimal4::FromRaw(1)).Raw(), MinRaw);
    QCOMPARE((-Decimal4::FromRaw(MinRaw)).Raw(), MaxRaw);
    // 3 minus 0.5 is 2.5, raw 25000, a case where no clamping happens.
    QCOMPARE((Decimal4::FromInt(3) - Decimal4::FromRaw(5000)).Raw(), qint64(25000));
    // A default-constructed Decimal4 compares as zero.
    QVERIFY(Decimal4::FromRaw(-1) < Decimal4{});
}

// NaN maps to raw 0, and magnitudes beyond the range clamp to MaxRaw or MinRaw.
void tst_Decimal4::fromDouble()
{
    QCOMPARE(Decimal4::FromDouble(1.5).Raw(), qint64(15000));
    QCOMPARE(Decimal4::FromDouble(-1000.5).Raw(), qint64(-10005000));
    QCOMPARE(Decimal4::FromDouble(std::numeric_limits<double>::quiet_NaN()).Raw(), qint64(0));
    QCOMPARE(Decimal4::FromDouble(1e300).Raw(), MaxRaw);
    QCOMPARE(Decimal4::FromDouble(-1e300).Raw(), MinRaw);
}

QTEST_GUILESS_MAIN(tst_Decimal4)
#include "tst_Decimal4.moc"
