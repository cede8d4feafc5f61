// The analog-values and alarm-state commands of TDevOper, answered with
// hand-built frames by an in-memory link port.

#include "FrameText.h"
#include "MemoryLink.h"
#include "link/DevOper.h"
#include "core/UPSDef.h"

#include <QtTest>

#include <memory>

namespace {

// Writes the word big-endian, high byte first: 0x0214 goes out as 0x02 then 0x14, the order the
// decoder reads words in.
void putWord(QByteArray &b, quint16 w) { b.append(char(w >> 8)).append(char(w & 0xFF)); }

// Sends the 32-bit value as two big-endian words, high word first; a negative value goes as its
// two's complement, so -5 becomes FF FF FF FB.
void putLong(QByteArray &b, qint32 v)
{
    putWord(b, quint16(quint32(v) >> 16));
    putWord(b, quint16(quint32(v) & 0xFFFF));
}

// The INFO of an analog-values answer, field by field.
struct AnalogAnswer
{
    quint8 pack = 1;
    QList<quint16> cells;
    QList<quint16> temperatures; // raw, °C + 40
    // Signed on purpose: bytes() sends it as the raw 16-bit pattern, so a negative current reaches
    // the decoder as two's complement.
    qint16 current = 0;
    quint16 voltage = 0;
    quint16 remain = 0;
    // Selects the balance length when no balance bytes are given: 5 means 15 bytes, any other
    // value 32.
    quint8 layout = 2;
    quint16 full = 0;
    quint16 cycles = 0;
    quint8 soc = 0;
    quint8 soh = 0;
    QByteArray balance; // empty: all zero, 15 or 32 bytes by layout
    quint16 outside = 0;
    qint32 positive = 0;
    qint32 negative = 0;

    // Lays out the fields in the order the decoder walks them. Each list is preceded by its count
    // as one byte, so a list longer than 255 would send only the low byte of its size.
    QByteArray bytes() const
    {
        QByteArray b;
        b.append(char(pack)).append(char(cells.size()));
        for (quint16 c : cells)
            putWord(b, c);
        b.append(char(temperatures.size()));
        for (quint16 t : temperatures)
            putWord(b, t);
        putWord(b, quint16(current));
        putWord(b, voltage);
        putWord(b, remain);
        b.append(char(layout));
        putWord(b, full);
        putWord(b, cycles);
        b.append(char(soc)).append(char(soh));
        // A non-empty balance goes out as given, whatever the layout, so a test can pair a layout
        // with a balance of its own length.
        b.append(balance.isEmpty() ? QByteArray(layout == 5 ? 15 : 32, '\0') : balance);
        putWord(b, outside);
        putLong(b, positive);
        putLong(b, negative);
        return b;
    }
};

// The INFO of an alarm-state answer.
struct AlarmAnswer
{
    quint8 pack = 1;
    QByteArray cells;
    QByteArray temperatures;
    quint8 current = 0;
    quint8 voltage = 0;
    // A byte between the voltage state and the status bytes; 0xEE is distinct from every status
    // byte, so a decoder that read it into Status would fail alarmFields.
    quint8 skipped = 0xEE;
    QByteArray status = QByteArray(StatusBytes, '\0');

