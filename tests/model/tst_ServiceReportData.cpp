// What the service report gathers besides the reads, and the cell chart's
// layout that the window's chart and the report's painter share: the alarm
// record summary (counts, first and last time by code, whatever the order of
// the records), the session events of one pack, and the chart's bars,
// markers and ranges.

#include "model/CellChartLayout.h"
#include "model/DevInfo.h"
#include "model/ServiceReport.h"

#include <QtTest>

#include <cmath>

namespace {

RHistoryRecord record(quint8 code, quint8 day, quint8 hour)
{
    RHistoryRecord r = TDevInfo::ClearAlarmRecord(1);
    r.AlarmCode = code;
    r.Time = RDeviceTime{2026, 3, day, hour, 0, 0};
    return r;
}

RPackAnalog cells(std::initializer_list<quint16> mv)
{
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    size_t i = 0;
    for (const quint16 v : mv)
        a.CellVoltage[i++] = v;
    return a;
}

} // namespace

Q_DECLARE_METATYPE(RPackAnalog)

class tst_ServiceReportData : public QObject
{
    Q_OBJECT

private slots:
    void alarmSummary();
    void eventsOfOnePack();
    void chartLayout_data();
    void chartLayout();
    void emptyChart();
};

void tst_ServiceReportData::alarmSummary()
{
    // Out of order, as a controller whose clock was set back stores them.
    const std::vector<RHistoryRecord> records{record(9, 5, 10), record(1, 4, 8), record(9, 3, 7), record(9, 6, 1),
                                              record(1, 4, 9)};
    const auto summary = ServiceReport::SummariseAlarmRecords(records);
    QCOMPARE(summary.size(), size_t(2));
    QCOMPARE(summary[0].Code, quint8(1));
    QCOMPARE(summary[0].Count, 2);
    QCOMPARE(summary[0].First, (RDeviceTime{2026, 3, 4, 8, 0, 0}));
    QCOMPARE(summary[0].Last, (RDeviceTime{2026, 3, 4, 9, 0, 0}));
    QCOMPARE(summary[1].Code, quint8(9));
    QCOMPARE(summary[1].Count, 3);
    QCOMPARE(summary[1].First, (RDeviceTime{2026, 3, 3, 7, 0, 0}));
    QCOMPARE(summary[1].Last, (RDeviceTime{2026, 3, 6, 1, 0, 0}));
    QVERIFY(ServiceReport::SummariseAlarmRecords({}).empty());
}

void tst_ServiceReportData::eventsOfOnePack()
{
    const QDateTime t(QDate(2026, 3, 5), QTime(8, 0));
    // Newest first, as the window's event table keeps them, two packs mixed.
    const std::vector<RPackEvent> all{{t.addSecs(30), 1, EventItem::Flag, 3, 0, 1},
                                      {t.addSecs(20), 2, EventItem::Flag, 3, 0, 1},
                                      {t.addSecs(10), 1, EventItem::CellState, 4, 0, 2}};
    const auto mine = ServiceReport::EventsOfPack(all, 1);
    QCOMPARE(mine.size(), size_t(2));
    QCOMPARE(mine[0].Time, t.addSecs(10));
    QCOMPARE(mine[1].Time, t.addSecs(30));
}

void tst_ServiceReportData::chartLayout_data()
{
    QTest::addColumn<RPackAnalog>("analog");
    QTest::addColumn<int>("levelHigh"); // high alarm level, mV (0: none)
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");

    // Range: from lowest - pad down, to highest + 2.5 pad up (room for the
    // markers and the balancing lane), pad = max(5, spread / 8), both ends on
    // a round step (1, 2, 5 x 10^n) of about a quarter of the span.
    QTest::newRow("spread") << cells({3300, 3380, 3220, 3300}) << 0 << 2 << 1 << 1 << 3200.0 << 3500.0;
    QTest::newRow("equal cells are all lowest") << cells({3300, 3300, 3300}) << 0 << 0 << 0 << 3 << 3295.0 << 3315.0;
    QTest::newRow("zero cell has no bar") << cells({3300, 0, 3310}) << 0 << 0 << 1 << 1 << 3290.0 << 3330.0;
    QTest::newRow("level widens the range") << cells({3300, 3310}) << 3650 << 0 << 1 << 1 << 3200.0 << 3800.0;
}

void tst_ServiceReportData::chartLayout()
{
    QFETCH(RPackAnalog, analog);
    QFETCH(int, levelHigh);
    QFETCH(int, plain);
    QFETCH(int, highest);
    QFETCH(int, lowest);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    analog.CellBalance[0] = 1;
    RCellLevels levels;
    levels.HighAlarm = levelHigh;
    const RCellSummary summary = SummariseCells(analog, TDevInfo::ClearAlarm(1));
    const RCellChartLayout chart = LayOutCellChart(analog, summary, levels);
    QCOMPARE(int(chart.Bars[RCellChartLayout::Plain].size()), plain);
    QCOMPARE(int(chart.Bars[RCellChartLayout::Highest].size()), highest);
    QCOMPARE(int(chart.Bars[RCellChartLayout::Lowest].size()), lowest);
    QCOMPARE(chart.YMin, yMin);
    QCOMPARE(chart.YMax, yMax);
    QCOMPARE(chart.XMax, summary.Cells + 0.5);
    QVERIFY(chart.VoltageLabels);
    // Round ticks: both ends are whole steps.
    QCOMPARE(std::fmod(chart.YMin, chart.YTickStep), 0.0);
    QCOMPARE(std::fmod(chart.YMax, chart.YTickStep), 0.0);
    // One extreme marker above each highest and lowest bar.
    QCOMPARE(int(chart.HighMarks.size()), highest);
    QCOMPARE(int(chart.LowMarks.size()), lowest);
    double topMark = 0;
    for (const auto *marks : {&chart.HighMarks, &chart.LowMarks})
        for (const QPointF &mark : *marks) {
            QVERIFY(mark.y() > analog.CellVoltage[size_t(mark.x() - 1)]);
            topMark = std::max(topMark, mark.y());
        }
    // The first cell balances: one marker, in a lane above every bar and
    // extreme marker, inside the range.
    QCOMPARE(chart.Balancing.size(), size_t(1));
    QCOMPARE(chart.Balancing[0].x(), 1.0);
    QVERIFY(chart.Balancing[0].y() > summary.Highest);
    QVERIFY(chart.Balancing[0].y() > topMark);
    QVERIFY(chart.Balancing[0].y() < chart.YMax);
    QCOMPARE(chart.Levels[0], levelHigh);
}

void tst_ServiceReportData::emptyChart()
{
    const RPackAnalog none = TDevInfo::ClearAnalog(1);
    const RCellChartLayout chart = LayOutCellChart(none, SummariseCells(none, TDevInfo::ClearAlarm(1)), RCellLevels{});
    QCOMPARE(chart.Cells, 0);
    QVERIFY(!chart.VoltageLabels);
    QVERIFY(chart.Balancing.empty());
    QCOMPARE(chart.XMax, 16.5);
    QCOMPARE(chart.TickStep, CellTickStep(16));
}

QTEST_GUILESS_MAIN(tst_ServiceReportData)
#include "tst_ServiceReportData.moc"
