// The parameter block over the line: the controller's defaults at their
// positions, a write read back unchanged, the restore flag, and the
// thresholds of the written block acting on the alarm flags.

#include "SimBus.h"
#include "SimTestWire.h"

#include <QRandomGenerator>
#include <QtTest>

class TestSimParameters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultsAtTheirPositions_data();
    void defaultsAtTheirPositions();
    void writeReadsBackAndRestoreBringsDefaults();
    void thresholdsFollowTheWrittenBlock_data();
    void thresholdsFollowTheWrittenBlock();

private:
    QByteArray ReadBlock();
    quint8 WriteBlock(const QByteArray &block, bool restore);
    quint8 Status0();

    std::unique_ptr<SimBus> Bus;
};

// Runs before every test, with cleanup after it, so each test starts with a new bus and default
// parameters, and a block written in one test never reaches the next.
void TestSimParameters::init()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{2}};
    // 15 cells, so the cell-count default reads 15 and the pack-level defaults are sized for 15
    // cells.
    c.Packs[0].Cells = 15;
    c.Hold = true;
    Bus = std::make_unique<SimBus>(c);
    QString error;
    QVERIFY2(Bus->Open(&error), qPrintable(error));
    // Every cell at 3.300 V.
    Bus->Engine().Modify(2, [](TSimPack &p) { p.CellMv.fill(3300); });
}

void TestSimParameters::cleanup() { Bus.reset(); }

QByteArray TestSimParameters::ReadBlock()
{
    TDevOper &op = Bus->Dev();
    const auto lock = op.LockCommand();
    // Returns an empty block for any nonzero result, which then fails the size checks.
    if (op.RunCommand(2, 0x47, {2}, 1000) != 0)
        return {};
    return InfoOf(op);
}

quint8 TestSimParameters::WriteBlock(const QByteArray &block, bool restore)
{
    // The block is followed by one restore flag byte, 1 or 0.
    const QByteArray info = block + Bytes({restore ? 1 : 0});
    TDevOper &op = Bus->Dev();
    const auto lock = op.LockCommand();
    return op.RunCommand(
        2, 0x49, std::span<const quint8>(reinterpret_cast<const quint8 *>(info.constData()), std::size_t(info.size())),
        1500);
}

quint8 TestSimParameters::Status0()
{
    TDevOper &op = Bus->Dev();
    const auto lock = op.LockCommand();
    // Returns 0xFF if the alarm request fails.
    if (op.RunCommand(2, 0x44, {2}, 1200) != 0)
        return 0xFF;
    TInfoReader in(op);
    // Skips the pack number and cell count (2 bytes) and one state byte per cell (15 bytes).
    in.Skip(2 + 15);
    in.Skip(in.Byte() + 3); // sensor states, current, voltage, the byte before the flags
    return in.Byte();
}

void TestSimParameters::defaultsAtTheirPositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");

    // Positions are byte offsets in the 106-byte block; two-byte values are stored high byte
    // first.
    QTest::newRow("1 RS485 address") << 0 << 1 << 2;
    QTest::newRow("11 cells") << 1 << 1 << 15;
    QTest::newRow("30 cell high voltage alarm, mV") << 13 << 2 << 3550;
    QTest::newRow("33 cell low voltage recovery, mV") << 19 << 2 << 3000;
    // 15 × 3.55 V = 53.25 V, which is 532.5 tenths; the expected value is 533.
    QTest::newRow("35 pack high voltage alarm, 0.1 V") << 21 << 2 << 533; // 15 × 3.55 V
    QTest::newRow("51 ambient high alarm, °C + 40") << 29 << 1 << 95;
    QTest::newRow("55 discharge current alarm, 10 mA") << 31 << 2 << 10000;
    QTest::newRow("70 cell over-voltage protection") << 43 << 2 << 3650;
    QTest::newRow("71 its delay, 10 ms") << 45 << 2 << 100;
    QTest::newRow("102 ambient low recovery") << 70 << 1 << 30;
    QTest::newRow("125 lock time") << 93 << 2 << 6000;
    QTest::newRow("153 Hall factor 100") << 98 << 1 << 140;
    QTest::newRow("switches 180-187") << 101 << 1 << 0x7B;
    QTest::newRow("switches 208-213") << 102 << 1 << 0x3F;
    QTest::newRow("switches 200-207") << 103 << 1 << 0xFF;
    QTest::newRow("switches 238-244") << 104 << 1 << 0x7F;
    QTest::newRow("switches 230-237") << 105 << 1 << 0xFF;
}

void TestSimParameters::defaultsAtTheirPositions()
{
    QFETCH(int, position);
    QFETCH(int, width);
    QFETCH(int, value);
    const QByteArray block = ReadBlock();
    QCOMPARE(block.size(), 106);
    const int raw = width == 1 ? quint8(block[position]) : quint8(block[position]) << 8 | quint8(block[position + 1]);
    QCOMPARE(raw, value);
}

void TestSimParameters::writeReadsBackAndRestoreBringsDefaults()
{
    const QByteArray defaults = ReadBlock();
    QCOMPARE(defaults.size(), 106);
    QByteArray block(106, '\0');
    // A fixed seed makes the random block the same on every run, and any byte value from 0 to 255
    // can occur in it.
    QRandomGenerator rng(7);
    for (char &c : block)
        c = char(rng.bounded(256));
    QCOMPARE(WriteBlock(block, false), quint8(0));
    // The written block comes back unchanged, whatever its bytes.
    QCOMPARE(ReadBlock(), block);
    // With the restore flag the block sent along is ignored.
    QCOMPARE(WriteBlock(block, true), quint8(0));
    QCOMPARE(ReadBlock(), defaults);
}

void TestSimParameters::thresholdsFollowTheWrittenBlock_data()
{
    QTest::addColumn<int>("cellAlarmMv");
    QTest::addColumn<bool>("alarmSwitch");
    QTest::addColumn<bool>("raised");

    // init sets the cells to 3300 mV, so a 3550 mV limit stays above them and a 3250 mV limit
    // falls below.
    QTest::newRow("limit above the cells") << 3550 << true << false;
    QTest::newRow("limit below the cells") << 3250 << true << true;
    QTest::newRow("limit below, alarm switched off") << 3250 << false << false;
}

void TestSimParameters::thresholdsFollowTheWrittenBlock()
{
    QFETCH(int, cellAlarmMv);
    QFETCH(bool, alarmSwitch);
    QFETCH(bool, raised);
    QByteArray block = ReadBlock();
    QCOMPARE(block.size(), 106);
    // Bytes 13–14 hold the cell alarm limit, as in the defaults table, and bytes 15–16 hold the
    // recovery level, set 100 mV lower; for a 3250 mV limit the recovery is 3150 mV.
    block[13] = char(cellAlarmMv >> 8);
    block[14] = char(cellAlarmMv);
    block[15] = char((cellAlarmMv - 100) >> 8); // recovery
    block[16] = char(cellAlarmMv - 100);
    // Clears bit 0 of byte 103, the switch byte listed as 200-207, which turns this alarm off
    // while the limit stays low.
    if (!alarmSwitch)
        block[103] = char(quint8(block[103]) & ~0x01);
    QCOMPARE(WriteBlock(block, false), quint8(0));
    QCOMPARE((Status0() & 0x01) != 0, raised); // CellOverVoltageAlarm
}

QTEST_GUILESS_MAIN(TestSimParameters)
#include "tst_SimParameters.moc"