    QByteArray bytes() const
    {
        QByteArray b;
        // Each state is one byte, so the counts and the lists are appended directly with no word
        // packing.
        b.append(char(pack)).append(char(cells.size())).append(cells);
        b.append(char(temperatures.size())).append(temperatures);
        b.append(char(current)).append(char(voltage)).append(char(skipped)).append(status);
        return b;
    }
};

// The typical pack: 16 cells, 4 sensors, 32 balance bytes. INFO offsets:
// cells 2..33, sensors 35..42, current 43, voltage 45, remain 47, layout 49,
// full 50, cycles 52, SOC 54, SOH 55, balance 56..87, outside 88,
// insulation 90 and 94, 98 bytes in all.
AnalogAnswer typicalAnalog()
{
    AnalogAnswer a;
    for (int i = 0; i < 16; ++i)
        a.cells << quint16(3300 + i);
    // Temperatures are sent as °C plus 40, so these decode to -40, 25, -15 and 60.
    a.temperatures = {0, 65, 25, 100};
    // 0xFF9C read as a signed word is -100; the decoder scales current by a tenth, giving -10.0.
    a.current = qint16(quint16(0xFF9C));
    a.voltage = 532;
    a.remain = 10000;
    a.full = 20000;
    a.cycles = 321;
    a.soc = 87;
    a.soh = 99;
    // Balance bits count from the last byte upward: bit 0 of byte 31 is cell 1.
    a.balance = QByteArray(32, '\0');
    a.balance[31] = char(0x05); // cells 1 and 3
    a.outside = 531;
    a.positive = 1000000;
    a.negative = -5;
    return a;
}

// The typical alarm answer: 16 cell states, 4 sensor states. INFO offsets:
// cells 2..17, sensors 19..22, current 23, voltage 24, skipped 25,
// status 26..35, 36 bytes in all.
AlarmAnswer typicalAlarm()
{
    AlarmAnswer a;
    // Four distinct state values repeat across the 16 cells, so a shifted or misread cell list
    // shows up as a mismatch.
    const char states[] = {0, 1, 2, char(0xF0)};
    for (int i = 0; i < 16; ++i)
        a.cells.append(states[i % 4]);
    a.temperatures = QByteArray::fromHex("00020100");
    a.current = 2;
    a.voltage = 1;
    // Status byte i holds i + 1, which lets alarmFields check every status position with one loop.
    a.status = QByteArray::fromHex("0102030405060708090A");
    return a;
}

// Records filled with values no answer in these tests produces, to see what
// a command wrote and what it left alone.
RPackAnalog sentinelAnalog(quint8 pack)
{
    RPackAnalog r;
    r.PackNo = pack;
    // -777 is a whole number no answer here decodes to, so any field that still holds it was not
    // written.
    r.Voltage = r.Current = r.RemainCapacity = r.FullCapacity = r.OutsideVoltage = Decimal4::FromInt(-777);
    r.CellVoltage.fill(7777);
    r.Temperature.fill(Decimal4::FromInt(-777));
    r.CellBalance.fill(7);
    r.CycleCount = 7777;
    r.SOC = r.SOH = 77;
    r.NegativeInsulation = r.PositiveInsulation = -777.0f;
    return r;
}

// Uses the same sentinel idea as the analog record: 0x77 in every field lets a test see which
// fields a read touched.
RPackAlarm sentinelAlarm(quint8 pack)
{
    RPackAlarm r;
    r.PackNo = pack;
    r.CellState.fill(0x77);
    r.TemperatureState.fill(0x77);
    r.CurrentState = r.VoltageState = 0x77;
    r.Status.fill(0x77);
    return r;
}

// Builds a Decimal4 from raw ten-thousandths: d(532000) is 53.2 and d(-100000) is -10.0.
Decimal4 d(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

} // namespace

// Shows a value in a failed comparison.
char *toString(const Decimal4 &value) { return QTest::toString(value.Format(4)); }

// Each slot is one test case. They share one responder and one TDevOper, opened once in
// initTestCase, and each test replaces the responder's handler before it issues a command.
class tst_LiveData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void requestText_data();
    void requestText();
    void analogFields();
    void balanceBits_data();
    void balanceBits();
    void alarmFields();
    void notDecoded_data();
    void notDecoded();
    void noResponse();
    void oversizeCounts_data();
    void oversizeCounts();
    void shortAnalogAnswer_data();
    void shortAnalogAnswer();
    void shortAlarmAnswer_data();
    void shortAlarmAnswer();

private:
    // Answers every request with a frame from the requested address.
    void answerWith(const QByteArray &info, quint8 rtn = 0);

    // The in-memory port that op talks through; its handler builds each reply, and lastRequest()
    // holds the text op sent.
    MemoryLink responder;
    quint8 port = 1;
    TDevOper op;
};

// Wires op to the in-memory responder and opens the port once for all tests. If the open fails
// here, QtTest skips every later test.
void tst_LiveData::initTestCase()
{
    op.SetPortNumber(port);
    op.SetLinkPort(responder);
    op.InitSerial(port);
    QVERIFY(op.OpenSerial(port));
}

void tst_LiveData::cleanupTestCase() { op.CloseSerial(port); }

