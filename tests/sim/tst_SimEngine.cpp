// The controller's frame checks and answer codes, the bus addressing, the
// fault rates and the request counts, driven through TSimEngine directly.

#include "SimTestWire.h"
#include "sim/SimEngine.h"
#include "sim/SimParameters.h"

#include <QtTest>

namespace {

// Builds the shared fixture: packs at addresses 1 and 2, pack 2 set to frame version 0x20, Hold on
// and a fixed StartTime, so every engine built from it starts the same.
TSimConfig twoPacks()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    c.Packs[1].Version = 0x20;
    c.Hold = true;
    c.StartTime = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
    return c;
}

// Recomputes the CHKSUM of a request text after it was edited.
QByteArray withChecksum(QByteArray text)
{
    const qsizetype end = text.size() - 5; // four checksum characters and the CR
    quint16 total = 0;
    // Sums every character after the start character up to the checksum field, wrapping modulo
    // 65536 in the quint16.
    for (qsizetype i = 1; i < end; ++i)
        total = quint16(total + quint8(text[i]));
    // The checksum is the 16-bit two's complement of the sum: a total of 0x0123 gives 0xFEDD, and
    // a total of 0 gives 0x10000, which wraps to 0.
    const quint16 sum = quint16(0x10000 - total);
    // Writes the value as four upper-case hex digits, padded with leading zeros, over the old
    // field, and leaves the CR after it in place.
    text.replace(end, 4, QByteArray::number(sum, 16).toUpper().rightJustified(4, '0'));
    return text;
}

} // namespace

class TestSimEngine : public QObject
{
    Q_OBJECT

private slots:
    void answerCodes_data();
    void answerCodes();
    void answersCarryThePacksVersion();
    void countsRequestsPerCommandAndAddress();
    void faultRatesFollowTheSeed();
    void queuedFaultsApplyToOneRequestEach();
    void aRackWithOneSilentPackAndOneInAlarm();
    void aPackSilentForItsFirstRequests();
};

void TestSimEngine::answerCodes_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("rtn");

    // One valid request that most rows below edit; each edited copy goes through withChecksum, so
    // only the check named by the row can fail.
    const QByteArray analog = RequestText(1, 0x42, Bytes({1}));
    QTest::newRow("sound request") << analog << true << 0x00;
    // The literal is split so that \x01 does not take the 5 as another hex digit. Bytes before the
    // start character are skipped, and the frame still gets 0x00.
    QTest::newRow("noise before the start character") << QByteArray("x\x01"
                                                                    "5")
            + analog << true << 0x00;
    QByteArray badSum = analog;
    // Flips the last checksum digit between 0 and 1, so the new digit differs from the old one
    // whatever it was.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("wrong CHKSUM") << badSum << true << 0x02;
    // LENGTH E002 -> F002: LENID still 2, LCHKSUM wrong, CHKSUM made right again.
    QByteArray badLength = analog;
    badLength[9] = 'F';
    QTest::newRow("wrong LCHKSUM") << withChecksum(badLength) << true << 0x03;
    // LENGTH C004 announces two INFO bytes while one follows.
    QByteArray shortInfo = analog;
    shortInfo.replace(9, 4, "C004");
    QTest::newRow("LENID disagrees with INFO") << withChecksum(shortInfo) << true << 0x05;
    // Lower-casing leaves the start character as it is, and withChecksum writes the new checksum
    // in upper case, so the lower-case digits are in the header and INFO.
    QTest::newRow("lower-case hex digits") << withChecksum(analog.toLower()) << true << 0x05;
    // Inserts one 0 at index 13, where INFO begins. This makes the character count odd, while the
    // checksum is recomputed over the longer text.
    QTest::newRow("odd number of characters") << withChecksum(analog.left(13) + "0" + analog.mid(13)) << true << 0x05;
    // Pack 1 keeps its default version, which its answers carry as 21, so a request framed with
    // 0x22 is refused with 0x01.
    QTest::newRow("version 0x22") << RequestText(1, 0x42, Bytes({1}), 0x22) << true << 0x01;
    // twoPacks gave pack 2 version 0x20, so the same request framed with 0x20 is accepted.
    QTest::newRow("pack's own version 0x20") << RequestText(2, 0x42, Bytes({2}), 0x20) << true << 0x00;
    QTest::newRow("CID1 0x47") << RequestText(1, 0x42, Bytes({1}), 0x21, 0x47) << true << 0x05;
    QTest::newRow("unknown CID2 0x99") << RequestText(1, 0x99) << true << 0x04;
    QTest::newRow("INFO too long for the command") << RequestText(1, 0x42, Bytes({1, 1})) << true << 0x05;
    QTest::newRow("INFO missing") << RequestText(1, 0x4B, Bytes({0})) << true << 0x05;
    // The request is addressed to pack 1, but its INFO names pack 2.
    QTest::newRow("another pack number") << RequestText(1, 0x42, Bytes({2})) << true << 0x06;
    // The history tests use step bytes 0 to 3, so 4 falls outside them.
    QTest::newRow("history step 4") << RequestText(1, 0x4B, Bytes({4, 1})) << true << 0x06;
    QByteArray restore2 = TSimParameters::Defaults(1, 16).ToBytes() + Bytes({2});
    // A full default parameter block followed by a restore flag of 2; the parameter tests only
    // ever send 0 or 1.
    QTest::newRow("restore flag 2") << RequestText(1, 0x49, restore2) << true << 0x06;
    // The year goes as two big-endian bytes: 0x07E8 = 2024.
    QTest::newRow("month 13") << RequestText(1, 0x4E, Bytes({0x07, 0xE8, 13, 1, 0, 0, 0})) << true << 0x06;
    // 0x07E7 = 2023, which is not a leap year, so day 29 of month 2 does not exist.
    QTest::newRow("29 February 2023") << RequestText(1, 0x4E, Bytes({0x07, 0xE7, 2, 29, 0, 0, 0})) << true << 0x06;
    // The INFO is pack 1, a window from hour 24, minute 0 to 1:00, and a two-byte interval of 60.
    QTest::newRow("record window hour 24") << RequestText(1, 0xE1, Bytes({1, 24, 0, 1, 0, 0, 60})) << true << 0x06;
    QTest::newRow("remaining above full capacity")
        << RequestText(1, 0xE6, Bytes({1, 0x27, 0x10, 0x03, 0xE8, 0x03, 0xE9})) << true << 0x06;
    QTest::newRow("pack quantity 0") << RequestText(1, 0xE8, Bytes({0})) << true << 0x06;
    // The four 0xFF bytes read as a signed 32-bit value give a negative total.
    QTest::newRow("negative discharge total")
        << RequestText(1, 0xEC, Bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1})) << true << 0x06;
    // Address 3 has no pack, so the engine gives no answer at all rather than an error code.
    QTest::newRow("address of no pack") << RequestText(3, 0x42, Bytes({3})) << false << 0;
    QTest::newRow("text without start character") << QByteArray("21014642E00201FD34\r") << false << 0;
    // G is not a hex digit, so the address cannot be read and the frame is dropped without an
    // answer.
    QTest::newRow("unreadable address") << QByteArray("~21G14642E00201FD34\r") << false << 0;
}

