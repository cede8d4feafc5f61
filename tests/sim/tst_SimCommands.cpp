// Every command of the table over a real pseudo-terminal, sent and checked
// by the tool's TDevOper: the answer layouts, the writes that later reads
// report back, and the controller clock.

#include "SimBus.h"
#include "SimTestWire.h"
#include "sim/SimParameters.h"

#include <QtTest>

namespace {

// Pack 2 differs from pack 1 in cells, sensors and layout, so answer sizes that depend on the pack
// can be checked. The prefilled records give the 4B and 4C rows something to read. The start time
// is 2024, which is why the 4D answer begins with 0x07E8.
TSimConfig busConfig()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    c.Packs[1].Cells = 24;
    c.Packs[1].Temperatures = 6;
    c.Packs[1].Layout = 5;
    c.Hold = true;
    c.PrefillData = 3;
    c.PrefillAlarms = 2;
    c.StartTime = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
    return c;
}

// Wait values of the command table.
int waitOf(quint8 cid2)
{
    // The value is passed as-is to RunCommand as its wait. Codes not listed get 1000.
    switch (cid2) {
    case 0x42: return 2000;
    case 0x44: return 1200;
    case 0x4D:
    case 0x51:
    case 0xE5:
    case 0xE9:
    case 0xEB: return 500;
    case 0x49:
    case 0xE6:
    case 0xEA:
    case 0xEC: return 1500;
    default: return 1000;
    }
}

} // namespace

// All slots share one bus and one engine. Writes and Modify calls from earlier slots and rows stay
// in effect, so the slot order and row order matter.
class TestSimCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void answerLayouts_data();
    void answerLayouts();
    void analogFields_data();
    void analogFields();
    void alarmFields();
    void recordFields();
    void writeThenRead_data();
    void writeThenRead();
    void cycleCountShowsInAnalog();
    void clockRunsOnFromTheWrittenTime();

private:
    struct RResult
    {
        quint8 Code;
        QByteArray Info;
    };
    RResult Run(quint8 address, quint8 cid2, const QByteArray &info);

    std::unique_ptr<SimBus> Bus;
};

// Opens the simulator bus once for the whole class. If it fails, every slot is skipped and the
// error text is reported.
void TestSimCommands::initTestCase()
{
    Bus = std::make_unique<SimBus>(busConfig());
    QString error;
    QVERIFY2(Bus->Open(&error), qPrintable(error));
}

void TestSimCommands::cleanupTestCase() { Bus.reset(); }

// The command lock is held for the whole exchange. Info is copied from the operation's last
// decoded frame, and only when the code is 0, so it has to be taken before the next Run overwrites
// that frame.
TestSimCommands::RResult TestSimCommands::Run(quint8 address, quint8 cid2, const QByteArray &info)
{
    TDevOper &op = Bus->Dev();
    const auto lock = op.LockCommand();
    const auto bytes =
        std::span<const quint8>(reinterpret_cast<const quint8 *>(info.constData()), std::size_t(info.size()));
    const quint8 code = op.RunCommand(address, cid2, bytes, waitOf(cid2));
    return {code, code == 0 ? InfoOf(op) : QByteArray()};
}