// The handler copies info and rtn by value, so the reply does not depend on the caller's buffer.
void tst_LiveData::answerWith(const QByteArray &info, quint8 rtn)
{
    responder.setHandler([info, rtn](const QByteArray &request) {
        // Request characters 3 and 4 are the address in hex: in "~210146..." they are "01", so the
        // reply always comes from the address that was asked. That keeps address errors out of
        // these tests.
        const quint8 address = quint8(QByteArray::fromHex(request.mid(3, 2)).at(0));
        return FrameText::response(address, rtn, info);
    });
}

// A request has the same text layout as an answer, with CID2 (0x42 analog, 0x44 alarm) where an
// answer carries RTN. The answer builder can therefore produce the expected request, whose INFO is
// the single pack byte.
void tst_LiveData::requestText_data()
{
    QTest::addColumn<bool>("analog");
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("pack");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("analog, pack 1") << true << quint8(1) << quint8(1) << QByteArray("~21014642E00201FD34\r");
    QTest::newRow("analog, pack 2") << true << quint8(2) << quint8(2) << FrameText::response(2, 0x42, QByteArray(1, 2));
    QTest::newRow("alarm, pack 1") << false << quint8(1) << quint8(1) << FrameText::response(1, 0x44, QByteArray(1, 1));
}

void tst_LiveData::requestText()
{
    QFETCH(bool, analog);
    QFETCH(quint8, address);
    QFETCH(quint8, pack);
    QFETCH(QByteArray, text);
    // Any reply will do here: RTN 0x04 with an empty INFO ends the command with that code. The
    // test only looks at the request it sent.
    answerWith({}, 0x04);
    std::array<RPackAnalog, MaxPacks> analogs{};
    std::array<RPackAlarm, MaxPacks> alarms{};
    const quint8 code = analog ? op.ReadAnalogData(address, pack, analogs) : op.ReadAlarmState(address, pack, alarms);
    QCOMPARE(code, quint8(0x04));
    QCOMPARE(responder.lastRequest(), text);
}

void tst_LiveData::analogFields()
{
    answerWith(typicalAnalog().bytes());
    // Record 1 holds the pack 2 sentinel so the test can show that only the record for pack 1 is
    // written.
    std::array<RPackAnalog, MaxPacks> records{RPackAnalog{}, sentinelAnalog(2)};
    records[0].PackNo = 1;
    // UpdateTime must fall between these two clock readings, taken around the read.
    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(op.ReadAnalogData(1, 1, records), ResultCode::Success);
    const QDateTime after = QDateTime::currentDateTime();

    const RPackAnalog &r = records[0];
    QCOMPARE(r.PackNo, quint8(1));
    // The cell count byte says 16, so only those cells get values; the rest keep the zeros of the
    // value-initialized record.
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(r.CellVoltage[i], quint16(i < 16 ? 3300 + i : 0));
    const std::array<Decimal4, 4> temperatures{d(-400000), d(250000), d(-150000), d(600000)};
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(r.Temperature[i], i < 4 ? temperatures[i] : Decimal4{});
    QCOMPARE(r.Current, d(-100000));
    // A voltage of 532 is in tenths, giving 53.2. Remain and full capacity use hundredths: 10000
    // becomes 100.0.
    QCOMPARE(r.Voltage, d(532000));
    QCOMPARE(r.RemainCapacity, d(1000000));
    QCOMPARE(r.FullCapacity, d(2000000));
    QCOMPARE(r.CycleCount, quint16(321));
    QCOMPARE(r.SOC, quint8(87));
    QCOMPARE(r.SOH, quint8(99));
    // Byte 31 holds 0x05, bits 0 and 2, so only cells 1 and 3 (indices 0 and 2) show balancing.
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(r.CellBalance[i], quint8(i == 0 || i == 2 ? 1 : 0));
    QCOMPARE(r.OutsideVoltage, d(531000));
    // The 32-bit insulation values are signed and converted to float: 1000000 stays 1000000.0 and
    // -5 stays -5.0.
    QCOMPARE(r.PositiveInsulation, 1000000.0f);
    QCOMPARE(r.NegativeInsulation, -5.0f);
    QVERIFY(r.UpdateTime >= before && r.UpdateTime <= after);
    QCOMPARE(records[1], sentinelAnalog(2));
}

