// The parameter block commands of TDevOper against an in-memory
// controller (LinkFixture): the block sent for a set, the set filled from an answer.

#include "FrameText.h"
#include "LinkFixture.h"
#include "core/ParameterInfo.h"

#include <QtTest>

#include <functional>

using P = TParameterInfo;

Q_DECLARE_METATYPE(Decimal4)

// Shows a value in a failed comparison.
char *toString(const Decimal4 &value) { return QTest::toString(value.Format(4)); }

namespace {

constexpr quint8 CidRead = 0x47;
constexpr quint8 CidWrite = 0x49;
constexpr int BlockBytes = 106;

Decimal4 d(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

RParameter freshSet(quint8 pack = 1)
{
    RParameter set;
    TParameterInfo().InitParameter(pack, set);
    return set;
}

// A value no answer can produce (reads give whole numbers or hundredths),
// to see which parameters a read wrote.
const Decimal4 Sentinel = d(-77777777);

RParameter sentinelSet()
{
    RParameter set = freshSet(9);
    for (auto &item : set.Items)
        item.Value = Sentinel;
    return set;
}

// What a set of all zeros sends: 0 everywhere except the temperature-like
// fields, which carry their offset of 40.
QByteArray zeroBlock()
{
    QByteArray b(BlockBytes, '\0');
    for (int at : {29, 30, 67, 68, 69, 70, 95, 96, 97, 98})
        b[at] = 40;
    return b;
}

// A block of distinct field values whose switch bytes leave the unused bits clear.
QByteArray sampleBlock()
{
    QByteArray b(BlockBytes, '\0');
    for (int i = 0; i < 101; ++i)
        b[i] = char(i * 7 + 3);
    b.replace(101, 5, QByteArray::fromHex("A5 15 3C 5A C3"));
    return b;
}

// Switch numbers carried by the block, in the order of their bytes and bits.
QList<int> allSwitches()
{
    QList<int> all;
    for (int n = 180; n <= 187; ++n)
        all << n;
    for (int n = 200; n <= 213; ++n)
        all << n;
    for (int n = 230; n <= 244; ++n)
        all << n;
    return all;
}

} // namespace

class tst_ParameterCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(link.open()); }
    void cleanupTestCase() { link.close(); }

    void writeFields_data();
    void writeFields();
    void switchBytes_data();
    void switchBytes();
    void restoreFlag_data();
    void restoreFlag();
    void readFields_data();
    void readFields();
    void readBackWhatWasRead();
    void shortAnswer_data();
    void shortAnswer();
    void failures_data();
    void failures();

private:
    // Sends the set and returns the INFO the controller saw.
    QByteArray written(const RParameter &set, bool restore = false);

    LinkFixture link;
};

QByteArray tst_ParameterCommands::written(const RParameter &set, bool restore)
{
    link.answerWith({});
    if (link.op.WriteParameter(1, set, restore) != ResultCode::Success)
        return {};
    return link.lastInfo();
}

void tst_ParameterCommands::writeFields_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<Decimal4>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("bytes");

    const auto row = [](const char *name, int number, qint64 raw, int at, const char *hex) {
        QTest::newRow(name) << number << d(raw) << at << QByteArray::fromHex(hex);
    };
    row("35: 3650 / 100 -> 36", 35, 36500000, 21, "0024");
    row("13: 0.25 x 100 -> 25", 13, 2500, 4, "0019");
    row("13: 0.256 x 100 truncated -> 25", 13, 2560, 4, "0019");
    row("51: -5 + 40 -> 35", 51, -50000, 29, "23");
    row("51: -40 + 40 -> 0", 51, -400000, 29, "00");
    row("71: whole 25 / 10 -> 2", 71, 250000, 45, "0002");
    row("71: 129.6 rounds to 130 first -> 13", 71, 1296000, 45, "000D");
    row("55: 129.9 / 10 truncated -> 12", 55, 1299000, 31, "000C");
    row("30: 70000 keeps its low 16 bits -> 4464", 30, 700000000, 13, "1170");
    row("35: -150 / 100 toward zero -> -1", 35, -1500000, 21, "FFFF");
    row("25: no catalogue entry, always 0", 25, 70000, 11, "0000");
    row("1: byte", 1, 20000, 0, "02");
    row("11: 256 keeps its low 8 bits", 11, 2560000, 1, "00");
    row("12: 250 / 100 -> 2", 12, 2500000, 2, "0002");
    row("99: 60 + 40", 99, 600000, 67, "64");
    row("120: 1000 / 10", 120, 10000000, 83, "0064");
    row("150: 100 + 40", 150, 1000000, 95, "8C");
    row("153: 100 + 40", 153, 1000000, 98, "8C");
    row("160: word, last before the switches", 160, 3000000, 99, "012C");
}

