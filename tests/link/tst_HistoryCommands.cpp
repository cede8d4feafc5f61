// The history commands of TDevOper against an in-memory
// controller (LinkFixture): stored records read step by step, and their deletion.

#include "FrameText.h"
#include "LinkFixture.h"

#include <QtTest>

#include <functional>

// A command run against the link; returns its result code.
using Command = std::function<quint8(TDevOper &)>;
// Registering the std::function alias as a metatype lets QTest::addColumn<Command> and QFETCH
// carry a whole command call as test data, so each requests row names its own call.
Q_DECLARE_METATYPE(Command)

// Shows a value in a failed comparison.
char *toString(const Decimal4 &value) { return QTest::toString(value.Format(4)); }

namespace {

// The CID2 expected in requests that read stored work records; the requests rows check it on the
// wire.
constexpr quint8 CidWork = 0x4B;
// The CID2 expected in requests that read stored alarm records.
constexpr quint8 CidAlarm = 0x4C;

// Builds a Decimal4 from ten-thousandths: d(-20000) is -2.0000 and d(532000) is 53.2000.
Decimal4 d(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

Decimal4 celsius(int whole) { return Decimal4::FromInt(whole); }

// The INFO of a read answer, field by field.
struct RecordAnswer
{
    // The end flag: with 0 the record that follows is parsed; with 1 (see endFlag and answerShape)
    // the command reports the flag and leaves the record as it was.
    quint8 end = 0;
    // Handed back unchanged through the status output of the read.
    quint8 status = 0x5A;
    quint8 pack = 1;
    // Bytes are year, month, day, hour, minute, second: 0x16 = 22 gives 2022, then 11, 10, 8, 5,
    // 9, as recordFields expects.
    QByteArray time = QByteArray::fromHex("160B0A080509"); // year - 2000 first
    quint8 work = 2;
    // Sent as a signed 16-bit value: 0xFF38 is -200, in steps of 0.01 A, so -2.00 A.
    quint16 current = 0xFF38;
    // 532 in steps of 0.1 V gives 53.2 V.
    quint16 voltage = 532;
    quint8 soc = 87;
    quint8 alarm = 12;
    // Each byte is °C + 40: 0x00 = -40, 0x41 = 25, 0x29 = 1, 0x64 = 60, then ambient 0x3C = 20 and
    // FET 0x5A = 50.
    QByteArray temperatures = QByteArray::fromHex("00 41 29 64 3C 5A"); // T = 6
    QList<quint16> cells;

    // Serialises the fields in wire order, 16-bit values high byte first. The sensor and cell
    // counts are written from the container sizes, so a test that edits either list keeps its
    // count consistent. The typical answer comes to 56 bytes.
    QByteArray bytes() const
    {
        QByteArray b;
        b.append(char(end)).append(char(status)).append(char(pack)).append(time);
        b.append(char(work));
        b.append(char(current >> 8)).append(char(current & 0xFF));
        b.append(char(voltage >> 8)).append(char(voltage & 0xFF));
        b.append(char(soc)).append(char(alarm));
        // The count is cast to char, so it holds only while there are at most 255 sensors, the
        // most temperatureCount sends.
        b.append(char(temperatures.size())).append(temperatures);
        b.append(char(cells.size()));
        for (quint16 c : cells)
            b.append(char(c >> 8)).append(char(c & 0xFF));
        return b;
    }
};

// T = 6 and N = 16: INFO offsets pack 2, time 3..8, work 9, current 10,
// voltage 12, SOC 14, alarm 15, T 16, sensors 17..22, N 23, cells 24..55.
RecordAnswer typical()
{
    RecordAnswer a;
    // Cell i carries 3300 + i, so each stored voltage shows where it was read from.
    for (int i = 0; i < 16; ++i)
        a.cells << quint16(3300 + i);
    return a;
}

// A record filled with values no answer here produces.
RHistoryRecord sentinel()
{
    // Every field gets a value no parse produces here, so a test can tell which fields a read
    // wrote and which it left alone.
    RHistoryRecord r;
    r.PackNo = r.WorkState = r.SOC = r.AlarmCode = 77;
    r.Voltage = r.Current = r.AmbientTemperature = r.FetTemperature = celsius(-777);
    r.Temperature.fill(celsius(-777));
    r.CellVoltage.fill(7777);
    r.Time = {7777, 77, 77, 77, 77, 77};
    return r;
}

} // namespace

class tst_HistoryCommands : public QObject
{
    Q_OBJECT

private slots:
    // One fixture link is opened for the whole class and shared by every test. Each test queues
    // its own answer before it issues a command.
    void initTestCase() { QVERIFY(link.open()); }
    void cleanupTestCase() { link.close(); }