void tst_LiveData::balanceBits_data()
{
    QTest::addColumn<quint8>("layout");
    QTest::addColumn<QByteArray>("balance");
    QTest::addColumn<QList<int>>("balancing"); // cell numbers, 1-based

    // Makes count zero bytes with one chosen byte set.
    const auto bytes = [](int count, int place, char value) {
        QByteArray b(count, '\0');
        b[place] = value;
        return b;
    };
    // With n balance bytes, bit b of byte i is cell 8*(n-1-i)+b+1. For example, 0x82 in byte 30 of
    // 32 sets bits 1 and 7, giving cells 10 and 16.
    QTest::newRow("32 bytes, last 0x01: cell 1") << quint8(2) << bytes(32, 31, 0x01) << QList<int>{1};
    QTest::newRow("32 bytes, first 0x80: cell 256") << quint8(2) << bytes(32, 0, char(0x80)) << QList<int>{256};
    QTest::newRow("32 bytes, first 0x01: cell 249") << quint8(2) << bytes(32, 0, 0x01) << QList<int>{249};
    QTest::newRow("32 bytes, second last 0x82: cells 10, 16")
        << quint8(2) << bytes(32, 30, char(0x82)) << QList<int>{10, 16};
    // Only layout 5 shortens the balance; layout 0 reads 32 bytes like layout 2.
    QTest::newRow("layout 0 reads 32 bytes") << quint8(0) << bytes(32, 0, char(0x80)) << QList<int>{256};
    QTest::newRow("15 bytes, last 0x01: cell 1") << quint8(5) << bytes(15, 14, 0x01) << QList<int>{1};
    QTest::newRow("15 bytes, first 0x80: cell 120") << quint8(5) << bytes(15, 0, char(0x80)) << QList<int>{120};
    QList<int> all;
    for (int c = 1; c <= 120; ++c)
        all << c;
    QTest::newRow("15 bytes, all set: cells 1 to 120") << quint8(5) << QByteArray(15, char(0xFF)) << all;
}

void tst_LiveData::balanceBits()
{
    QFETCH(quint8, layout);
    QFETCH(QByteArray, balance);
    QFETCH(QList<int>, balancing);
    AnalogAnswer answer = typicalAnalog();
    answer.layout = layout;
    answer.balance = balance;
    // 0x0123 is 291, decoded as 29.1. A value unlike the typical one shows the field is read from
    // just past the balance bytes, whose length depends on the layout.
    answer.outside = 0x0123;
    answerWith(answer.bytes());
    // Both records start as sentinels, so cells beyond the received bits must still hold 7.
    std::array<RPackAnalog, MaxPacks> records{sentinelAnalog(1), sentinelAnalog(2)};
    QCOMPARE(op.ReadAnalogData(1, 1, records), ResultCode::Success);

    // 32 bytes cover 256 cells and 15 bytes cover 120.
    const int covered = 8 * int(balance.size());
    for (int k = 0; k < MaxCells; ++k) {
        // Cells beyond the received bits keep what the caller had.
        const quint8 expected = k >= covered ? 7 : balancing.contains(k + 1) ? 1 : 0;
        // On failure, the message names the 1-based cell number.
        QVERIFY2(records[0].CellBalance[k] == expected, qPrintable(QString::number(k + 1)));
    }
    // The field after the balance bytes is found in either layout.
    QCOMPARE(records[0].OutsideVoltage, d(291000));
    QCOMPARE(records[0].NegativeInsulation, -5.0f);
}

void tst_LiveData::alarmFields()
{
    answerWith(typicalAlarm().bytes());
    std::array<RPackAlarm, MaxPacks> records{sentinelAlarm(1), sentinelAlarm(2)};
    // Record 0 starts from zeros, so the states past the 16 cells and 4 sensors must read 0.
    records[0] = RPackAlarm{};
    records[0].PackNo = 1;
    QCOMPARE(op.ReadAlarmState(1, 1, records), ResultCode::Success);

    const RPackAlarm &r = records[0];
    const quint8 states[] = {0, 1, 2, 0xF0};
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(r.CellState[i], quint8(i < 16 ? states[i % 4] : 0));
    const quint8 sensors[] = {0, 2, 1, 0};
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(r.TemperatureState[i], quint8(i < 4 ? sensors[i] : 0));
    QCOMPARE(r.CurrentState, quint8(2));
    QCOMPARE(r.VoltageState, quint8(1));
    // The byte after the voltage state is skipped: Status[0] is the one after it.
    for (int i = 0; i < StatusBytes; ++i)
        QCOMPARE(r.Status[i], quint8(i + 1));
    QCOMPARE(records[1], sentinelAlarm(2));
}