void TestSimEngine::answerCodes()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    QFETCH(int, rtn);
    // Each row gets a fresh engine, so counts and faults from one row cannot reach the next.
    TSimEngine engine(twoPacks());
    const RSimReply reply = engine.Handle(request);
    // An empty Text means the engine stayed silent.
    QCOMPARE(!reply.Text.isEmpty(), answered);
    if (!answered)
        return;
    QCOMPARE(int(ReadAnswer(reply.Text, reply.Address).Code), rtn);
    // Eighteen characters are the start character, twelve header characters, four checksum
    // characters and the CR.
    if (rtn != 0)
        QCOMPARE(reply.Text.size(), 18); // error answers carry no INFO
}

void TestSimEngine::answersCarryThePacksVersion()
{
    TSimEngine engine(twoPacks());
    // Each answer begins with ~ and the answering pack's version in hex: 21 for pack 1 and 20 for
    // pack 2.
    QVERIFY(engine.Handle(RequestText(1, 0x4D)).Text.startsWith("~21"));
    QVERIFY(engine.Handle(RequestText(2, 0x4D)).Text.startsWith("~20"));
}

void TestSimEngine::countsRequestsPerCommandAndAddress()
{
    TSimEngine engine(twoPacks());
    // While pack 2 is unplugged, its requests are dropped and counted as ignored rather than under
    // its address.
    engine.SetPresent(2, false);
    for (int i = 0; i < 3; ++i)
        engine.Handle(RequestText(1, 0x42, Bytes({1})));
    engine.Handle(RequestText(1, 0x44, Bytes({1})));
    engine.Handle(RequestText(2, 0x42, Bytes({2}))); // pack 2 unplugged
    // No pack has address 7, so this becomes the second ignored request.
    engine.Handle(RequestText(7, 0x42, Bytes({7})));
    QCOMPARE(engine.RequestCount(1, 0x42), 3);
    QCOMPARE(engine.RequestCount(1, 0x44), 1);
    // Without a command, the count covers every command at that address: 3 + 1 = 4.
    QCOMPARE(engine.RequestCount(1), 4);
    QCOMPARE(engine.RequestCount(2), 0);
    // The total counts only the four requests to present packs; the ones for pack 2 and address 7
    // are in IgnoredRequests.
    QCOMPARE(engine.TotalRequests(), 4);
    QCOMPARE(engine.IgnoredRequests(), 2);
    engine.SetPresent(2, true);
    // Once plugged back in, pack 2 answers again.
    QVERIFY(!engine.Handle(RequestText(2, 0x42, Bytes({2}))).Text.isEmpty());
    engine.ResetCounts();
    QCOMPARE(engine.TotalRequests(), 0);
}