    void requests_data();
    void requests();
    void recordFields_data();
    void recordFields();
    void endFlag();
    void temperatureCount_data();
    void temperatureCount();
    void shortAnswer_data();
    void shortAnswer();
    void answerShape_data();
    void answerShape();
    void stop_data();
    void stop();
    void failures_data();
    void failures();

private:
    quint8 read(bool alarm, RHistoryRecord &record, quint8 step = 0);

    LinkFixture link;
    // read() presets both outputs to 0x77, so a test can tell whether the command wrote them.
    quint8 endFlagOut = 0;
    quint8 statusOut = 0;
};

// Address 1, pack 1. The step passes through unchanged; the requests rows show it is sent as the
// first INFO byte, ahead of the pack.
quint8 tst_HistoryCommands::read(bool alarm, RHistoryRecord &record, quint8 step)
{
    endFlagOut = statusOut = 0x77;
    return alarm ? link.op.ReadAlarmData(1, 1, step, endFlagOut, statusOut, record)
                 : link.op.ReadWorkData(1, 1, step, endFlagOut, statusOut, record);
}

void tst_HistoryCommands::requests_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<quint8>("rtn");
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("cid2");
    QTest::addColumn<QByteArray>("info");

    // These are static so the captureless lambdas stored in each row can use them after
    // requests_data returns.
    static quint8 e = 0, s = 0;
    static RHistoryRecord r;
    const auto row = [](const char *name, Command c, quint8 rtn, quint8 address, quint8 cid2, const char *hex) {
        QTest::newRow(name) << c << rtn << address << cid2 << QByteArray::fromHex(hex);
    };
    // INFO "0001" is step 0 followed by pack 1.
    row(
        "ReadWorkData start", [](TDevOper &op) { return op.ReadWorkData(1, 1, 0, e, s, r); }, 0, 1, CidWork, "0001");
    row(
        "ReadWorkData next, pack 2", [](TDevOper &op) { return op.ReadWorkData(2, 2, 1, e, s, r); }, 0, 2, CidWork,
        "0102");
    row(
        "ReadAlarmData repeat", [](TDevOper &op) { return op.ReadAlarmData(1, 2, 2, e, s, r); }, 0, 1, CidAlarm,
        "0202");
    // A delete sends only the pack as INFO.
    row(
        "DeleteWorkData", [](TDevOper &op) { return op.DeleteWorkData(1, 1); }, 0, 1, 0xE4, "01");
    row(
        "DeleteAlarmData", [](TDevOper &op) { return op.DeleteAlarmData(2, 2); }, 0, 2, 0xE3, "02");
    // The same request with RTN 0x04 returned: the command hands the RTN back as its result code.
    row(
        "DeleteWorkData refused", [](TDevOper &op) { return op.DeleteWorkData(1, 1); }, 0x04, 1, 0xE4, "01");
    row(
        "DeleteAlarmData refused", [](TDevOper &op) { return op.DeleteAlarmData(1, 2); }, 0x04, 1, 0xE3, "02");
}

void tst_HistoryCommands::requests()
{
    QFETCH(Command, command);
    QFETCH(quint8, rtn);
    QFETCH(quint8, address);
    QFETCH(quint8, cid2);
    QFETCH(QByteArray, info);
    // The request text is checked for refused rows as well as for accepted ones.
    link.answerWith(QByteArray("\x01\x00", 2), rtn); // the end answer; a delete reads no INFO
    QCOMPARE(command(link.op), rtn);
    QCOMPARE(link.lastRequest(), LinkFixture::requestText(address, cid2, info));
}