void tst_ParameterCommands::writeFields()
{
    QFETCH(int, number);
    QFETCH(Decimal4, value);
    QFETCH(int, position);
    QFETCH(QByteArray, bytes);
    RParameter set = freshSet();
    P::SetValue(quint8(number), set, value);

    QByteArray expected = zeroBlock();
    expected.replace(position, bytes.size(), bytes);
    expected.append('\0'); // restore flag
    // The one field changes and nothing else.
    QCOMPARE(written(set).toHex(' '), expected.toHex(' '));
}

void tst_ParameterCommands::switchBytes_data()
{
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QByteArray>("bytes"); // positions 101 to 105

    const auto row = [](const char *name, QList<int> on, const char *hex) {
        QTest::newRow(name) << on << QByteArray::fromHex(hex);
    };
    row("none", {}, "0000000000");
    row("all", allSwitches(), "FF3FFF7FFF");
    row("180: byte 101 bit 0", {180}, "0100000000");
    row("187: byte 101 bit 7", {187}, "8000000000");
    row("208: byte 102 bit 0", {208}, "0001000000");
    row("213: byte 102 bit 5", {213}, "0020000000");
    row("200: byte 103 bit 0", {200}, "0000010000");
    row("207: byte 103 bit 7", {207}, "0000800000");
    row("238: byte 104 bit 0", {238}, "0000000100");
    row("244: byte 104 bit 6", {244}, "0000004000");
    row("230: byte 105 bit 0", {230}, "0000000001");
    row("237: byte 105 bit 7", {237}, "0000000080");
}

void tst_ParameterCommands::switchBytes()
{
    QFETCH(QList<int>, on);
    QFETCH(QByteArray, bytes);

    // Sending: the switches that are on set their bits.
    RParameter set = freshSet();
    for (int n : on)
        P::SetSwitch(quint8(n), true, set);
    QCOMPARE(written(set).mid(101, 5).toHex(' '), bytes.toHex(' '));

    // Reading the same bytes turns on exactly those switches.
    QByteArray block(BlockBytes, '\0');
    block.replace(101, 5, bytes);
    link.answerWith(block);
    RParameter read = sentinelSet();
    QCOMPARE(link.op.ReadParameter(1, 1, read), ResultCode::Success);
    for (int n : allSwitches())
        QVERIFY2(P::IsSwitchOn(quint8(n), read) == on.contains(n), qPrintable(QString::number(n)));
}

void tst_ParameterCommands::restoreFlag_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("keep the values") << false;
    QTest::newRow("restore the defaults") << true;
}

void tst_ParameterCommands::restoreFlag()
{
    QFETCH(bool, restore);
    RParameter set = freshSet();
    P::SetIntValue(1, 2, set);
    const QByteArray info = written(set, restore);
    // The whole block goes out either way, the flag last, and no pack number first.
    QCOMPARE(info.size(), BlockBytes + 1);
    QCOMPARE(quint8(info[0]), quint8(2));
    QCOMPARE(quint8(info[BlockBytes]), quint8(restore ? 1 : 0));
    QCOMPARE(link.lastRequest().mid(7, 6), QByteArray("49D0D6")); // CID2 and LENGTH
    QCOMPARE(link.lastRequest(), LinkFixture::requestText(1, CidWrite, info));
}

void tst_ParameterCommands::readFields_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");
    QTest::addColumn<Decimal4>("value");

    const auto row = [](const char *name, int at, const char *hex, int number, qint64 raw) {
        QTest::newRow(name) << at << QByteArray::fromHex(hex) << number << d(raw);
    };
    row("35: 36 x 100 -> 3600", 21, "0024", 35, 36000000);
    row("13: 25 / 100 -> 0.25", 4, "0019", 13, 2500);
    row("13: 65535 / 100 -> 655.35", 4, "FFFF", 13, 6553500);
    row("71: 2 x 10 -> 20", 45, "0002", 71, 200000);
    row("55: 12 x 10 -> 120", 31, "000C", 55, 1200000);
    row("51: 35 - 40 -> -5", 29, "23", 51, -50000);
    row("52: 0 - 40 -> -40", 30, "00", 52, -400000);
    row("102: 255 - 40 -> 215", 70, "FF", 102, 2150000);
    row("30: word read unsigned", 13, "FFFF", 30, 655350000);
    row("1: byte", 0, "02", 1, 20000);
    row("11: byte read unsigned", 1, "FF", 11, 2550000);
    row("12: 3 x 100", 2, "0003", 12, 3000000);
    row("115: 7 x 10", 81, "0007", 115, 700000);
    row("150: 140 - 40 -> 100", 95, "8C", 150, 1000000);
    row("160: word", 99, "012C", 160, 3000000);
}