// Each row sends one request and checks the total INFO size and the leading bytes of the answer.
void TestSimCommands::answerLayouts_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("cid2");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("infoSize");
    QTest::addColumn<QByteArray>("prefix"); // expected first bytes of the answer INFO

    const QByteArray block = TSimParameters::Defaults(1, 16).ToBytes();
    // 98 is 1+1+32+1+8+2+2+2+1+2+2+1+1+32+2+4+4, with 16 cell words, 4 sensor words and 32 balance
    // bytes. The same sum for pack 2, with 24 cells, 6 sensors and 15 balance bytes, is 101.
    QTest::newRow("42 analog, 16 cells, 4 sensors, 32 balance bytes")
        << 1 << 0x42 << Bytes({1}) << 98 << Bytes({1, 16});
    QTest::newRow("42 analog, 24 cells, 6 sensors, 15 balance bytes")
        << 2 << 0x42 << Bytes({2}) << 1 + 1 + 48 + 1 + 12 + 2 + 2 + 2 + 1 + 2 + 2 + 1 + 1 + 15 + 2 + 4 + 4
        << Bytes({2, 24});
    QTest::newRow("44 alarm state") << 1 << 0x44 << Bytes({1}) << 1 + 1 + 16 + 1 + 4 + 3 + 10 << Bytes({1, 16});
    QTest::newRow("47 parameters") << 1 << 0x47 << Bytes({1}) << 106 << block.left(2);
    QTest::newRow("49 write parameters") << 1 << 0x49 << block + Bytes({0}) << 0 << QByteArray();
    // The third and fourth bytes of a record are the address and the year less 2000: 24 here for
    // the 2024 start, and 22 for 2022 in recordFields. A 4C record of pack 2 carries 48 bytes of
    // cell words.
    QTest::newRow("4B first data record") << 1 << 0x4B << Bytes({0, 1}) << 56 << Bytes({0, 0, 1, 24});
    QTest::newRow("4C first alarm record") << 2 << 0x4C << Bytes({0, 2}) << 16 + 1 + 8 + 1 + 48 << Bytes({0, 0, 2, 24});
    QTest::newRow("4D date and time") << 1 << 0x4D << QByteArray() << 7 << Bytes({0x07, 0xE8, 5, 6});
    QTest::newRow("4E write date and time") << 1 << 0x4E << Bytes({0x07, 0xE8, 5, 6, 10, 0, 0}) << 0 << QByteArray();
    QTest::newRow("51 device information") << 1 << 0x51 << QByteArray() << 32 << QByteArray("SIM-BMS   ");
    // The two configured packs give 2 here. Later, writeThenRead writes 1 through E8 and reads it
    // back.
    QTest::newRow("90 pack quantity") << 1 << 0x90 << QByteArray() << 1 << Bytes({2});
    QTest::newRow("E1 record time") << 1 << 0xE1 << Bytes({1, 0, 0, 23, 59, 0, 60}) << 0 << QByteArray();
    QTest::newRow("E2 enable flags") << 1 << 0xE2 << Bytes({1, 0x7B}) << 2 << Bytes({1, 0x7B});
    QTest::newRow("E5 capacities") << 1 << 0xE5 << Bytes({1}) << 7 << Bytes({1, 0x27, 0x10, 0x26, 0x48});
    QTest::newRow("E6 write capacities") << 1 << 0xE6 << Bytes({1, 0x27, 0x10, 0x26, 0x48, 0x10, 0x00}) << 0
                                         << QByteArray();
    QTest::newRow("E7 cycle count") << 1 << 0xE7 << Bytes({1, 0, 12}) << 0 << QByteArray();
    QTest::newRow("E8 pack quantity") << 1 << 0xE8 << Bytes({2}) << 0 << QByteArray();
    QTest::newRow("E9 device code") << 1 << 0xE9 << Bytes({1}) << 31 << Bytes({1, ' '});
    QTest::newRow("EA write device code") << 2 << 0xEA << Bytes({2}) + QByteArray(30, 'C') << 0 << QByteArray();
    QTest::newRow("EB discharge totals") << 1 << 0xEB << Bytes({1}) << 9 << Bytes({1});
    QTest::newRow("EC write discharge totals") << 1 << 0xEC << Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}) << 0 << QByteArray();
    // The deletes go last: the record rows above read the prefilled records.
    QTest::newRow("E3 delete alarm records") << 1 << 0xE3 << Bytes({1}) << 0 << QByteArray();
    QTest::newRow("E4 delete data records") << 1 << 0xE4 << Bytes({1}) << 0 << QByteArray();
}

// The answer code must be 0 before the INFO is compared, because Run leaves Info empty on any
// other code.
void TestSimCommands::answerLayouts()
{
    QFETCH(int, address);
    QFETCH(int, cid2);
    QFETCH(QByteArray, request);
    QFETCH(int, infoSize);
    QFETCH(QByteArray, prefix);
    const RResult r = Run(quint8(address), quint8(cid2), request);
    QCOMPARE(r.Code, quint8(0));
    QCOMPARE(r.Info.size(), infoSize);
    QCOMPARE(r.Info.left(prefix.size()), prefix);
}