void tst_HistoryCommands::recordFields_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::newRow("data record") << false;
    QTest::newRow("alarm record") << true;
}

void tst_HistoryCommands::recordFields()
{
    QFETCH(bool, alarm);
    link.answerWith(typical().bytes());
    RHistoryRecord r;
    // Work and alarm reads must decode the same layout into the same fields.
    QCOMPARE(read(alarm, r), ResultCode::Success);
    QCOMPARE(endFlagOut, quint8(0));
    QCOMPARE(statusOut, quint8(0x5A));

    QCOMPARE(r.PackNo, quint8(1));
    QCOMPARE(r.Time, (RDeviceTime{2022, 11, 10, 8, 5, 9}));
    QCOMPARE(r.WorkState, quint8(2));
    QCOMPARE(r.Current, d(-20000)); // 0xFF38 = -200, steps of 0.01 A
    QCOMPARE(r.Voltage, d(532000)); // steps of 0.1 V
    QCOMPARE(r.SOC, quint8(87));
    QCOMPARE(r.AlarmCode, quint8(12));
    // T = 6: four cell sensors, then ambient and FET; each byte is °C + 40.
    const std::array<Decimal4, 4> cells{celsius(-40), celsius(25), celsius(1), celsius(60)};
    // r starts default-constructed, and only four cell sensors are sent, so every slot past the
    // fourth must still hold Decimal4().
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(r.Temperature[i], i < 4 ? cells[i] : Decimal4());
    QCOMPARE(r.AmbientTemperature, celsius(20));
    QCOMPARE(r.FetTemperature, celsius(50));
    // Only 16 cells are sent; the later slots stay 0 from construction.
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(r.CellVoltage[i], quint16(i < 16 ? 3300 + i : 0));
}

void tst_HistoryCommands::endFlag()
{
    // A full record follows the end flag 1 here, yet the record must stay default. The status byte
    // is still reported.
    RecordAnswer a = typical();
    a.end = 1;
    a.status = 0x03;
    link.answerWith(a.bytes());
    RHistoryRecord r;
    QCOMPARE(read(false, r), ResultCode::Success);
    QCOMPARE(endFlagOut, quint8(1));
    QCOMPARE(statusOut, quint8(0x03));
    QVERIFY(r == RHistoryRecord());
}

// The last two sensors are always ambient and then FET, and the ones before them are cell sensors.
// With T = 1 only the FET slot is filled. Only the first 48 cell sensors are stored; any beyond
// that are skipped, while ambient, FET and the cells after them are still read from the right
// offsets.
void tst_HistoryCommands::temperatureCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cellSensors"); // stored in Temperature[]
    QTest::addColumn<bool>("ambient");
    QTest::addColumn<bool>("fet");
    QTest::newRow("T = 0: no sensors") << 0 << 0 << false << false;
    QTest::newRow("T = 1: FET sensor alone") << 1 << 0 << false << true;
    QTest::newRow("T = 2: ambient and FET") << 2 << 0 << true << true;
    QTest::newRow("T = 3: one cell sensor") << 3 << 1 << true << true;
    QTest::newRow("T = 50: all 48 cell sensors") << 50 << 48 << true << true;
    QTest::newRow("T = 51: one cell sensor read past") << 51 << 48 << true << true;
    QTest::newRow("T = 255: 205 read past") << 255 << 48 << true << true;
}

