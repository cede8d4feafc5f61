// Each fault of the simulator against the tool's frame check over a real
// pseudo-terminal: the result code that TDevOper reports for it.

#include "SimBus.h"
#include "SimTestWire.h"

#include <QtTest>

namespace {

// Turns a list of faults into a TSimFaultSet with one bit per fault; an empty list gives an empty
// set.
TSimFaultSet faults(std::initializer_list<TSimFault> list)
{
    TSimFaultSet set;
    for (TSimFault f : list)
        set.set(std::size_t(f));
    return set;
}

} // namespace

// Lets QTest data columns hold a TSimFaultSet.
Q_DECLARE_METATYPE(TSimFaultSet)

class TestSimFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultCodes_data();
    void resultCodes();
    void faultsAtARateOverTheLine();

private:
    // One bus for all tests in this class. Settings made on its engine, such as SetTruncateTo,
    // carry over to later rows, which is why each row sets them again.
    std::unique_ptr<SimBus> Bus;
};

void TestSimFaults::initTestCase()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Hold = true;
    // A single pack at address 1, the only address the rows talk to.
    Bus = std::make_unique<SimBus>(c);
    QString error;
    QVERIFY2(Bus->Open(&error), qPrintable(error));
}

void TestSimFaults::cleanupTestCase() { Bus.reset(); }

void TestSimFaults::resultCodes_data()
{
    QTest::addColumn<TSimFaultSet>("set");
    QTest::addColumn<int>("cid2");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<int>("truncateTo");
    QTest::addColumn<int>("code");

    // Date and time: a 32-character answer; pack quantity write: 18 characters.
    const QByteArray none;
    const QByteArray quantity = Bytes({1});
    using F = TSimFault;
    QTest::newRow("no fault") << faults({}) << 0x4D << none << 0 << 0x00;
    QTest::newRow("echo") << faults({F::Echo}) << 0x4D << none << 0 << 0x00;
    QTest::newRow("echo, noise and a slow answer")
        << faults({F::Echo, F::NoiseBefore, F::NoiseAfter, F::Slow}) << 0x4D << none << 0 << 0x00;
    QTest::newRow("noise before") << faults({F::NoiseBefore}) << 0x4D << none << 0 << 0x00;
    QTest::newRow("noise after") << faults({F::NoiseAfter}) << 0x4D << none << 0 << 0x00;
    QTest::newRow("no answer") << faults({F::NoAnswer}) << 0x4D << none << 0 << 0xAF;
    QTest::newRow("wrong address") << faults({F::WrongAddress}) << 0x4D << none << 0 << 0x90;
    QTest::newRow("bad checksum with INFO") << faults({F::BadChecksum}) << 0x4D << none << 0 << 0x06;
    QTest::newRow("bad checksum without INFO") << faults({F::BadChecksum}) << 0xE8 << quantity << 0 << 0x02;
    QTest::newRow("truncated to two thirds") << faults({F::Truncated}) << 0x4D << none << 0 << 0x06;
    QTest::newRow("truncated to 18 characters") << faults({F::Truncated}) << 0x4D << none << 18 << 0xAD;
    QTest::newRow("truncated below 18 characters") << faults({F::Truncated}) << 0xE8 << quantity << 0 << 0xAE;
    QTest::newRow("error RTN") << faults({F::ErrorRtn}) << 0x4D << none << 0 << 0x04;
}

void TestSimFaults::resultCodes()
{
    QFETCH(TSimFaultSet, set);
    QFETCH(int, cid2);
    QFETCH(QByteArray, info);
    QFETCH(int, truncateTo);
    QFETCH(int, code);
    TSimEngine &engine = Bus->Engine();
    // Set on every row, 0 included, because the bus and its engine are shared between rows.
    engine.SetTruncateTo(truncateTo);
    // The queued set is applied to the next request only.
    engine.QueueFaults(set);
    TDevOper &op = Bus->Dev();
    // RunCommand runs while the command lock is held.
    const auto lock = op.LockCommand();
    const auto bytes =
        std::span<const quint8>(reinterpret_cast<const quint8 *>(info.constData()), std::size_t(info.size()));
    // 500 ms timeout. The expected code is TDevOper's own result, for example 0xAF when nothing
    // answers.
    QCOMPARE(int(op.RunCommand(1, quint8(cid2), bytes, 500)), code);
    // Seven INFO bytes are fourteen characters, and 18 + 14 = 32, the length noted above. The
    // exchange after this check must then come back clean, because the queued faults were all used
    // by the first one.
    if (code == 0 && cid2 == 0x4D)
        QCOMPARE(op.InfoLength(), 7);
    // The next exchange is clean again.
    QCOMPARE(int(op.RunCommand(1, 0x4D, {}, 500)), 0);
}

void TestSimFaults::faultsAtARateOverTheLine()
{
    TSimEngine &engine = Bus->Engine();
    // Rates are drawn again for each request, so over 60 requests both faulty and clean exchanges
    // occur.
    engine.SetFaultRate(TSimFault::NoiseBefore, 0.5);
    engine.SetFaultRate(TSimFault::Echo, 0.5);
    engine.SetFaultRate(TSimFault::ErrorRtn, 0.2);
    // Injected error answers carry 0x06, so each result must be 0 or 0x06; noise and echo must not
    // turn into any other code.
    engine.SetErrorRtn(0x06);
    int ok = 0, rtn6 = 0, other = 0;
    TDevOper &op = Bus->Dev();
    for (int i = 0; i < 60; ++i) {
        // The lock is taken and released once per exchange.
        const auto lock = op.LockCommand();
        const quint8 code = op.RunCommand(1, 0x42, {1}, 2000);
        (code == 0 ? ok : code == 0x06 ? rtn6 : other)++;
    }
    // The rates are cleared before the checks, so a failing check cannot leave them on the shared
    // engine.
    engine.ClearFaults();
    QCOMPARE(other, 0);
    // With error answers at 20%, more than half of the 60 should come back clean.
    QVERIFY(ok > 30);
    QVERIFY(rtn6 > 0);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_SimFaults.moc"
