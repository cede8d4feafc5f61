// The session trends: samples from records, spikes that survive the
// reduction of old data, memory bounded over long sessions, points per
// column, values under the cursor, and what the store refuses.

#include "model/TrendStore.h"

#include <QtTest>

namespace {

// Tests TTrendStore: turning a pack record into a sample, refusing bad input, keeping
// single-sample extremes after old data is reduced into buckets, staying within memory limits over
// days, limiting chart points per column, and reading values at a time. Each slot builds its own
// store and feeds it samples at fixed steps from Start. Because the fed values are predictable,
// the results of Points, ValueAt and the count and size queries can be checked exactly.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
// A fixed start time keeps each run the same; every check is made relative to it.
const qint64 Start = QDateTime(QDate(2026, 3, 5), QTime(8, 0)).toMSecsSinceEpoch();

// Only the voltage changes between samples; the other series stay constant, so any extreme the
// tests look for can only come from the voltage argument.
RTrendSample flat(qint64 time, float voltage = 52.0f)
{
    RTrendSample s;
    s.Time = time;
    s.Values = {voltage, -3.0f, 80.0f, 3310.0f, 3290.0f, 25.0f};
    return s;
}

float maxOf(const QList<QPointF> &points)
{
    // An empty list returns -1e9, which fails any comparison with a real value instead of passing
    // by accident.
    float m = -1e9f;
    for (const QPointF &p : points)
        m = std::max(m, float(p.y()));
    return m;
}

float minOf(const QList<QPointF> &points)
{
    float m = 1e9f;
    for (const QPointF &p : points)
        m = std::min(m, float(p.y()));
    return m;
}

} // namespace

class tst_TrendStore : public QObject
{
    Q_OBJECT

private slots:
    void sampleOfRecord();
    void refusals_data();
    void refusals();
    void spikesKept_data();
    void spikesKept();
    void memoryBounded();
    void pointsPerColumn();
    void valueAt();
};

void tst_TrendStore::sampleOfRecord()
{
    RPackAnalog r;
    r.PackNo = 2;
    r.UpdateTime = QDateTime::fromMSecsSinceEpoch(Start);
    r.Voltage = Decimal4::FromScaled(531, 1, 10);
    r.Current = Decimal4::FromScaled(-125, 1, 10);
    r.SOC = 61;
    r.CellVoltage[0] = 3301;
    r.CellVoltage[1] = 3350;
    r.CellVoltage[2] = 3290;
    r.Temperature[0] = Decimal4::FromInt(24);
    r.Temperature[1] = Decimal4::FromInt(31);
    const std::optional<RTrendSample> s = TTrendStore::SampleOf(r);
    QVERIFY(s);
    QCOMPARE(s->Time, Start);
    // A scaled value of 531 with one decimal place reads as 53.1; the highest and lowest cells
    // come from the three cells set, and the hottest sensor is the larger of 24 and 31.
    QCOMPARE(s->Values[size_t(TrendSeries::Voltage)], 53.1f);
    QCOMPARE(s->Values[size_t(TrendSeries::Current)], -12.5f);
    QCOMPARE(s->Values[size_t(TrendSeries::Soc)], 61.0f);
    QCOMPARE(s->Values[size_t(TrendSeries::HighestCell)], 3350.0f);
    QCOMPARE(s->Values[size_t(TrendSeries::LowestCell)], 3290.0f);
    QCOMPARE(s->Values[size_t(TrendSeries::HottestSensor)], 31.0f);
    TTrendStore store;
    // The record-taking Add stores the sample under the record's PackNo, so pack 2 gets it and
    // pack 1 stays empty.
    QVERIFY(store.Add(r));
    QCOMPARE(store.LastTime(2), Start);
    QVERIFY(store.IsEmpty(1));
}