void TestSimCommands::analogFields_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("layout 2") << 2;
    QTest::newRow("layout 5") << 5;
}

// Runs once per layout. The layout decides how many balance bytes follow: 15 for layout 5 and 32
// otherwise.
void TestSimCommands::analogFields()
{
    QFETCH(int, layout);
    Bus->Engine().Modify(1, [layout](TSimPack &p) {
        p.Config.Layout = quint8(layout);
        for (int i = 0; i < p.Cells(); ++i)
            p.CellMv[std::size_t(i)] = quint16(3300 + i);
        // Clearing the array leaves sensor 3 at 0 °C, which is sent as 40.
        p.TemperatureC = {};
        p.TemperatureC[0] = -40.0;
        p.TemperatureC[1] = 25.0;
        p.TemperatureC[3] = 31.4;
        p.CurrentA = -10.0;
        p.RemainAh = 50.0;
        p.FullAh = 98.0;
        p.Cycles = 321;
        p.Soh = 97;
        p.Balancing = {};
        p.Balancing[0] = p.Balancing[8] = p.Balancing[15] = true;
        // Both insulation values come back as signed 32-bit fields, so the negative one is checked
        // too.
        p.PositiveInsulation = 1234567;
        p.NegativeInsulation = -5;
    });
    const RResult r = Run(1, 0x42, Bytes({1}));
    QCOMPARE(r.Code, quint8(0));
    TDevOper &op = Bus->Dev();
    TInfoReader in(op);
    QCOMPARE(in.Byte(), quint8(1));
    QCOMPARE(in.Byte(), quint8(16));
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        const quint16 mv = in.Word();
        QCOMPARE(mv, quint16(3300 + i));
        sum += mv;
    }
    QCOMPARE(in.Byte(), quint8(4));
    // Temperatures are sent as °C plus 40, rounded: -40 gives 0, 25 gives 65 and 31.4 gives 71.
    QCOMPARE(in.Word(), quint16(0));  // -40 °C
    QCOMPARE(in.Word(), quint16(65)); // 25 °C
    QCOMPARE(in.Word(), quint16(40));
    QCOMPARE(in.Word(), quint16(71));               // 31.4 °C rounds to 31
    QCOMPARE(in.SignedWord(), qint16(-100));        // -10.0 A
    // Cells 3300 to 3315 mV add up to 52920. (52920 + 50) / 100 gives 529, the pack voltage in 0.1
    // V rounded.
    QCOMPARE(in.Word(), quint16((sum + 50) / 100)); // the sum of the cells, 0.1 V
    // Remaining and full capacity are in 0.01 Ah, so 50 Ah gives 5000 and 98 Ah gives 9800.
    QCOMPARE(in.Word(), quint16(5000));
    QCOMPARE(in.Byte(), quint8(layout));
    QCOMPARE(in.Word(), quint16(9800));
    QCOMPARE(in.Word(), quint16(321));
    QCOMPARE(in.Byte(), quint8(51)); // 50 of 98 Ah
    QCOMPARE(in.Byte(), quint8(97));
    const int balanceBytes = layout == 5 ? 15 : 32;
    QByteArray balance;
    for (int i = 0; i < balanceBytes; ++i)
        balance.append(char(in.Byte()));
    // Cells 1, 9 and 16: bits 0, 8 and 15 of the big-endian field.
    QByteArray expected(balanceBytes, '\0');
    // Bit 0 sits in the last byte. Bits 8 and 15 both fall in the byte before it, which gives
    // 0x81.
    expected[balanceBytes - 1] = 0x01;
    expected[balanceBytes - 2] = char(0x81);
    QCOMPARE(balance, expected);
    QCOMPARE(in.Word(), quint16((sum + 50) / 100)); // switches closed: terminals at pack voltage
    QCOMPARE(in.Long(), 1234567);
    QCOMPARE(in.Long(), -5);
    QVERIFY(!in.Overrun());
    // Ending exactly at InfoLength shows that no trailing field went unread.
    QCOMPARE(in.Position(), op.InfoLength());
}