void tst_HistoryCommands::temperatureCount()
{
    QFETCH(int, count);
    QFETCH(int, cellSensors);
    QFETCH(bool, ambient);
    QFETCH(bool, fet);
    // Sensor k is sent as the byte 41 + k (k + 1 °C while it fits a byte),
    // so each stored value names its place.
    const auto sent = [](int k) { return quint8(41 + k); };
    RecordAnswer a = typical();
    a.temperatures.clear();
    for (int k = 0; k < count; ++k)
        a.temperatures.append(char(sent(k)));
    link.answerWith(a.bytes());
    // Starting from the sentinel shows that slots the answer does not cover are left untouched
    // rather than cleared.
    RHistoryRecord r = sentinel();
    QCOMPARE(read(false, r), ResultCode::Success);

    const auto stored = [&](int k) { return celsius(sent(k) - 40); };
    for (int i = 0; i < MaxTemperatures; ++i)
        QCOMPARE(r.Temperature[i], i < cellSensors ? stored(i) : celsius(-777));
    // Ambient is the second-to-last sensor. When it is absent, stored(count - 2) is never
    // evaluated, so count 1 does not index sensor -1.
    QCOMPARE(r.AmbientTemperature, ambient ? stored(count - 2) : celsius(-777));
    QCOMPARE(r.FetTemperature, fet ? stored(count - 1) : celsius(-777));
    // The cell voltages after the sensors are found in their place.
    for (int i = 0; i < MaxCells; ++i)
        QCOMPARE(r.CellVoltage[i], quint16(i < 16 ? 3300 + i : 7777));
}

void tst_HistoryCommands::shortAnswer_data()
{
    // Each cut keeps a prefix of the 56-byte answer with one zero byte appended; cut 57 therefore
    // sends one byte beyond the announced counts.
    QTest::addColumn<int>("cut"); // INFO bytes sent of the typical 56
    QTest::newRow("end flag only") << 1;
    QTest::newRow("inside the time") << 6;
    QTest::newRow("inside the current") << 11;
    QTest::newRow("up to the temperature count") << 17;
    QTest::newRow("inside the sensors") << 19;
    QTest::newRow("before the FET sensor") << 22;
    QTest::newRow("inside the cell voltages") << 31;
    QTest::newRow("one cell voltage short") << 54;
    QTest::newRow("one byte too many") << 57;
    QTest::newRow("whole answer") << 56;
}

void tst_HistoryCommands::shortAnswer()
{
    // A record answer that holds more or less than its own counts announce
    // answers another request: it is refused and changes nothing.
    QFETCH(int, cut);
    const QByteArray whole = typical().bytes();
    QCOMPARE(whole.size(), 56);
    link.answerWith(whole);
    // A full read first gives reference values to compare with after the second, exact-length
    // read.
    RHistoryRecord f = sentinel();
    QCOMPARE(read(true, f), ResultCode::Success);

    link.answerWith((whole + QByteArray(1, '\x00')).left(cut));
    RHistoryRecord r = sentinel(); // read() sets both outputs to 0x77 first
    const quint8 code = read(true, r);
    // Only the exact 56 bytes are accepted. Everything else must return FormatError and leave both
    // outputs and the record unchanged.
    if (cut == whole.size()) {
        QCOMPARE(code, ResultCode::Success);
        QCOMPARE(endFlagOut, quint8(0));
        QCOMPARE(r.CellVoltage[15], f.CellVoltage[15]);
        QCOMPARE(r.FetTemperature, f.FetTemperature);
        return;
    }
    QCOMPARE(code, ResultCode::FormatError);
    // Even the end flag, the first byte of the INFO, is not written when the answer is refused.
    QCOMPARE(endFlagOut, quint8(0x77));
    QCOMPARE(statusOut, quint8(0x77));
    const RHistoryRecord s = sentinel();
    QCOMPARE(r.PackNo, s.PackNo);
    QCOMPARE(r.Time.Year, s.Time.Year);
    QCOMPARE(r.Current, s.Current);
    QCOMPARE(r.Temperature[0], s.Temperature[0]);
    QCOMPARE(r.FetTemperature, s.FetTemperature);
    QCOMPARE(r.CellVoltage[0], s.CellVoltage[0]);
}