void tst_ParameterCommands::readFields()
{
    QFETCH(int, position);
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    QFETCH(Decimal4, value);
    QByteArray block(BlockBytes, '\0');
    block.replace(position, bytes.size(), bytes);
    link.answerWith(block);
    RParameter set = sentinelSet();
    QCOMPARE(link.op.ReadParameter(1, 1, set), ResultCode::Success);
    QCOMPARE(P::GetValue(quint8(number), set), value);
}

void tst_ParameterCommands::readBackWhatWasRead()
{
    // A set read from the controller and written back unchanged sends the
    // block it came from, except the field of parameter 25, which has no
    // catalogue entry: its value lands in slot 25 but is sent as 0.
    const QByteArray block = sampleBlock();
    link.answerWith(block);
    RParameter set = sentinelSet();
    QCOMPARE(link.op.ReadParameter(2, 2, set), ResultCode::Success);
    QCOMPARE(link.lastRequest(), LinkFixture::requestText(2, CidRead, QByteArray(1, 2)));
    QCOMPARE(set.PackNo, quint8(2));
    QCOMPARE(set.Items[25].Value, Decimal4::FromInt(quint8(block[11]) * 256 + quint8(block[12])));
    QCOMPARE(P::GetIntValue(25, set), 0);

    QByteArray expected = block;
    expected[11] = expected[12] = '\0';
    QCOMPARE(written(set).left(BlockBytes).toHex(' '), expected.toHex(' '));
}

void tst_ParameterCommands::shortAnswer_data()
{
    QTest::addColumn<int>("cut"); // INFO bytes sent of the 106
    QTest::newRow("no INFO") << 0;
    QTest::newRow("first byte") << 1;
    QTest::newRow("inside parameter 12") << 3;
    QTest::newRow("inside parameter 160") << 100;
    QTest::newRow("all but the switch bytes") << 101;
    QTest::newRow("two switch bytes") << 103;
    QTest::newRow("all but the last switch byte") << 105;
    QTest::newRow("whole block") << 106;
}

void tst_ParameterCommands::shortAnswer()
{
    QFETCH(int, cut);
    const QByteArray block = sampleBlock();
    link.answerWith(block);
    RParameter full = sentinelSet();
    QCOMPARE(link.op.ReadParameter(1, 1, full), ResultCode::Success);

    link.answerWith(block.left(cut));
    RParameter set = sentinelSet();
    QCOMPARE(link.op.ReadParameter(1, 1, set), ResultCode::Success);
    QCOMPARE(set.PackNo, quint8(1));

    // A parameter takes its value only when all its bytes came; the others,
    // and the checksum bytes that follow a short INFO, are never used.
    struct Probe
    {
        int number;
        int position;
        int width;
    };
    const Probe probes[] = {{1, 0, 1},     {11, 1, 1},    {12, 2, 2},    {13, 4, 2},    {25, 11, 2},
                            {153, 98, 1},  {160, 99, 2},  {180, 101, 1}, {187, 101, 1}, {208, 102, 1},
                            {200, 103, 1}, {238, 104, 1}, {230, 105, 1}, {237, 105, 1}};
    for (const Probe &p : probes) {
        const bool reached = p.position + p.width <= cut;
        const Decimal4 expected = reached ? full.Items[p.number].Value : Sentinel;
        QVERIFY2(set.Items[p.number].Value == expected, qPrintable(QString::number(p.number)));
    }
}

void tst_ParameterCommands::failures_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: silence
    QTest::addColumn<quint8>("code");
    QTest::newRow("controller error 0x04") << FrameText::response(1, 0x04, sampleBlock()) << quint8(0x04);
    QTest::newRow("no response") << QByteArray() << ResultCode::NoResponse;
    QTest::newRow("answer from another address")
        << FrameText::response(2, 0, sampleBlock()) << ResultCode::AddressError;
}

void tst_ParameterCommands::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(quint8, code);
    link.answerText(answer);
    const RParameter before = sentinelSet();
    RParameter set = before;
    QCOMPARE(link.op.ReadParameter(1, 1, set), code);
    QVERIFY(set == before);
    QCOMPARE(link.op.WriteParameter(1, set, true), code);
}

QTEST_GUILESS_MAIN(tst_ParameterCommands)
#include "tst_ParameterCommands.moc"