void tst_TrendStore::refusals_data()
{
    QTest::addColumn<int>("pack");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<qint64>("offset");
    QTest::newRow("pack 0") << 0 << false << qint64(Second);
    QTest::newRow("pack above the slots") << MaxPacks + 1 << false << qint64(Second);
    // This record sets neither a voltage nor a cell, as after a failed poll.
    QTest::newRow("failed poll") << 1 << true << qint64(Second);
    QTest::newRow("time goes back") << 1 << false << -Second;
}

void tst_TrendStore::refusals()
{
    QFETCH(int, pack);
    QFETCH(bool, cleared);
    QFETCH(qint64, offset);
    TTrendStore store;
    // One accepted sample is stored first, so the "time goes back" row has an earlier time to go
    // back from. A RecentCount that stays 1 shows the refused record changed nothing.
    QVERIFY(store.Add(1, flat(Start)));
    RPackAnalog r;
    r.PackNo = quint8(pack);
    r.UpdateTime = QDateTime::fromMSecsSinceEpoch(Start + offset);
    if (!cleared) {
        r.Voltage = Decimal4::FromInt(52);
        r.CellVoltage[0] = 3300;
    }
    QVERIFY(!store.Add(r));
    QCOMPARE(store.RecentCount(1), size_t(1));
}

void tst_TrendStore::spikesKept_data()
{
    QTest::addColumn<qint64>("spikeAt"); // after the start
    QTest::addColumn<qint64>("session");
    QTest::newRow("spike in the recent samples") << 110 * Minute << 2 * Hour;
    QTest::newRow("spike in the buckets") << 30 * Minute << 2 * Hour;
    QTest::newRow("spike in merged buckets") << 3 * Hour << 50 * Hour;
}

void tst_TrendStore::spikesKept()
{
    QFETCH(qint64, spikeAt);
    QFETCH(qint64, session);
    TTrendStore store;
    // One sample a second; one second of 80 V and, a second later, one of 20 V.
    const qint64 step = session > 10 * Hour ? 10 * Second : Second;
    for (qint64 t = 0; t <= session; t += step) {
        float v = 52.0f;
        if (t == spikeAt)
            v = 80.0f;
        else if (t == spikeAt + step)
            v = 20.0f;
        QVERIFY(store.Add(1, flat(Start + t, v)));
    }
    const QList<QPointF> whole = store.Points(1, TrendSeries::Voltage, Start, Start + session, 300);
    QCOMPARE(maxOf(whole), 80.0f);
    QCOMPARE(minOf(whole), 20.0f);
    // The spike sits where it happened, give or take one bucket.
    const qint64 width = std::max(store.BucketWidth(1), Second);
    for (const QPointF &p : whole)
        if (p.y() == 80.0)
            QVERIFY(std::abs(qint64(p.x()) - (Start + spikeAt)) <= width);
    // Even when the spike has been merged with samples at 52 V, the value read near it still
    // reports 80 as its Max.
    const std::optional<RTrendValue> near = store.ValueAt(1, TrendSeries::Voltage, Start + spikeAt);
    QVERIFY(near);
    QCOMPARE(near->Max, 80.0f);
}

void tst_TrendStore::memoryBounded()
{
    const TTrendStore::RLimits limits;
    TTrendStore store(limits);
    // 24 h of two packs at one sample a second.
    for (qint64 t = 0; t < 24 * Hour; t += Second)
        for (quint8 pack = 1; pack <= 2; ++pack)
            QVERIFY(store.Add(pack, flat(Start + t)));
    for (quint8 pack = 1; pack <= 2; ++pack) {
        // At one sample a second, a span of RecentSpanMs holds RecentSpanMs/1000 + 1 samples,
        // since both ends are included.
        QVERIFY(store.RecentCount(pack) <= size_t(limits.RecentSpanMs / Second + 1));
        QVERIFY(store.BucketCount(pack) <= size_t(limits.MaxBuckets));
    }
    const size_t day = store.MemoryBytes();
    // The first day is 172800 samples, 86400 for each of two packs.
    QVERIFY2(day < 4u * 1024 * 1024, qPrintable(QString::number(day)));
    // Three more days: the buckets widen instead of growing in number.
    for (qint64 t = 24 * Hour; t < 96 * Hour; t += 5 * Second)
        QVERIFY(store.Add(1, flat(Start + t)));
    QVERIFY(store.BucketCount(1) <= size_t(limits.MaxBuckets));
    QVERIFY(store.BucketWidth(1) > limits.BucketMs);
    QVERIFY(store.MemoryBytes() < 2 * day);
    // Widening the buckets keeps the oldest data, so the first time stays at Start.
    QCOMPARE(store.FirstTime(1), Start);
    QCOMPARE(store.SessionStart(), Start);
    QCOMPARE(store.SessionEnd(), store.LastTime(1));
}

