// The stored histories: the walk steered by the step byte, downloads of a
// few hundred records over the line, the two deletes, and data records taken
// at the record interval inside the record window.

#include "SimBus.h"
#include "SimTestWire.h"
#include "sim/SimHistory.h"

#include <QtTest>

namespace {

// A record identified only by its Soc, which the walk checks read back as the record number.
RSimRecord numbered(int n)
{
    RSimRecord r;
    r.Soc = quint8(n);
    return r;
}

// The fixed clock start used by the configurations, and the time that prefilled records must come
// before.
QDateTime startTime() { return QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)); }

} // namespace

class TestSimHistory : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void recordsDroppedDuringAWalkAreSkipped();
    void downloadOverTheLine_data();
    void downloadOverTheLine();
    void deletesEraseOneHistory();
    void recordInterval_data();
    void recordInterval();
};

void TestSimHistory::walk_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("sent"); // record numbers; -1 for the end flag

    // In these rows, step 0 starts at the oldest record, 1 moves on, 2 sends the last record
    // again, and 3 stops.
    QTest::newRow("start and next to the end") << 3 << QList<int>{0, 1, 1, 1} << QList<int>{0, 1, 2, -1};
    QTest::newRow("empty history") << 0 << QList<int>{0, 1} << QList<int>{-1, -1};
    QTest::newRow("repeat sends the last record again") << 3 << QList<int>{0, 1, 2, 2, 1} << QList<int>{0, 1, 1, 1, 2};
    // Next and repeat before any start both give the end flag.
    QTest::newRow("next and repeat without a start") << 2 << QList<int>{1, 2} << QList<int>{-1, -1};
    QTest::newRow("stop ends the walk") << 3 << QList<int>{0, 3, 1, 2} << QList<int>{0, -1, -1, -1};
    // After the end flag, a repeat gives the end flag again, not the last record.
    QTest::newRow("the end flag is repeated") << 1 << QList<int>{0, 1, 2, 1} << QList<int>{0, -1, -1, -1};
    // A second start goes back to record 0.
    QTest::newRow("start again from the oldest") << 2 << QList<int>{0, 1, 0} << QList<int>{0, 1, 0};
}

void TestSimHistory::walk()
{
    QFETCH(int, stored);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, sent);
    TSimHistory history;
    for (int i = 0; i < stored; ++i)
        history.Add(numbered(i));
    QList<int> got;
    for (int step : steps) {
        // Step gives an empty result for the end flag, which is written as -1.
        const auto r = history.Step(quint8(step));
        got << (r ? int(r->Soc) : -1);
    }
    QCOMPARE(got, sent);
}

void TestSimHistory::recordsDroppedDuringAWalkAreSkipped()
{
    // The store holds three records, so each record added after that drops the oldest one.
    TSimHistory history(3);
    for (int i = 0; i < 3; ++i)
        history.Add(numbered(i));
    QCOMPARE(int(history.Step(SimStep::Start)->Soc), 0);
    // Two new records push records 0 and 1 out of the full store.
    history.Add(numbered(3));
    history.Add(numbered(4));
    QCOMPARE(history.Count(), 3);
    // The walk carries on from the oldest record still held, 2, and skips the dropped ones.
    QCOMPARE(int(history.Step(SimStep::Next)->Soc), 2);
    QCOMPARE(int(history.Step(SimStep::Next)->Soc), 3);
    QCOMPARE(int(history.Step(SimStep::Next)->Soc), 4);
    QVERIFY(!history.Step(SimStep::Next));
}

void TestSimHistory::downloadOverTheLine_data()
{
    QTest::addColumn<int>("cid2");
    QTest::newRow("data records") << 0x4B;
    QTest::newRow("alarm records") << 0x4C;
}

