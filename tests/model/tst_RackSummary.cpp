// The rack summary's figures: a pack's row from its records and link, and
// the rack's total current and pack voltage spread over the packs that
// answered (never the zeros of a silent pack).

#include "model/RackSummary.h"

#include <QtTest>

// Registering RPackLink lets it be a QTest data column in rowWithoutFigures_data.
Q_DECLARE_METATYPE(RPackLink)

namespace {

RPackAnalog sample(quint8 pack, double volts, double amps)
{
    RPackAnalog a;
    a.PackNo = pack;
    a.Voltage = Decimal4::FromDouble(volts);
    a.Current = Decimal4::FromDouble(amps);
    a.SOC = 61;
    a.CellVoltage = {};
    for (int i = 0; i < 16; ++i)
        a.CellVoltage[size_t(i)] = quint16(3300 + i % 5);
    a.CellVoltage[6] = 3412;  // highest: cell 7
    a.CellVoltage[10] = 3289; // lowest: cell 11
    a.Temperature[0] = Decimal4::FromDouble(24);
    a.Temperature[1] = Decimal4::FromDouble(31);
    // Sensors count from 1. The first 31 sits at index 1, so HottestSensor is 2 and not 3.
    a.Temperature[2] = Decimal4::FromDouble(31); // the first of equal maxima counts
    a.Temperature[3] = Decimal4::FromDouble(-5);
    a.UpdateTime = QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0));
    return a;
}

// Every test pack answered at the same time. AlarmResult defaults to 0, meaning no result code.
RPackLink answered(quint8 pack, quint8 alarmResult = 0)
{
    RPackLink l;
    l.PackNo = pack;
    l.Polled = true;
    l.AlarmResult = alarmResult;
    l.LastGood = QDateTime(QDate(2026, 5, 6), QTime(10, 0, 0));
    return l;
}

} // namespace

class tst_RackSummary : public QObject
{
    Q_OBJECT

private slots:
    void rowOfAnAnsweringPack();
    void rowWithoutFigures_data();
    void rowWithoutFigures();
    void totalsOverTheAnsweringPacks();
};

void tst_RackSummary::rowOfAnAnsweringPack()
{
    RPackAlarm alarm;
    alarm.PackNo = 3;
    alarm.Status[0] = 0x03; // two alarms
    alarm.Status[1] = 0x80; // short circuit protection
    alarm.Status[4] = 0xC1; // reverse charge protection; charging and discharging are states
    alarm.Status[5] = 0xFF; // states only
    const RRackRow row = RackSummary::Row(sample(3, 53.1, -12.4), alarm, answered(3));
    QCOMPARE(row.PackNo, quint8(3));
    QCOMPARE(row.Link, TRackLink::Ok);
    QVERIFY(row.HasValues);
    QCOMPARE(row.Voltage, Decimal4::FromDouble(53.1));
    QCOMPARE(row.SOC, quint8(61));
    QCOMPARE(row.HighestMv, quint16(3412));
    // Cells count from 1: index 6 is cell 7, and index 10 gives LowestCell 11.
    QCOMPARE(row.HighestCell, 7);
    QCOMPARE(row.LowestMv, quint16(3289));
    QCOMPARE(row.LowestCell, 11);
    QVERIFY(row.HasTemperature);
    QCOMPARE(row.Hottest, Decimal4::FromDouble(31));
    QCOMPARE(row.HottestSensor, 2);
    // Alarms come from the two bits of Status[0]. The protections are one in Status[1] and one in
    // Status[4]. The state bits in Status[4] and Status[5] add to neither count.
    QCOMPARE(row.Alarms, 2);
    QCOMPARE(row.Protections, 2);
    QCOMPARE(row.LastGood, answered(3).LastGood);
}

void tst_RackSummary::rowWithoutFigures_data()
{
    QTest::addColumn<RPackLink>("link");
    QTest::addColumn<bool>("cleared"); // the model holds the cleared record of a failed read
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("result");

    RPackLink never;
    never.PackNo = 4;
    RPackLink silent = answered(4);
    silent.AnalogResult = 0xAF;
    silent.AlarmResult = 0xAF;
    // A link never polled is NotPolled. A silent pack keeps its 0xAF result code and turns Fault.
    // A pack that answered stays Ok even with an empty record.
    QTest::newRow("never polled") << never << true << int(TRackLink::NotPolled) << 0;
    QTest::newRow("silent, answered before") << silent << true << int(TRackLink::Fault) << 0xAF;
    QTest::newRow("answered without cells") << answered(4) << true << int(TRackLink::Ok) << 0;
}

void tst_RackSummary::rowWithoutFigures()
{
    QFETCH(RPackLink, link);
    QFETCH(bool, cleared);
    QFETCH(int, state);
    QFETCH(int, result);
    RPackAnalog analog = sample(4, 52.0, 1.0);
    // Every data row sets cleared, so each Row gets an empty record holding only pack number 4,
    // and none of them has values.
    if (cleared) {
        analog = RPackAnalog{};
        analog.PackNo = 4;
    }
    const RRackRow row = RackSummary::Row(analog, RPackAlarm{}, link);
    QCOMPARE(int(row.Link), state);
    QCOMPARE(int(row.Result), result);
    QVERIFY(!row.HasValues);
    // LastGood is carried over from the link even when the row has no figures.
    QCOMPARE(row.LastGood, link.LastGood);
}

void tst_RackSummary::totalsOverTheAnsweringPacks()
{
    RPackLink silent = answered(2);
    silent.AnalogResult = 0xAF;
    const std::vector<RRackRow> rows{
        RackSummary::Row(sample(1, 53.2, -10.5), {}, answered(1)),
        RackSummary::Row(RPackAnalog{}, {}, silent),
        RackSummary::Row(sample(3, 52.7, -11.0), {}, answered(3)),
        RackSummary::Row(sample(4, 53.6, 2.0), {}, answered(4)),
    };
    const RRackTotals t = RackSummary::Totals(rows);
    // Pack 2's row is left out of the totals. The current is -10.5 - 11.0 + 2.0 = -19.5. The
    // spread is 53.6 - 52.7 = 0.9; counting pack 2's zero voltage would have made it 53.6.
    QCOMPARE(t.Answering, 3);
    QCOMPARE(t.TotalCurrent, Decimal4::FromDouble(-19.5));
    QCOMPARE(t.VoltageSpread, Decimal4::FromDouble(0.9));
    // With no rows, nobody answers and the spread is the default zero Decimal4.
    QCOMPARE(RackSummary::Totals({}).Answering, 0);
    QCOMPARE(RackSummary::Totals({}).VoltageSpread, Decimal4());
}

QTEST_GUILESS_MAIN(tst_RackSummary)
#include "tst_RackSummary.moc"
