// The controller's threshold check: which values raise which status flag,
// the states of cells, sensors, current and voltage, hysteresis, the enable
// switches, forced flags, and the alarm records written as flags rise.

#include "model/TextIds.h"
#include "core/UPSDef.h"
#include "sim/SimAlarms.h"
#include "sim/SimEngine.h"

#include <QtTest>

using PackSetup = std::function<void(TSimPack &)>;
// PackSetup has to be registered with the meta-type system before QTest data columns can hold it
// and QFETCH can read it back in flags().
Q_DECLARE_METATYPE(PackSetup)

namespace {

// Every test constructs its own engine from this config, so nothing set in one row or slot carries
// over to the next.
TSimConfig heldPack()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}}; // 16 cells, 4 sensors, default parameters
    c.Hold = true;
    return c;
}

// A quiet pack: every cell at 3.300 V, 25 °C everywhere, no current.
void quiet(TSimPack &p)
{
    // With 60 % charge left, the quiet pack stays clear of both charge rows: SocLowAlarm is
    // checked at 5 % and FullyCharged at 100 %.
    p.CellMv.fill(3300);
    p.TemperatureC.fill(25.0);
    p.AmbientC = p.FetC = 25.0;
    p.CurrentA = 0;
    p.RemainAh = p.FullAh * 0.6;
}

// Inspect passes the pack to a callback instead of returning it, so the bit is copied out through
// a captured local.
bool flag(TSimEngine &engine, int byte, int bit)
{
    bool on = false;
    engine.Inspect(1, [&](const TSimPack &p) { on = p.StatusBit(byte, bit); });
    return on;
}

// Codes are collected in the order All() yields them, and alarmRecordsWhenFlagsRise compares whole
// vectors, so the order of the records matters.
std::vector<quint8> alarmCodes(TSimEngine &engine)
{
    std::vector<quint8> codes;
    engine.Inspect(1, [&](const TSimPack &p) {
        for (const RSimRecord &r : p.Alarms.All())
            codes.push_back(r.AlarmCode);
    });
    return codes;
}

} // namespace

class TestSimAlarms : public QObject
{
    Q_OBJECT

private slots:
    // Data-driven pair: each row is a setup applied on top of the quiet pack, plus one status bit
    // (byte, bit) and the state expected for it.
    void flags_data();
    void flags();
    void states();
    void flagsKeepTheirStateUntilTheRecoveryValue();
    void alarmRecordsWhenFlagsRise();
    void alarmCodesMatchTheToolsAlarmTexts();
};