void TestSimHistory::downloadOverTheLine()
{
    QFETCH(int, cid2);
    TSimConfig c;
    c.Packs = {TSimPackConfig{2}};
    c.Hold = true;
    // 300 records in each history, enough for the walk to make six repeats.
    c.PrefillData = 300;
    c.PrefillAlarms = 300;
    c.StartTime = startTime();
    SimBus bus(c);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TDevOper &op = bus.Dev();

    // Walk as the history page does, with a repeat after every 50th record.
    QList<QDateTime> times;
    // One loop pass per exchange; INFO is the step byte followed by pack number 2.
    quint8 step = SimStep::Start;
    // 300 records, 6 repeats and the end answer make 307 exchanges, so the limit of 400 only stops
    // a walk that runs away.
    for (int guard = 0; guard < 400; ++guard) {
        const auto lock = op.LockCommand();
        QCOMPARE(op.RunCommand(2, quint8(cid2), {step, 2}, 1000), quint8(0));
        TInfoReader in(op);
        // The first INFO byte is the end flag; an end answer carries only that byte and one more.
        const quint8 end = in.Byte();
        in.Skip(1);
        if (end != 0) {
            QCOMPARE(op.InfoLength(), 2);
            break;
        }
        // Pack number, then the year minus 2000, the month, the day and the time, one byte each.
        QCOMPARE(in.Byte(), quint8(2));
        const int year = 2000 + in.Byte(), month = in.Byte(), day = in.Byte();
        const int h = in.Byte(), m = in.Byte(), s = in.Byte();
        const QDateTime t(QDate(year, month, day), QTime(h, m, s));
        QVERIFY(t.isValid());
        // A repeat must return the exact record sent before it; the walk then moves on.
        if (step == SimStep::Repeat) {
            QCOMPARE(t, times.last());
            step = SimStep::Next;
            continue;
        }
        times << t;
        // After every 50th new record (50, 100, up to 300), the next step is a repeat.
        step = times.size() % 50 == 0 ? SimStep::Repeat : SimStep::Next;
    }
    QCOMPARE(times.size(), 300);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY(times[i - 1] < times[i]);
    // Prefilled records lie before the configured start time.
    QVERIFY(times.last() < startTime());

    // Stop ends the transfer: a next step finds nothing.
    const auto lock = op.LockCommand();
    // Stop and the next step after it share one lock.
    QCOMPARE(op.RunCommand(2, quint8(cid2), {SimStep::Stop, 2}, 1000), quint8(0));
    QCOMPARE(op.RunCommand(2, quint8(cid2), {SimStep::Next, 2}, 1000), quint8(0));
    // End flag 1 followed by a zero byte: the same two-byte end answer.
    QCOMPARE(InfoOf(op), Bytes({1, 0}));
}

void TestSimHistory::deletesEraseOneHistory()
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Hold = true;
    c.PrefillData = 5;
    c.PrefillAlarms = 5;
    SimBus bus(c);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TDevOper &op = bus.Dev();
    const auto lock = op.LockCommand();
    // Starts a walk for pack 1 and reads the end flag; the command's result code is not checked.
    const auto firstEnd = [&op](quint8 cid2) {
        op.RunCommand(1, cid2, {SimStep::Start, 1}, 1000);
        return TInfoReader(op).Byte();
    };
    // 0xE4 empties only the data history: the data walk ends at once, while the alarm history
    // still holds its 5 records.
    QCOMPARE(op.RunCommand(1, 0xE4, {1}, 1000), quint8(0));
    QCOMPARE(firstEnd(0x4B), quint8(1));
    QCOMPARE(firstEnd(0x4C), quint8(0));
    // 0xE3 then empties the alarm history.
    QCOMPARE(op.RunCommand(1, 0xE3, {1}, 1000), quint8(0));
    QCOMPARE(firstEnd(0x4C), quint8(1));
}

void TestSimHistory::recordInterval_data()
{
    QTest::addColumn<QByteArray>("window"); // start h, m, end h, m, interval (2 bytes)
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("records");

    // Start is 10:00:00. Over 65 s at a 10 s interval, records fall at 10, 20, 30, 40, 50 and 60
    // s, six in all.
    QTest::newRow("all day, every 10 s") << Bytes({0, 0, 23, 59, 0, 10}) << 65 << 6;
    // A window from 09:00 to 09:59 leaves out a run that starts at 10:00.
    QTest::newRow("window closed") << Bytes({9, 0, 9, 59, 0, 10}) << 65 << 0;
    // A window from 10:00 to 10:00 covers the minute 10:00. Records at 10 to 50 s fall inside it
    // and the one at 10:01:00 does not, so five.
    QTest::newRow("window of one minute") << Bytes({10, 0, 10, 0, 0, 10}) << 120 << 5;
    // 22:00 to 10:30 wraps past midnight and includes 10:00, so all six records are kept.
    QTest::newRow("window across midnight") << Bytes({22, 0, 10, 30, 0, 10}) << 65 << 6;
    // An interval of 0 turns recording off.
    QTest::newRow("interval 0: no records") << Bytes({0, 0, 23, 59, 0, 0}) << 65 << 0;
}

void TestSimHistory::recordInterval()
{
    QFETCH(QByteArray, window);
    QFETCH(int, seconds);
    QFETCH(int, records);
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Hold = true;
    c.StartTime = startTime();
    TSimEngine engine(c);
    const QByteArray answer = engine.Handle(RequestText(1, 0xE1, Bytes({1}) + window)).Text;
    QCOMPARE(ReadAnswer(answer, 1).Code, quint8(0));
    // Advance takes milliseconds.
    engine.Advance(qint64(seconds) * 1000);
    QList<QDateTime> times;
    engine.Inspect(1, [&times](const TSimPack &p) {
        for (const RSimRecord &r : p.Data.All())
            times << r.Time;
    });
    QCOMPARE(times.size(), records);
    // The interval comes from two big-endian bytes.
    const int interval = quint8(window[4]) << 8 | quint8(window[5]);
    // The first record comes one interval after the start, not at it: with 10 s the times are
    // 10:00:10, 10:00:20 and so on.
    for (int i = 0; i < times.size(); ++i)
        QCOMPARE(times[i].time(), startTime().time().addSecs((i + 1) * interval));
}

QTEST_GUILESS_MAIN(TestSimHistory)
#include "tst_SimHistory.moc"
