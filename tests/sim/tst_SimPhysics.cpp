// The live model over many simulated hours: the pack charges and discharges,
// its values stay in plausible ranges, balancing works on the highest cells
// while charging, totals and cycles grow, and held values stay still.

#include "sim/SimEngine.h"
#include "sim/SimPhysics.h"

#include <QtTest>

class TestSimPhysics : public QObject
{
    Q_OBJECT

private slots:
    void valuesMovePlausibly();
    void heldValuesStayStill();
    void openCircuitVoltageRisesWithCharge();
};

void TestSimPhysics::valuesMovePlausibly()
{
    // Twenty cells and six sensors on one pack; TimeScale 30 makes each advanced real second count
    // as thirty simulated ones, so the loop reaches sixty simulated hours.
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Packs[0].Cells = 20;
    c.Packs[0].Temperatures = 6;
    c.TimeScale = 30;
    c.Seed = 42;
    TSimEngine engine(c);

    // minSoc and maxSoc start at opposite extremes, so the first sample sets both; the current
    // bounds start at zero, so the end checks need a real discharge below -40 A and a charge above
    // 20 A.
    double minSoc = 100, maxSoc = 0, minCurrent = 0, maxCurrent = 0;
    int balancingSamples = 0;
    quint16 firstCycles = 0, lastCycles = 0;
    double firstTotal = 0, lastTotal = 0;
    // This is read once before any Advance, so the end checks test the growth of cycles and
    // discharged ampere-hours, not their starting values.
    engine.Inspect(1, [&](const TSimPack &p) {
        firstCycles = p.Cycles;
        firstTotal = p.DischargedAh;
    });
    // Two hours of real time: sixty simulated hours.
    for (int i = 0; i < 720; ++i) {
        // 720 steps of 10'000 ms make the 7 200 s of real time.
        engine.Advance(10'000);
        engine.Inspect(1, [&](const TSimPack &p) {
            minSoc = std::min(minSoc, p.Soc());
            maxSoc = std::max(maxSoc, p.Soc());
            minCurrent = std::min(minCurrent, p.CurrentA);
            maxCurrent = std::max(maxCurrent, p.CurrentA);
            QVERIFY(p.RemainAh >= 0 && p.RemainAh <= p.FullAh);
            const auto cells = p.CellMv.begin();
            const int hi = *std::max_element(cells, cells + p.Cells());
            const int lo = *std::min_element(cells, cells + p.Cells());
            // The spread between the highest and lowest cell must stay under 150 mV at every
            // sample, not just at the end.
            QVERIFY2(hi - lo < 150, qPrintable(QStringLiteral("spread %1 mV").arg(hi - lo)));
            QVERIFY(lo > 2700 && hi < 3650);
            for (int k = 0; k < p.Cells(); ++k)
                if (p.Balancing[std::size_t(k)]) {
                    ++balancingSamples;
                    // A cell may balance only while the pack charges, and only when it stands more
                    // than Params.Millivolts(24) above the lowest cell.
                    QVERIFY(p.Charging());
                    QVERIFY(p.CellMv[std::size_t(k)] - lo > p.Params.Millivolts(24));
                }
            for (int k = 0; k < p.Temperatures(); ++k)
                QVERIFY(p.TemperatureC[std::size_t(k)] > 15 && p.TemperatureC[std::size_t(k)] < 50);
            QVERIFY(p.PositiveInsulation >= 2'000'000 && p.PositiveInsulation <= 20'000'000);
            lastCycles = p.Cycles;
            lastTotal = p.DischargedAh;
        });
    }
    // Both ends must be reached, below 25 % and above 90 %, so a full swing of charge took place.
    QVERIFY2(minSoc < 25 && maxSoc > 90, qPrintable(QStringLiteral("%1..%2").arg(minSoc).arg(maxSoc)));
    QVERIFY(minCurrent < -40 && maxCurrent > 20);
    QVERIFY(balancingSamples > 0);
    QVERIFY(lastCycles > firstCycles);
    QVERIFY(lastTotal > firstTotal + 100);
    // The default record interval of 60 s over two hours.
    engine.Inspect(1, [](const TSimPack &p) { QCOMPARE(p.Data.Count(), 120); });
}

// With Hold set, a current written through Modify and every cell voltage must come through 600'000
// ms of Advance unchanged.
void TestSimPhysics::heldValuesStayStill()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Hold = true;
    TSimEngine engine(c);
    std::array<quint16, Sim::MaxCells> before{};
    double current = 0;
    engine.Modify(1, [](TSimPack &p) { p.CurrentA = -12.5; });
    engine.Inspect(1, [&](const TSimPack &p) { before = p.CellMv; });
    engine.Advance(600'000);
    engine.Inspect(1, [&](const TSimPack &p) {
        current = p.CurrentA;
        QVERIFY(p.CellMv == before);
    });
    QCOMPARE(current, -12.5);
}

void TestSimPhysics::openCircuitVoltageRisesWithCharge()
{
    double last = 0;
    // The voltage must rise strictly at each whole percent from 0 to 100; last starts at 0, so the
    // first value must also be positive.
    for (int soc = 0; soc <= 100; ++soc) {
        const double mv = SimPhysics::OpenCircuitMv(soc);
        QVERIFY(mv > last);
        last = mv;
    }
    // Inputs outside 0..100 give the value of the nearest end.
    QCOMPARE(SimPhysics::OpenCircuitMv(-5), SimPhysics::OpenCircuitMv(0));
    QCOMPARE(SimPhysics::OpenCircuitMv(120), SimPhysics::OpenCircuitMv(100));
}

QTEST_GUILESS_MAIN(TestSimPhysics)
#include "tst_SimPhysics.moc"