// A default-constructed PackSetup is an empty function, and flags() skips it. Rows that use it
// test the quiet pack as it stands.
void TestSimAlarms::flags_data()
{
    QTest::addColumn<PackSetup>("setup");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("on");

    // cell moves only the third cell and leaves the other fifteen at 3300 mV, which keeps the
    // pack-voltage flags quiet while a cell flag changes. cells moves all sixteen, for the pack
    // rows.
    const auto cell = [](int mv) { return PackSetup([mv](TSimPack &p) { p.CellMv[2] = quint16(mv); }); };
    const auto cells = [](int mv) { return PackSetup([mv](TSimPack &p) { p.CellMv.fill(quint16(mv)); }); };
    const auto current = [](double a) { return PackSetup([a](TSimPack &p) { p.CurrentA = a; }); };
    // The sensor temperature and the current are set together because the direction decides the
    // flag: 52 °C while charging at 10 A raises ChargeHighTempAlarm, while at 0 A it raises only
    // CellHighTempAlarm.
    const auto sensor = [](double c, double a) {
        return PackSetup([c, a](TSimPack &p) {
            p.TemperatureC[1] = c;
            p.CurrentA = a;
        });
    };

    // As the row names read, byte 5 bit 0 is the discharge switch and bit 1 is the charge switch.
    // Set means closed.
    QTest::newRow("quiet pack: no cell alarm") << PackSetup() << 0 << 0 << false;
    QTest::newRow("quiet pack: both switches closed") << PackSetup() << 5 << 0 << true;
    // 3600 mV lies between the cell alarm and the cell protection values, so only the alarm bit
    // rises. 3700 mV is needed for the protection bit.
    QTest::newRow("cell 3.600 V: CellOverVoltageAlarm") << cell(3600) << 0 << 0 << true;
    QTest::newRow("cell 3.600 V: no CellOverVoltageProtect") << cell(3600) << 1 << 0 << false;
    QTest::newRow("cell 3.700 V: CellOverVoltageProtect") << cell(3700) << 1 << 0 << true;
    // Over-voltage protection opens only the charge switch. Under-voltage protection opens only
    // the discharge switch, as the rows below show.
    QTest::newRow("cell 3.700 V: charge switch open") << cell(3700) << 5 << 1 << false;
    QTest::newRow("cell 3.700 V: discharge switch closed") << cell(3700) << 5 << 0 << true;
    QTest::newRow("cell 2.800 V: CellUnderVoltageAlarm") << cell(2800) << 0 << 1 << true;
    QTest::newRow("cell 2.600 V: CellUnderVoltageProtect") << cell(2600) << 1 << 1 << true;
    QTest::newRow("cell 2.600 V: discharge switch open") << cell(2600) << 5 << 0 << false;
    QTest::newRow("cells 3.600 V: PackOverVoltageAlarm") << cells(3600) << 0 << 2 << true;
    QTest::newRow("cells 3.700 V: PackOverVoltageProtect") << cells(3700) << 1 << 2 << true;
    QTest::newRow("cells 2.850 V: PackUnderVoltageAlarm") << cells(2850) << 0 << 3 << true;
    QTest::newRow("cells 2.650 V: PackUnderVoltageProtect") << cells(2650) << 1 << 3 << true;
    // Positive current means charging and negative current means discharging, which is why the
    // discharge rows pass negative amps.
    QTest::newRow("charging 55 A: ChargeOverCurrentAlarm") << current(55) << 0 << 4 << true;
    QTest::newRow("charging 65 A: ChargeOverCurrentProtect") << current(65) << 1 << 4 << true;
    QTest::newRow("discharging 105 A: DischargeOverCurrentAlarm1") << current(-105) << 0 << 5 << true;
    QTest::newRow("discharging 125 A: DischargeOverCurrentProtect1") << current(-125) << 1 << 5 << true;
    // 125 A trips the first discharge stage but not the second. The second stage needs 250 A.
    QTest::newRow("discharging 125 A: no second stage") << current(-125) << 1 << 6 << false;
    QTest::newRow("discharging 250 A: DischargeOverCurrentProtect2") << current(-250) << 1 << 6 << true;
    QTest::newRow("charging: Charging") << current(10) << 4 << 6 << true;
    QTest::newRow("charging: AC input") << current(10) << 5 << 3 << true;
    QTest::newRow("discharging: Discharging") << current(-10) << 4 << 7 << true;
    QTest::newRow("52 °C charging: ChargeHighTempAlarm") << sensor(52, 10) << 2 << 0 << true;
    QTest::newRow("52 °C at rest: no ChargeHighTempAlarm") << sensor(52, 0) << 2 << 0 << false;
    QTest::newRow("52 °C at rest: CellHighTempAlarm") << sensor(52, 0) << 4 << 4 << true;
    QTest::newRow("57 °C charging: ChargeHighTempProtect") << sensor(57, 10) << 3 << 0 << true;
    QTest::newRow("3 °C charging: ChargeLowTempAlarm") << sensor(3, 10) << 2 << 1 << true;
    QTest::newRow("57 °C discharging: DischargeHighTempAlarm") << sensor(57, -10) << 2 << 2 << true;
    QTest::newRow("-25 °C discharging: DischargeLowTempProtect") << sensor(-25, -10) << 3 << 3 << true;
    QTest::newRow("-25 °C discharging: discharge switch open") << sensor(-25, -10) << 5 << 0 << false;
    // The heating bit is already set at 2 °C, but CellLowTempAlarm needs the sensor below zero, at
    // -2 °C here.
    QTest::newRow("-2 °C: CellLowTempAlarm") << sensor(-2, 0) << 4 << 5 << true;
    QTest::newRow("2 °C: Heating") << sensor(2, 0) << 6 << 1 << true;
    QTest::newRow("ambient 60 °C: AmbientHighTempAlarm")
        << PackSetup([](TSimPack &p) { p.AmbientC = 60; }) << 2 << 4 << true;
    QTest::newRow("ambient 70 °C: AmbientHighTempProtect")
        << PackSetup([](TSimPack &p) { p.AmbientC = 70; }) << 3 << 4 << true;
    QTest::newRow("ambient -15 °C: AmbientLowTempAlarm")
        << PackSetup([](TSimPack &p) { p.AmbientC = -15; }) << 2 << 5 << true;
    QTest::newRow("switch at 85 °C: MosHighTempAlarm") << PackSetup([](TSimPack &p) { p.FetC = 85; }) << 2 << 6 << true;
    QTest::newRow("switch at 95 °C: MosHighTempProtect")
        << PackSetup([](TSimPack &p) { p.FetC = 95; }) << 3 << 6 << true;
    QTest::newRow("SOC 5 %: SocLowAlarm")
        << PackSetup([](TSimPack &p) { p.RemainAh = p.FullAh * 0.05; }) << 4 << 1 << true;
    QTest::newRow("SOC 100 %: FullyCharged") << PackSetup([](TSimPack &p) { p.RemainAh = p.FullAh; }) << 5 << 4 << true;
    // Turning off enable switch 200 or 230 keeps the matching flag down even though the cell is
    // past its threshold.
    QTest::newRow("alarm switch 200 off: no CellOverVoltageAlarm") << PackSetup([](TSimPack &p) {
        p.Params.SetSwitch(200, false);
        p.CellMv[2] = 3600;
    }) << 0 << 0 << false;
    QTest::newRow("protection switch 230 off: no CellOverVoltageProtect") << PackSetup([](TSimPack &p) {
        p.Params.SetSwitch(230, false);
        p.CellMv[2] = 3700;
    }) << 1 << 0 << false;
    // With parameter 30 at 3250 mV, the quiet cells at 3300 mV sit above it, so the alarm rises
    // from the parameter change alone. Parameter 31 is set below it as well.
    QTest::newRow("lower limit parameter 30 raises the alarm") << PackSetup([](TSimPack &p) {
        p.Params.SetRaw(30, 3250);
        p.Params.SetRaw(31, 3200);
    }) << 0 << 0 << true;
    // Clearing the Cfet control bit opens the charge switch with no measured fault present.
    QTest::newRow("control flags without CFET: charge switch open")
        << PackSetup([](TSimPack &p) { p.ControlFlags &= quint8(~SimControl::Cfet); }) << 5 << 1 << false;
    QTest::newRow("control flags with charge limit: ChargeLimitEnabled")
        << PackSetup([](TSimPack &p) { p.ControlFlags |= SimControl::ChargeLimit; }) << 5 << 5 << true;
    QTest::newRow("control flags without buzzer: BuzzerEnabled off")
        << PackSetup([](TSimPack &p) { p.ControlFlags &= quint8(~SimControl::Buzzer); }) << 6 << 4 << false;
    // A ForceOn byte sets status bits no matter what is measured. Here byte 4 bit 0 is forced, and
    // the next row shows that this forced flag also opens the charge switch.
    QTest::newRow("forced ReverseChargeProtect")
        << PackSetup([](TSimPack &p) { p.ForceOn[4] = 0x01; }) << 4 << 0 << true;
    QTest::newRow("forced ReverseChargeProtect: charge switch open")
        << PackSetup([](TSimPack &p) { p.ForceOn[4] = 0x01; }) << 5 << 1 << false;
    // ForceOff keeps byte 0 bit 0 down even at 3600 mV, which would otherwise raise the alarm.
    QTest::newRow("forced off CellOverVoltageAlarm") << PackSetup([](TSimPack &p) {
        p.ForceOff[0] = 0x01;
        p.CellMv[2] = 3600;
    }) << 0 << 0 << false;
}