void tst_TrendStore::pointsPerColumn()
{
    TTrendStore store;
    for (qint64 t = 0; t <= 2 * Hour; t += Second)
        store.Add(1, flat(Start + t, 50.0f + float(t % 7)));
    // With 100 columns over 90 minutes, each column covers 54 s and yields at most its minimum and
    // maximum. One extra point on each side lets lines reach the edges of the range.
    const QList<QPointF> points = store.Points(1, TrendSeries::Voltage, Start + 10 * Minute, Start + 100 * Minute, 100);
    // Two per column, and one each side of the range.
    QVERIFY(points.size() <= 2 * 100 + 2);
    QVERIFY(points.size() >= 100);
    for (qsizetype i = 1; i < points.size(); ++i)
        QVERIFY(points[i].x() >= points[i - 1].x());
    QVERIFY(points.first().x() < double(Start + 10 * Minute));
    QVERIFY(points.last().x() > double(Start + 100 * Minute));
    // A range that holds few samples gives them all.
    const QList<QPointF> few =
        store.Points(1, TrendSeries::Voltage, Start + 2 * Hour - 5 * Second, Start + 2 * Hour, 500);
    // The 5-second range holds 6 samples, since both ends are included, plus one point before it.
    // No point follows, because the range ends at the last sample.
    QCOMPARE(few.size(), 1 + 6);
    QVERIFY(store.Points(2, TrendSeries::Voltage, Start, Start + Hour, 100).isEmpty());
    // Pack 2 was never fed, and pack 0 is refused.
    QVERIFY(store.Points(0, TrendSeries::Voltage, Start, Start + Hour, 100).isEmpty());
}

void tst_TrendStore::valueAt()
{
    TTrendStore store;
    QVERIFY(!store.ValueAt(1, TrendSeries::Soc, Start));
    for (qint64 t = 0; t <= Hour; t += Second)
        store.Add(1, flat(Start + t, float(t / Second)));
    // Recent samples: the nearest one.
    std::optional<RTrendValue> v = store.ValueAt(1, TrendSeries::Voltage, Start + 50 * Minute + 400);
    QVERIFY(v);
    QCOMPARE(v->Time, Start + 50 * Minute);
    QCOMPARE(v->Min, float(50 * 60));
    v = store.ValueAt(1, TrendSeries::Voltage, Start + 50 * Minute + 600);
    QCOMPARE(v->Time, Start + 50 * Minute + Second);
    // Older data: the bucket's range.
    v = store.ValueAt(1, TrendSeries::Voltage, Start + 10 * Minute + 3 * Second);
    QVERIFY(v);
    QCOMPARE(v->Time, Start + 10 * Minute);
    QCOMPARE(v->Min, float(600));
    QCOMPARE(v->Max, float(609));
    // After the last sample: the last one.
    QCOMPARE(store.ValueAt(1, TrendSeries::Voltage, Start + 2 * Hour)->Time, Start + Hour);
}

QTEST_GUILESS_MAIN(tst_TrendStore)
#include "tst_TrendStore.moc"