void tst_HistoryCommands::answerShape_data()
{
    // What a step request may receive when answers of other requests come
    // late: only a record of its own length or the end answer is taken.
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<quint8>("code");
    QTest::addColumn<quint8>("endFlag"); // 0x77: untouched
    QTest::addColumn<bool>("recordTaken");

    const QByteArray record = typical().bytes();
    RecordAnswer ended = typical();
    ended.end = 1;
    QByteArray otherLayout = record;
    // Makes the answer 57 bytes, one more than its own counts announce.
    otherLayout.insert(2, '\x00'); // a second status byte before the record
    const auto no = ResultCode::FormatError;
    // 31 bytes of INFO, so it has neither the record's length nor the end answer's.
    QTest::newRow("device-code answer") << "\x01" + QByteArray(22, ' ') + "VM-00042" << no << quint8(0x77) << false;
    QTest::newRow("device-code answer, pack 0") << "\x00" + QByteArray(30, '7') << no << quint8(0x77) << false;
    QTest::newRow("another layout's record") << otherLayout << no << quint8(0x77) << false;
    QTest::newRow("capacity answer") << QByteArray::fromHex("01 01F4 01F4 00FA") << no << quint8(0x77) << false;
    QTest::newRow("no INFO") << QByteArray() << no << quint8(0x77) << false;
    // A lone 0x01 is refused, while "\x01\x00" below is taken as the end answer.
    QTest::newRow("end flag alone") << QByteArray("\x01", 1) << no << quint8(0x77) << false;
    QTest::newRow("end answer") << QByteArray("\x01\x00", 2) << ResultCode::Success << quint8(1) << false;
    // An end flag of 1 ends the read even when a full record follows. The record is not taken.
    QTest::newRow("end answer with a record") << ended.bytes() << ResultCode::Success << quint8(1) << false;
    QTest::newRow("record") << record << ResultCode::Success << quint8(0) << true;
}

void tst_HistoryCommands::answerShape()
{
    QFETCH(QByteArray, info);
    QFETCH(quint8, code);
    QFETCH(quint8, endFlag);
    QFETCH(bool, recordTaken);
    // Each answer is tried on both commands and on steps 0 to 2, so the acceptance rules must not
    // depend on either.
    for (const bool alarm : {false, true}) {
        for (const quint8 step : {quint8(0), quint8(1), quint8(2)}) {
            link.answerWith(info);
            RHistoryRecord r = sentinel();
            QCOMPARE(read(alarm, r, step), code);
            QCOMPARE(endFlagOut, endFlag);
            if (recordTaken) {
                QCOMPARE(r.CellVoltage[15], quint16(3315));
                QCOMPARE(r.Time.Year, quint16(2022));
            } else {
                QVERIFY(r == sentinel());
            }
        }
    }
}

void tst_HistoryCommands::stop_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no answer") << QByteArray();
    QTest::newRow("controller error") << FrameText::response(1, 0x04, {});
    QTest::newRow("noise") << QByteArray("garbage\r");
    QTest::newRow("a record") << FrameText::response(1, 0, typical().bytes());
}

void tst_HistoryCommands::stop()
{
    QFETCH(QByteArray, answer);
    link.answerText(answer);
    RHistoryRecord r = sentinel();
    // Step 3 returns Success whatever the line carries back, including silence, an error RTN and
    // noise. The request still goes out, with INFO step 3, pack 1, and neither the outputs nor the
    // record are written.
    QCOMPARE(read(false, r, 3), ResultCode::Success);
    QCOMPARE(link.lastRequest(), LinkFixture::requestText(1, CidWork, QByteArray::fromHex("0301")));
    QCOMPARE(endFlagOut, quint8(0x77));
    QCOMPARE(statusOut, quint8(0x77));
    QVERIFY(r == sentinel());
}

void tst_HistoryCommands::failures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<quint8>("code");
    // The RTN becomes the result code, and the full record sent with it is not parsed.
    QTest::newRow("controller error 0x04") << FrameText::response(1, 0x04, typical().bytes()) << quint8(0x04);
    // An empty answer text gives NoResponse and changes nothing.
    QTest::newRow("no response") << QByteArray() << ResultCode::NoResponse;
}

void tst_HistoryCommands::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(quint8, code);
    link.answerText(answer);
    RHistoryRecord r = sentinel();
    QCOMPARE(read(true, r, 2), code);
    QCOMPARE(endFlagOut, quint8(0x77));
    QCOMPARE(statusOut, quint8(0x77));
    QVERIFY(r == sentinel());
}

QTEST_GUILESS_MAIN(tst_HistoryCommands)
#include "tst_HistoryCommands.moc"