// The flag is read straight after Modify, with no Advance, so the threshold check must already
// have run on the modified values. quiet runs first, so a setup only overrides the fields it
// touches.
void TestSimAlarms::flags()
{
    QFETCH(PackSetup, setup);
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(bool, on);
    TSimEngine engine(heldPack());
    engine.Modify(1, [&](TSimPack &p) {
        quiet(p);
        if (setup)
            setup(p);
    });
    QCOMPARE(flag(engine, byte, bit), on);
}

// Cell 1 high, cell 6 low, sensor 4 high, sensor 3 low, and 110 A of discharge gives a high
// current state. One high cell leaves the pack voltage state Normal; it only turns High once all
// sixteen cells reach 3600 mV.
void TestSimAlarms::states()
{
    TSimEngine engine(heldPack());
    engine.Modify(1, [](TSimPack &p) {
        quiet(p);
        p.CellMv[0] = 3600;
        p.CellMv[5] = 2800;
        p.TemperatureC[3] = 55;
        p.TemperatureC[2] = -5;
        p.CurrentA = -110;
    });
    engine.Inspect(1, [](const TSimPack &p) {
        const RSimAlarmState &a = p.Alarm;
        QCOMPARE(a.CellState[0], SimState::High);
        QCOMPARE(a.CellState[5], SimState::Low);
        QCOMPARE(a.CellState[1], SimState::Normal);
        QCOMPARE(a.TemperatureState[3], SimState::High);
        QCOMPARE(a.TemperatureState[2], SimState::Low);
        QCOMPARE(a.TemperatureState[0], SimState::Normal);
        QCOMPARE(a.CurrentState, SimState::High);
        QCOMPARE(a.VoltageState, SimState::Normal);
    });
    engine.Modify(1, [](TSimPack &p) { p.CellMv.fill(3600); });
    engine.Inspect(1, [](const TSimPack &p) { QCOMPARE(p.Alarm.VoltageState, SimState::High); });
}