void tst_LiveData::notDecoded_data()
{
    QTest::addColumn<quint8>("pack");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<quint8>("rtn");
    QTest::addColumn<quint8>("code");

    // Both commands get the same INFO, an analog answer even for the alarm read. The expected
    // codes therefore require the RTN and the pack number to be judged before the INFO length.
    AnalogAnswer other = typicalAnalog();
    other.pack = 2;
    AnalogAnswer beyond = typicalAnalog();
    beyond.pack = MaxPacks + 1;
    QTest::newRow("pack 2 answers a request for pack 1")
        << quint8(1) << other.bytes() << quint8(0) << ResultCode::PackMismatch;
    QTest::newRow("controller error 0x04") << quint8(1) << typicalAnalog().bytes() << quint8(0x04) << quint8(0x04);
    // A pack one past MaxPacks is answered and reported as Success, but it has no record, so
    // nothing in either array changes.
    QTest::newRow("pack 17 has no record")
        << quint8(MaxPacks + 1) << beyond.bytes() << quint8(0) << ResultCode::Success;
    QTest::newRow("empty INFO") << quint8(1) << QByteArray() << quint8(0) << ResultCode::FormatError;
}

void tst_LiveData::notDecoded()
{
    QFETCH(quint8, pack);
    QFETCH(QByteArray, info);
    QFETCH(quint8, rtn);
    QFETCH(quint8, code);
    answerWith(info, rtn);
    const std::array<RPackAnalog, MaxPacks> analogBefore{sentinelAnalog(1), sentinelAnalog(2)};
    const std::array<RPackAlarm, MaxPacks> alarmBefore{sentinelAlarm(1), sentinelAlarm(2)};
    auto analogs = analogBefore;
    auto alarms = alarmBefore;
    // The pack number doubles as the address, so the responder replies from the matching address.
    QCOMPARE(op.ReadAnalogData(pack, pack, analogs), code);
    QCOMPARE(op.ReadAlarmState(pack, pack, alarms), code);
    QVERIFY(analogs == analogBefore);
    QVERIFY(alarms == alarmBefore);
}

void tst_LiveData::noResponse()
{
    // An empty reply is treated as silence: the read reports NoResponse and leaves every record as
    // it was.
    responder.setHandler([](const QByteArray &) { return QByteArray(); });
    const std::array<RPackAlarm, MaxPacks> before{sentinelAlarm(1), sentinelAlarm(2)};
    auto alarms = before;
    QCOMPARE(op.ReadAlarmState(1, 1, alarms), ResultCode::NoResponse);
    QVERIFY(alarms == before);
}

void tst_LiveData::oversizeCounts_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("sensors");
    // The count is one byte, so 255 is the most cells an answer can announce;
    // sensors above 48 overrun the record unless read past.
    QTest::newRow("255 cells, 60 sensors") << 255 << 60;
    QTest::newRow("16 cells, 49 sensors") << 16 << 49;
    QTest::newRow("0 cells, 255 sensors") << 0 << 255;
}