// In the 44 answer, each cell and each sensor has one state byte, where 2 marks high. They are
// followed by the current state, the voltage state, one skipped byte and ten status bytes:
// 1+1+2+1+1+4.
void TestSimCommands::alarmFields()
{
    Bus->Engine().Modify(1, [](TSimPack &p) {
        p.Config.Layout = 2;
        p.CellMv.fill(3300);
        p.CellMv[2] = 3600; // above the cell alarm (3550), below protection (3650)
        p.TemperatureC = {};
        p.TemperatureC[1] = 52.0;
        p.CurrentA = 0;
    });
    const RResult r = Run(1, 0x44, Bytes({1}));
    QCOMPARE(r.Code, quint8(0));
    TInfoReader in(Bus->Dev());
    QCOMPARE(in.Byte(), quint8(1));
    QCOMPARE(in.Byte(), quint8(16));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(in.Byte(), quint8(i == 2 ? 2 : 0));
    QCOMPARE(in.Byte(), quint8(4));
    QCOMPARE(in.Byte(), quint8(0));
    QCOMPARE(in.Byte(), quint8(2)); // 52 °C
    QCOMPARE(in.Byte(), quint8(0));
    QCOMPARE(in.Byte(), quint8(0));
    QCOMPARE(in.Byte(), quint8(0)); // current state
    QCOMPARE(in.Byte(), quint8(0)); // voltage state
    in.Skip(1);
    const quint8 status0 = in.Byte();
    QCOMPARE(status0 & 0x01, 0x01); // CellOverVoltageAlarm
    QCOMPARE(in.Byte() & 0x01, 0);  // no CellOverVoltageProtect
    in.Skip(2);
    QCOMPARE(in.Byte() & 0x10, 0x10); // CellHighTempAlarm
    QCOMPARE(in.Byte() & 0x03, 0x03); // DfetOn, CfetOn
    in.Skip(4);
    QVERIFY(!in.Overrun());
    QCOMPARE(in.Position(), Bus->Dev().InfoLength());
}

// Pack 2's store is cleared and given this single record, so reading index 0 returns exactly it.
void TestSimCommands::recordFields()
{
    RSimRecord record;
    record.Time = QDateTime(QDate(2022, 11, 10), QTime(8, 5, 9));
    record.WorkState = 2;
    record.CurrentCentiA = -200;
    record.VoltageDeciV = 532;
    record.Soc = 77;
    record.AlarmCode = 9;
    record.CellTemperatures = {-40, 25, 30, 31};
    record.Ambient = 22;
    record.Fet = 35;
    for (int i = 0; i < 16; ++i)
        record.CellMv.push_back(quint16(3290 + i));
    Bus->Engine().Modify(2, [&](TSimPack &p) {
        p.Alarms.Clear();
        p.Alarms.Add(record);
    });
    const RResult r = Run(2, 0x4C, Bytes({0, 2}));
    QCOMPARE(r.Code, quint8(0));
    TInfoReader in(Bus->Dev());
    // After the index, address and time (year less 2000) come the work state, -200 as the
    // big-endian word 0xFF38, 532 as 0x0214, SOC 77 and code 9. Then a count of 6 covers four
    // sensors, ambient and switch, each plus 40, and finally 16 cell words.
    const QByteArray head =
        Bytes({0, 0, 2, 22, 11, 10, 8, 5, 9, 2, 0xFF, 0x38, 0x02, 0x14, 77, 9, 6, 0, 65, 70, 71, 62, 75, 16});
    for (char expected : head)
        QCOMPARE(in.Byte(), quint8(expected));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(in.Word(), quint16(3290 + i));
    QVERIFY(!in.Overrun());
    QCOMPARE(in.Position(), Bus->Dev().InfoLength());
}

