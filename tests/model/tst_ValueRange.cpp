// The one range rule: what each kind of field in the controller's parameter
// block carries, narrowed by the catalogue's limits, and the agreement of the
// ranges with what the block encoder really sends.

#include "link/ParameterBlock.h"
#include "core/ParameterInfo.h"
#include "model/ValueRange.h"

#include <QtTest>

namespace {

RParameter freshSet()
{
    RParameter set;
    TParameterInfo().InitParameter(1, set);
    return set;
}

Decimal4 dec(const char *text) { return *Decimal4::Parse(QString::fromLatin1(text)); }

// The 16-bit or 8-bit value the encoder puts into the field of `number`.
quint16 sentField(const RParameter &set, quint8 number)
{
    const ParameterBlock::RBlock block = ParameterBlock::Encode(set, false);
    for (const ParameterBlock::RField &f : ParameterBlock::Fields()) {
        if (f.Number != number)
            continue;
        return ParameterBlock::Width(f.Kind) == 2 ? quint16(block[f.Position] << 8 | block[f.Position + 1])
                                                  : block[f.Position];
    }
    return 0;
}

} // namespace

class tst_ValueRange : public QObject
{
    Q_OBJECT

private slots:
    void fieldKinds_data();
    void fieldKinds();
    void everyFieldSendsItsEndsUncut();
    void firstFaultInSlotOrder();
    void boxRanges();
};

// One row per field kind of the block, with a parameter that uses it.
void tst_ValueRange::fieldKinds_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("withLimits");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");

    QTest::newRow("byte, limited 1..2") << 1 << true << "1"
                                        << "2";
    QTest::newRow("byte, cells 1..256 narrowed to 255") << 11 << true << "1"
                                                        << "255";
    QTest::newRow("byte, limits not asked") << 11 << false << "0"
                                            << "255";
    QTest::newRow("byte, balance mode") << 20 << true << "0"
                                        << "255";
    QTest::newRow("word") << 30 << true << "0"
                          << "65535";
    QTest::newRow("byte + 40") << 99 << true << "-40"
                               << "215";
    QTest::newRow("word of hundreds") << 35 << true << "0"
                                      << "6553599";
    QTest::newRow("word of tens") << 55 << true << "0"
                                  << "655359";
    QTest::newRow("word of whole tens") << 71 << true << "0"
                                        << "655359";
    QTest::newRow("word of hundredths") << 13 << true << "0"
                                        << "655.35";
    QTest::newRow("switch") << 185 << true << "0"
                            << "1";
    QTest::newRow("switch in the 6-bit byte") << 213 << true << "0"
                                              << "1";
}

void tst_ValueRange::fieldKinds()
{
    QFETCH(int, number);
    QFETCH(bool, withLimits);
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    const RParameter set = freshSet();
    const std::optional<RValueRange> range = ValueRange::Allowed(set.Items[size_t(number)], withLimits);
    QVERIFY(range);
    QCOMPARE(range->Minimum, *Decimal4::Parse(minimum));
    QCOMPARE(range->Maximum, *Decimal4::Parse(maximum));

    // Just outside either end is a fault naming the parameter and its range.
    const Decimal4 step = dec(number == 13 ? "0.01" : "1");
    for (const Decimal4 outside : {range->Minimum - step, range->Maximum + step}) {
        RParameter probe = set;
        TParameterInfo::SetValue(quint8(number), probe, range->Minimum); // the other limited slots
        TParameterInfo::SetIntValue(1, 1, probe);
        TParameterInfo::SetIntValue(11, 16, probe);
        TParameterInfo::SetValue(quint8(number), probe, outside);
        const std::optional<RRangeFault> fault = ValueRange::FirstFault(probe, withLimits);
        QVERIFY2(fault, qPrintable(outside.Format(2)));
        QCOMPARE(fault->Number, quint8(number));
        QCOMPARE(fault->Range, *range);
    }
}

// The ranges above are only right if the encoder sends both ends of every
// field as they are: the decoded field gives the value back (to the field's
// step), where one step beyond would have wrapped.
void tst_ValueRange::everyFieldSendsItsEndsUncut()
{
    for (const ParameterBlock::RField &f : ParameterBlock::Fields()) {
        if (f.Kind == ParameterBlock::Rule::Switches || f.Number == 25) // 25 has no entry: always 0
            continue;
        RParameter set = freshSet();
        const std::optional<RValueRange> range = ValueRange::Allowed(set.Items[f.Number], false);
        QVERIFY2(range, qPrintable(QString::number(f.Number)));
        for (const Decimal4 end : {range->Minimum, range->Maximum}) {
            TParameterInfo::SetValue(f.Number, set, end);
            RParameter back = freshSet();
            ParameterBlock::Store(f, sentField(set, f.Number), back);
            const Decimal4 got = back.Items[f.Number].Value;
            // Within one step of the field (the truncation of tens and hundreds).
            const Decimal4 gap = end - got;
            QVERIFY2(
                gap >= Decimal4() && gap < Decimal4::FromInt(100),
                qPrintable(QStringLiteral("%1: %2 came back as %3").arg(f.Number).arg(end.Format(2), got.Format(2))));
        }
    }
}

void tst_ValueRange::firstFaultInSlotOrder()
{
    RParameter set = freshSet();
    TParameterInfo::SetIntValue(1, 1, set);
    TParameterInfo::SetIntValue(11, 16, set);
    QVERIFY(!ValueRange::FirstFault(set, true));
    TParameterInfo::SetIntValue(99, -100, set);
    TParameterInfo::SetIntValue(30, 70000, set);
    QCOMPARE(ValueRange::FirstFault(set, true)->Number, quint8(30));
    // Slots the block does not carry and without limits are never faults.
    TParameterInfo::SetIntValue(30, 3650, set);
    TParameterInfo::SetIntValue(0, -7, set);
    TParameterInfo::SetIntValue(140, 9, set);
    QCOMPARE(ValueRange::FirstFault(set, true)->Number, quint8(99));
    const QString message =
        ValueRange::FaultMessage(set.Items[99], ValueRange::FirstFault(set, true)->Range, Language::English);
    QVERIFY2(message.endsWith(QStringLiteral("--Environment high temperature protection (-40 ~ 215)")),
             qPrintable(message));
}

void tst_ValueRange::boxRanges()
{
    QCOMPARE(ValueRange::UnsignedField(16).Maximum, Decimal4::FromInt(65535));
    QCOMPARE(ValueRange::UnsignedField(16, 10).Maximum, Decimal4::FromInt(655359));
    QCOMPARE(ValueRange::PositiveLongTimes(10).Maximum, dec("214748364.7"));
    QCOMPARE(ValueRange::PositiveLongTimes(100).Maximum, dec("21474836.47"));
    QCOMPARE(ValueRange::UnsignedField(8).Text(), QStringLiteral("0 ~ 255"));
}

QTEST_GUILESS_MAIN(tst_ValueRange)
#include "tst_ValueRange.moc"