void tst_LiveData::oversizeCounts()
{
    QFETCH(int, cells);
    QFETCH(int, sensors);

    AnalogAnswer analog = typicalAnalog();
    analog.cells.clear();
    analog.temperatures.clear();
    for (int i = 0; i < cells; ++i)
        analog.cells << quint16(1000 + i);
    for (int i = 0; i < sensors; ++i)
        analog.temperatures << quint16(40 + i);
    answerWith(analog.bytes());
    std::array<RPackAnalog, MaxPacks> analogs{sentinelAnalog(1), sentinelAnalog(2)};
    QCOMPARE(op.ReadAnalogData(1, 1, analogs), ResultCode::Success);
    const RPackAnalog &a = analogs[0];
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(a.CellVoltage[i], quint16(i < cells ? 1000 + i : 7777));
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(a.Temperature[i], Decimal4::FromInt(i < sensors ? i : -777));
    // The fields after the lists are read from their own places.
    QCOMPARE(a.Current, d(-100000));
    QCOMPARE(a.SOH, quint8(99));
    QCOMPARE(a.CellBalance[2], quint8(1));
    QCOMPARE(a.NegativeInsulation, -5.0f);
    QCOMPARE(analogs[1], sentinelAnalog(2));

    AlarmAnswer alarm = typicalAlarm();
    // Every cell and sensor state gets one shared value, so only the counts decide which slots
    // change.
    alarm.cells = QByteArray(cells, 0x01);
    alarm.temperatures = QByteArray(sensors, 0x02);
    answerWith(alarm.bytes());
    std::array<RPackAlarm, MaxPacks> alarms{sentinelAlarm(1), sentinelAlarm(2)};
    QCOMPARE(op.ReadAlarmState(1, 1, alarms), ResultCode::Success);
    const RPackAlarm &s = alarms[0];
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(s.CellState[i], quint8(i < cells ? 0x01 : 0x77));
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(s.TemperatureState[i], quint8(i < sensors ? 0x02 : 0x77));
    QCOMPARE(s.CurrentState, quint8(2));
    QCOMPARE(s.VoltageState, quint8(1));
    for (int i = 0; i < StatusBytes; ++i)
        QCOMPARE(s.Status[i], quint8(i + 1));
    QCOMPARE(alarms[1], sentinelAlarm(2));
}

void tst_LiveData::shortAnalogAnswer_data()
{
    // The typical INFO spans cells 2..33, current 43..44, balance 56..87 and negative insulation
    // 94..97, so each cut lands inside the field its row names.
    QTest::addColumn<int>("cut"); // INFO bytes sent of the typical 98 (99: one byte more)
    QTest::newRow("pack number only") << 1;
    QTest::newRow("inside the cell list") << 21;
    QTest::newRow("inside the current") << 44;
    QTest::newRow("inside the balance bytes") << 60;
    QTest::newRow("inside the last insulation") << 96;
    QTest::newRow("one byte too many") << 99;
}

void tst_LiveData::shortAnalogAnswer()
{
    // An answer that holds more or less than its own counts announce is the
    // answer to another request: refused, and no field changes.
    QFETCH(int, cut);
    const QByteArray whole = typicalAnalog().bytes();
    QCOMPARE(whole.size(), 98);
    // One zero byte is appended first so that cut 99 sends a byte too many; the smaller cuts
    // ignore it.
    answerWith((whole + QByteArray(1, '\x00')).left(cut));
    const std::array<RPackAnalog, MaxPacks> before{sentinelAnalog(1), sentinelAnalog(2)};
    auto records = before;
    QCOMPARE(op.ReadAnalogData(1, 1, records), ResultCode::FormatError);
    QVERIFY(records == before);
}

void tst_LiveData::shortAlarmAnswer_data()
{
    QTest::addColumn<QByteArray>("info");
    const QByteArray whole = typicalAlarm().bytes();
    // Cut 10 ends inside the cell states at 2..17, cut 25 stops just before the skipped byte at
    // 25, and cut 30 ends inside the status bytes at 26..35.
    QCOMPARE(whole.size(), 36);
    QTest::newRow("inside the cell states") << whole.left(10);
    QTest::newRow("before the skipped byte") << whole.left(25);
    QTest::newRow("inside the status bytes") << whole.left(30);
    QTest::newRow("one byte too many") << whole + QByteArray(1, '\x00');
    // The answer of the analog read of the same pack, e.g. a late one.
    QTest::newRow("an analog answer") << typicalAnalog().bytes();
}

void tst_LiveData::shortAlarmAnswer()
{
    QFETCH(QByteArray, info);
    answerWith(info);
    const std::array<RPackAlarm, MaxPacks> before{sentinelAlarm(1), sentinelAlarm(2)};
    auto records = before;
    QCOMPARE(op.ReadAlarmState(1, 1, records), ResultCode::FormatError);
    QVERIFY(records == before);
}

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_LiveData)
#include "tst_LiveData.moc"