// Each row writes with one command and reads with another. The read INFO must equal the written
// bytes exactly, address byte included.
void TestSimCommands::writeThenRead_data()
{
    QTest::addColumn<int>("writeCid2");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("readCid2");
    QTest::addColumn<QByteArray>("readRequest");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray capacities = Bytes({1, 0x01, 0xF4, 0x01, 0xE0, 0x00, 0xC8});
    QTest::newRow("capacities") << 0xE6 << capacities << 0xE5 << Bytes({1}) << capacities;
    // One address byte plus 30 code bytes matches the 31-byte E9 answer in answerLayouts.
    const QByteArray code = Bytes({1}) + QByteArray(26, ' ') + "AB12";
    QTest::newRow("device code") << 0xEA << code << 0xE9 << Bytes({1}) << code;
    const QByteArray totals = Bytes({1, 0, 0, 0, 0x7B, 0, 0, 0x02, 0x37});
    QTest::newRow("discharge totals") << 0xEC << totals << 0xEB << Bytes({1}) << totals;
    QTest::newRow("pack quantity") << 0xE8 << Bytes({1}) << 0x90 << QByteArray() << Bytes({1});
    QTest::newRow("enable flags") << 0xE2 << Bytes({1, 0x5A}) << 0xE2 << Bytes({1, 0x5A}) << Bytes({1, 0x5A});
}

void TestSimCommands::writeThenRead()
{
    QFETCH(int, writeCid2);
    QFETCH(QByteArray, written);
    QFETCH(int, readCid2);
    QFETCH(QByteArray, readRequest);
    QFETCH(QByteArray, expected);
    QCOMPARE(Run(1, quint8(writeCid2), written).Code, quint8(0));
    const RResult r = Run(1, quint8(readCid2), readRequest);
    QCOMPARE(r.Code, quint8(0));
    QCOMPARE(r.Info, expected);
}

// 0x012C writes 300 cycles. The skip of 52 bytes covers address, count, 16 cell words, sensor
// count, 4 sensor words, current, pack voltage, remaining, layout and full capacity. This depends
// on pack 1 having 16 cells and 4 sensors.
void TestSimCommands::cycleCountShowsInAnalog()
{
    QCOMPARE(Run(1, 0xE7, Bytes({1, 0x01, 0x2C})).Code, quint8(0));
    QCOMPARE(Run(1, 0x42, Bytes({1})).Code, quint8(0));
    TInfoReader in(Bus->Dev());
    in.Skip(1 + 1 + 32 + 1 + 8 + 2 + 2 + 2 + 1 + 2);
    QCOMPARE(in.Word(), quint16(300));
}

// Sets pack 1's clock to 2022-11-10 08:05:09 and steps the engine 90 s. The bound below 120 allows
// up to 30 s of real time across the exchanges.
void TestSimCommands::clockRunsOnFromTheWrittenTime()
{
    QCOMPARE(Run(1, 0x4E, Bytes({0x07, 0xE6, 0x0B, 0x0A, 0x08, 0x05, 0x09})).Code, quint8(0));
    Bus->Engine().Advance(90'000);
    const RResult r = Run(1, 0x4D, {});
    QCOMPARE(r.Code, quint8(0));
    TInfoReader in(Bus->Dev());
    const int year = in.Word(), month = in.Byte(), day = in.Byte();
    const int h = in.Byte(), m = in.Byte(), s = in.Byte();
    const QDateTime read(QDate(year, month, day), QTime(h, m, s));
    const QDateTime written(QDate(2022, 11, 10), QTime(8, 5, 9));
    // 90 s stepped by the test plus the real time of two exchanges.
    const qint64 ran = written.secsTo(read);
    QVERIFY2(ran >= 90 && ran < 120, qPrintable(read.toString(Qt::ISODate)));
    // The other pack's clock was not set.
    const RResult other = Run(2, 0x4D, {});
    QCOMPARE(other.Info.left(2), Bytes({0x07, 0xE8}));
}

// Runs the test with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestSimCommands)
#include "tst_SimCommands.moc"