void TestSimEngine::faultRatesFollowTheSeed()
{
    // Each run builds the same engine from the same configuration, so the random fault draws must
    // repeat exactly.
    const auto run = [] {
        TSimEngine engine(twoPacks());
        engine.SetFaultRate(TSimFault::NoAnswer, 0.3);
        QString pattern;
        for (int i = 0; i < 200; ++i)
            pattern += engine.Handle(RequestText(1, 0x4D)).Text.isEmpty() ? 'x' : '.';
        return pattern;
    };
    const QString first = run();
    QCOMPARE(run(), first);
    const auto silent = first.count('x');
    // At rate 0.3, about 60 of 200 are expected to be silent; the range 30 to 90 allows for
    // chance.
    QVERIFY2(silent > 30 && silent < 90, qPrintable(QString::number(silent)));
}

void TestSimEngine::queuedFaultsApplyToOneRequestEach()
{
    TSimEngine engine(twoPacks());
    // Queued entries are used one per request, in queue order: NoAnswer goes with the first
    // request, and the Echo and Slow set goes together with the second.
    engine.QueueFault(TSimFault::NoAnswer);
    engine.QueueFaults(TSimFaultSet().set(std::size_t(TSimFault::Echo)).set(std::size_t(TSimFault::Slow)));
    const QByteArray request = RequestText(1, 0x4D);
    const RSimReply silent = engine.Handle(request);
    QVERIFY(silent.Text.isEmpty());
    const RSimReply echoed = engine.Handle(request);
    QCOMPARE(echoed.Echo, request);
    // Here Slow delays the reply by 300 ms, and Echo hands back the request text beside a normal
    // answer.
    QCOMPARE(echoed.DelayMs, 300);
    QCOMPARE(ReadAnswer(echoed.Text, 1).Code, quint8(0));
    // The queue is now empty, so the third request gets neither fault.
    const RSimReply plain = engine.Handle(request);
    QVERIFY(plain.Echo.isEmpty());
    QCOMPARE(plain.DelayMs, 0);
}

void TestSimEngine::aRackWithOneSilentPackAndOneInAlarm()
{
    TSimConfig c;
    c.Packs.clear();
    // Packs sit at addresses 1 to 16, so a pack's vector index is its address minus one: index 8
    // is pack 9 and index 11 is pack 12.
    for (quint8 a = 1; a <= 16; ++a)
        c.Packs.push_back(TSimPackConfig{a});
    c.Packs[8].FaultRates[std::size_t(TSimFault::NoAnswer)] = 1.0; // pack 9
    c.Packs[11].ForceOn[1] = 0x01;                                 // pack 12: cell over-voltage protection
    c.Hold = true;
    TSimEngine engine(c);
    for (quint8 a = 1; a <= 16; ++a) {
        const RSimReply analog = engine.Handle(RequestText(a, 0x42, Bytes({a})));
        // ForUs is true for pack 9 as well, because the request reached a present pack; it just
        // gets no answer.
        QVERIFY(analog.ForUs);
        QCOMPARE(analog.Text.isEmpty(), a == 9);
        // The alarm request still goes to pack 9, but there is no answer to read.
        const RSimReply alarm = engine.Handle(RequestText(a, 0x44, Bytes({a})));
        if (a == 9)
            continue;
        const RWireAnswer answer = ReadAnswer(alarm.Text, a);
        QCOMPARE(answer.Code, quint8(0));
        // Status[1] sits after pack number, counts, states and the skipped byte.
        const int status1 = 1 + 1 + 16 + 1 + 4 + 3 + 1;
        QCOMPARE(quint8(answer.Info.at(status1)) & 0x01, a == 12 ? 0x01 : 0x00);
    }
    // Faults of one pack are dropped with the others.
    engine.ClearFaults();
    // ClearFaults also removes the per-pack rate that silenced pack 9.
    QVERIFY(!engine.Handle(RequestText(9, 0x42, Bytes({9}))).Text.isEmpty());
    // A rate set for pack 3 alone leaves pack 4 answering.
    engine.SetPackFaultRate(3, TSimFault::NoAnswer, 1.0);
    QVERIFY(engine.Handle(RequestText(3, 0x42, Bytes({3}))).Text.isEmpty());
    QVERIFY(!engine.Handle(RequestText(4, 0x42, Bytes({4}))).Text.isEmpty());
}

void TestSimEngine::aPackSilentForItsFirstRequests()
{
    TSimConfig c = twoPacks();
    c.Packs[0].SilentFirst = 2;
    TSimEngine engine(c);
    // Pack 1 ignores its first two requests, whatever they are; pack 2 is not held up.
    QVERIFY(engine.Handle(RequestText(1, 0x42, Bytes({1}))).Text.isEmpty());
    // The silent count is kept per pack, so pack 2's request does not use up either of pack 1's
    // two.
    QVERIFY(!engine.Handle(RequestText(2, 0x42, Bytes({2}))).Text.isEmpty());
    QVERIFY(engine.Handle(RequestText(1, 0x44, Bytes({1}))).Text.isEmpty());
    // From its third request on, pack 1 answers normally each time.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadAnswer(engine.Handle(RequestText(1, 0x42, Bytes({1}))).Text, 1).Code, quint8(0));
}

QTEST_GUILESS_MAIN(TestSimEngine)
#include "tst_SimEngine.moc"