// Hysteresis on the eighth cell: 3500 mV stays off while rising, 3560 mV raises the flag, 3500 mV
// keeps it up because it is still above recovery, and 3440 mV clears it. Each setCell does one
// Modify and reads byte 0 bit 0.
void TestSimAlarms::flagsKeepTheirStateUntilTheRecoveryValue()
{
    TSimEngine engine(heldPack());
    const auto setCell = [&engine](int mv) {
        engine.Modify(1, [mv](TSimPack &p) { p.CellMv[7] = quint16(mv); });
        return flag(engine, 0, 0);
    };
    engine.Modify(1, quiet);
    QVERIFY(!setCell(3500)); // below the alarm value 3550
    QVERIFY(setCell(3560));
    QVERIFY(setCell(3500)); // above the recovery value 3450
    QVERIFY(!setCell(3440));
}

// A record is written only when a flag rises. One step to 3700 mV raises both the alarm (code 1)
// and the protection (code 7), in that order.
void TestSimAlarms::alarmRecordsWhenFlagsRise()
{
    TSimEngine engine(heldPack());
    engine.Modify(1, quiet);
    QCOMPARE(alarmCodes(engine), std::vector<quint8>{});
    engine.Modify(1, [](TSimPack &p) { p.CellMv[2] = 3700; });
    QCOMPARE(alarmCodes(engine), (std::vector<quint8>{1, 7})); // alarm and protection
    // Five more seconds at the same values adds no record, because no flag rose again.
    engine.Advance(5000);                                      // still high: nothing new
    QCOMPARE(alarmCodes(engine).size(), std::size_t(2));
    // Dropping the cell back adds nothing either; only the forced reverse-charge flag appends code
    // 31.
    engine.Modify(1, [](TSimPack &p) { p.CellMv[2] = 3300; });
    engine.Modify(1, [](TSimPack &p) { p.ForceOn[4] = 0x01; });
    QCOMPARE(alarmCodes(engine), (std::vector<quint8>{1, 7, 31}));
    // The first record is a snapshot taken when the flags rose, so it still holds the 3700 mV cell
    // and has one temperature per sensor.
    engine.Inspect(1, [](const TSimPack &p) {
        const RSimRecord &r = p.Alarms.All().front();
        QCOMPARE(r.CellMv.size(), std::size_t(16));
        QCOMPARE(r.CellMv[2], quint16(3700));
        QCOMPARE(r.CellTemperatures.size(), std::size_t(4));
    });
}

// Stored alarm records carry the numbers the tool's alarm texts use.
void TestSimAlarms::alarmCodesMatchTheToolsAlarmTexts()
{
    // clang-format off
    const QList<QPair<StatusFlag, quint8>> rows = {
        {Flag::CellOverVoltageAlarm, AlarmNo::CellOverVoltageAlarm},
        {Flag::DischargeOverCurrentAlarm1, AlarmNo::DischargeOverCurrentAlarm1},
        {Flag::CellOverVoltageProtect, AlarmNo::CellOverVoltageProtect},
        {Flag::ShortCircuitProtect, AlarmNo::ShortCircuitProtect},
        {Flag::ChargeHighTempAlarm, AlarmNo::ChargeHighTempAlarm},
        {Flag::MosLowTempProtect, AlarmNo::MosLowTempProtect},
        {Flag::ReverseChargeProtect, AlarmNo::ReverseChargeProtect},
        {Flag::CellLowTempAlarm, AlarmNo::CellLowTempAlarm},
    };
    // clang-format on
    for (const auto &[flag, number] : rows)
        QCOMPARE(SimAlarms::AlarmCode(flag.Byte, flag.Bit), number);
    QCOMPARE(SimAlarms::AlarmCode(4, 6), quint8(0)); // charging is a state, not an alarm
}

// Runs the test with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestSimAlarms)
#include "tst_SimAlarms.moc"
