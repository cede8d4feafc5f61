// The charts as real widgets: the cell overview of a 255-cell pack (bars,
// colours, balancing, average, the pack's levels, the summary and the spread
// warning with its saved limit), and the trends tab (trends of two packs,
// pan and zoom, the event table with its counts and file, a log written by
// the log page opened for analysis, a foreign file refused).

#include "widgets/CellBarChart.h"
#include "widgets/CellOverview.h"
#include "widgets/EventTableModel.h"
#include "pages/RealTimeData.h"
#include "widgets/TrendChart.h"
#include "pages/TrendsPage.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

const QDateTime Start(QDate(2026, 3, 5), QTime(8, 0));

RPackAnalog packOf(quint8 number, int cells, int step)
{
    RPackAnalog a = TDevInfo::ClearAnalog(number);
    for (int i = 0; i < cells; ++i)
        a.CellVoltage[size_t(i)] = quint16(3250 + (i * 37 + step) % 97);
    for (int i = 0; i < 8; ++i)
        a.Temperature[size_t(i)] = Decimal4::FromInt(20 + i);
    a.Voltage = Decimal4::FromScaled(8320 + step, 1, 100);
    a.Current = Decimal4::FromInt(-5);
    a.SOC = 70;
    a.UpdateTime = Start.addSecs(step);
    return a;
}

RPackAlarm alarmOf(quint8 number, quint8 status1)
{
    RPackAlarm a = TDevInfo::ClearAlarm(number);
    a.Status[1] = status1;
    return a;
}

} // namespace

class tst_Charts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { TTextOper().SetLanguage(0); }
    void cellOverview();
    void spreadWarning();
    void trendsFollowAndZoom();
    void eventTable();
    void openLogWrittenByLogPage();
    void refuseForeignFile();
    void openLogOffTheWindowThread();

private:
    QTemporaryDir Home;
    // Only its folders are set: the pages here read and write files there.
    TSession Session;
};

void tst_Charts::initTestCase()
{
    QVERIFY(Home.isValid());
    Session.AppPath = Home.path() + QLatin1Char('/');
    Session.DataPath = Session.AppPath + QStringLiteral("Data");
}

void tst_Charts::cellOverview()
{
    TFrameCellOverview overview;
    overview.resize(600, 220);
    overview.show();
    RPackAnalog a = packOf(1, 255, 0);
    a.CellVoltage[9] = 3400;   // highest, cell 10
    a.CellVoltage[200] = 3100; // lowest, cell 201
    a.CellVoltage[250] = 3100; // ... twice
    a.CellBalance[3] = a.CellBalance[4] = a.CellBalance[5] = 1;
    overview.ShowValues(a, RPackAlarm{});
    const TCellBarChart &chart = *overview.Chart;
    QCOMPARE(chart.BarCount(), 255);
    QCOMPARE(chart.HighestBars(), 1);
    QCOMPARE(chart.LowestBars(), 2);
    QCOMPARE(chart.MarkedBalancing(), 3);
    QCOMPARE(chart.AverageLevel(), overview.Summary().Average);
    QCOMPARE(chart.LevelLinesShown(), 0);
    QCOMPARE(overview.ValueText(TFrameCellOverview::Highest), QStringLiteral("3400 mV V10"));
    QCOMPARE(overview.ValueText(TFrameCellOverview::Lowest), QStringLiteral("3100 mV V201"));
    QCOMPARE(overview.ValueText(TFrameCellOverview::Spread), QStringLiteral("300 mV"));
    QCOMPARE(overview.ValueText(TFrameCellOverview::Balancing), QStringLiteral("3"));
    QCOMPARE(overview.ValueText(TFrameCellOverview::Hottest), QStringLiteral("27.0 ℃ T08"));
    QCOMPARE(overview.ValueText(TFrameCellOverview::TemperatureSpread), QStringLiteral("7.0 ℃"));
    const auto [low, high] = chart.VoltageRange();
    QVERIFY(low < 3100 && high > 3400);
    // At 255 cells a bar is a pixel or two: each extreme also has a marker
    // above its bar, and the balancing marks sit above every bar and marker,
    // so none hides a bar.
    QCOMPARE(chart.MarkedExtremes(), 3);
    for (const QPointF &mark : chart.ExtremeMarks())
        QVERIFY(mark.y() > a.CellVoltage[size_t(qRound(mark.x()) - 1)] && mark.y() < high);
    double highestMark = 0;
    for (const QPointF &mark : chart.ExtremeMarks())
        highestMark = std::max(highestMark, mark.y());
    for (const QPointF &mark : chart.BalancingMarks())
        QVERIFY(mark.y() > chart.TallestBar() && mark.y() > highestMark && mark.y() < high);
    // Round ticks: a step of 1, 2 or 5 times a power of ten, the range on its multiples.
    const double step = chart.TickInterval();
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) || qFuzzyCompare(mantissa, 5.0),
             qPrintable(QString::number(step)));
    QCOMPARE(std::fmod(low, step), 0.0);
    QCOMPARE(std::fmod(high, step), 0.0);

    // The pack's levels once read: lines, and the range takes them in.
    RCellLevels levels;
    levels.HighAlarm = 3600;
    levels.UnderProtect = 2700;
    overview.ShowLevels(levels);
    overview.ShowValues(a, RPackAlarm{});
    QCOMPARE(chart.LevelLinesShown(), 2);
    QVERIFY(chart.VoltageRange().first < 2700 && chart.VoltageRange().second > 3600);

    // No data: nothing drawn, summary empty.
    overview.ResetView();
    QCOMPARE(chart.BarCount(), 0);
    QCOMPARE(overview.ValueText(TFrameCellOverview::Highest), QString());
    QVERIFY(!overview.SpreadWarningShown());
}

void tst_Charts::spreadWarning()
{
    TFrameCellOverview overview;
    overview.SetSettingsFile(Session.SettingsFile());
    overview.LoadSpreadLimit();
    QCOMPARE(overview.SpreadLimit(), 0);
    RPackAnalog a = packOf(1, 16, 0);
    a.CellVoltage[0] = 3300;
    a.CellVoltage[1] = 3250; // the rest lies between
    std::fill(a.CellVoltage.begin() + 2, a.CellVoltage.begin() + 16, quint16(3280));
    overview.ShowValues(a, RPackAlarm{});
    QVERIFY(!overview.SpreadWarningShown());
    QVERIFY(overview.Warning->text().isEmpty());
    overview.SetSpreadLimit(40);
    QVERIFY(overview.SpreadWarningShown());
    QCOMPARE(overview.Warning->text(), TTextOper().GetText(TextId::SpreadWarning));
    // Kept in the settings for the next start.
    QCOMPARE(
        QSettings(Session.SettingsFile(), QSettings::IniFormat).value(QStringLiteral("BMS/CellSpreadLimit")).toInt(),
        40);
    TFrameCellOverview next;
    next.SetSettingsFile(Session.SettingsFile());
    next.LoadSpreadLimit();
    QCOMPARE(next.SpreadLimit(), 40);
    overview.SetSpreadLimit(50);
    QVERIFY(!overview.SpreadWarningShown());
    QVERIFY(overview.Warning->text().isEmpty());
    overview.SetSpreadLimit(0);
}

void tst_Charts::trendsFollowAndZoom()
{
    TFrameTrends trends(Session.DataPath);
    trends.SetPackCount(2);
    trends.resize(1200, 640);
    trends.show();
    for (int s = 0; s < 600; ++s) {
        trends.AddAnalog(packOf(1, 16, s));
        trends.AddAnalog(packOf(2, 16, s));
    }
    trends.SetWindow(TFrameTrends::Window5Min);
    QCOMPARE(trends.ShownRange().second, Start.addSecs(599).toMSecsSinceEpoch());
    QCOMPARE(trends.ShownRange().second - trends.ShownRange().first, qint64(5 * 60 * 1000));
    QVERIFY(trends.Charts[0]->PointCount() > 0);
    trends.SetWindow(TFrameTrends::WindowSession);
    QCOMPARE(trends.ShownRange().first, Start.toMSecsSinceEpoch());
    // Zoom in around a time, then pan: the view stops following.
    const qint64 around = Start.addSecs(300).toMSecsSinceEpoch();
    trends.Zoom(0.5, around);
    const auto zoomed = trends.ShownRange();
    QVERIFY(zoomed.first <= around && zoomed.second >= around);
    QVERIFY(zoomed.second - zoomed.first < 600 * 1000);
    trends.AddAnalog(packOf(1, 16, 700));
    QCOMPARE(trends.ShownRange(), zoomed);
    trends.Pan(-10000);
    QCOMPARE(trends.ShownRange().first, zoomed.first - 10000);
    // Pause keeps the range while records come in; resume follows again.
    trends.SetWindow(TFrameTrends::Window5Min);
    trends.SetPaused(true);
    const auto paused = trends.ShownRange();
    trends.AddAnalog(packOf(1, 16, 800));
    QCOMPARE(trends.ShownRange(), paused);
    trends.SetPaused(false);
    QCOMPARE(trends.ShownRange().second, Start.addSecs(800).toMSecsSinceEpoch());
    // Values under the cursor.
    trends.PackBox->setCurrentIndex(1);
    QCOMPARE(trends.ShownPack(), quint8(2));
    trends.Charts[0]->CursorMoved(Start.addSecs(100).toMSecsSinceEpoch());
    QVERIFY2(trends.CursorText().startsWith(QStringLiteral("08:01:40  84.2 V  -5.0 A  SOC 70 %")),
             qPrintable(trends.CursorText()));
}

void tst_Charts::eventTable()
{
    QDir(Session.DataPath).removeRecursively();
    TFrameTrends trends(Session.DataPath);
    trends.AddAlarm(alarmOf(1, 0x00), Start);
    trends.AddAlarm(alarmOf(2, 0x80), Start.addSecs(1)); // short circuit already set
    trends.AddAlarm(alarmOf(1, 0x01), Start.addSecs(2)); // cell over-voltage protection
    trends.AddAlarm(alarmOf(2, 0x00), Start.addSecs(3)); // short circuit cleared
    const TEventTableModel &model = *trends.EventModel;
    QCOMPARE(model.rowCount(), 3);
    // Newest first.
    QCOMPARE(model.At(0).Time, Start.addSecs(3));
    QCOMPARE(model.At(2).Time, Start.addSecs(1));
    QCOMPARE(model.index(0, TEventTableModel::ColumnChange).data().toString(), QStringLiteral("开 → 关"));
    QCOMPARE(model.index(1, TEventTableModel::ColumnItem).data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF, 0, 0));
    QCOMPARE(trends.ActiveProtectionCount(), 1);
    QCOMPARE(trends.ActiveAlarmCount(), 0);
    QVERIFY(trends.CountsLabel->text().contains(u'1'));
    // The language follows.
    TTextOper().SetLanguage(1);
    trends.ApplyTexts();
    QCOMPARE(model.index(0, TEventTableModel::ColumnChange).data().toString(), QStringLiteral("On → Off"));
    QCOMPARE(model.index(0, TEventTableModel::ColumnItem).data().toString(),
             QStringLiteral("Short-circuit protection"));
    // Every event is in the day's file.
    QFile file(QDir(Session.DataPath).filePath(QStringLiteral("events_20260305.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 1 + 3);
}

void tst_Charts::openLogWrittenByLogPage()
{
    QDir(Session.DataPath).removeRecursively();
    TTextOper().SetLanguage(2); // traditional Chinese headers
    {
        TFrameRealTimeData page1(Session, 1), page2(Session, 2);
        page1.ResetGrid();
        page2.ResetGrid();
        for (int s = 0; s < 30; ++s) {
            page1.AppendRecord(packOf(1, 255, s));
            page2.AppendRecord(packOf(2, 16, s));
        }
        QVERIFY(page1.SaveLogAt(Start.addSecs(30)));
    }
    const QStringList logs = QDir(Session.DataPath).entryList({QStringLiteral("1_*.csv")});
    QCOMPARE(logs.size(), 1);
    TTextOper().SetLanguage(1);
    TFrameTrends trends(Session.DataPath);
    trends.resize(1200, 640);
    trends.show();
    for (int s = 0; s < 10; ++s)
        trends.AddAnalog(packOf(1, 16, 1000 + s));
    QVERIFY(trends.OpenLog(QDir(Session.DataPath).filePath(logs.first())));
    QVERIFY(trends.ShowingLog());
    QCOMPARE(trends.PackBox->count(), 1);
    QCOMPARE(trends.ShownRange().first, Start.toMSecsSinceEpoch());
    QCOMPARE(trends.ShownRange().second, Start.addSecs(29).toMSecsSinceEpoch());
    QCOMPARE(trends.LogSlider->maximum(), 29);
    // Scrubbing moves the cell overview through the log's records.
    trends.SetLogPosition(7);
    QCOMPARE(trends.Overview->Chart->BarCount(), 255);
    QCOMPARE(trends.Overview->Summary().Highest, SummariseCells(packOf(1, 255, 7), RPackAlarm{}).Highest);
    QVERIFY(trends.LogLabel->text().contains(QStringLiteral("08:00:07")));
    // Live again: the session's own trends are still there.
    trends.ShowLive();
    QVERIFY(!trends.ShowingLog());
    QCOMPARE(trends.LiveStore().LastTime(1), Start.addSecs(1009).toMSecsSinceEpoch());
}

void tst_Charts::refuseForeignFile()
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("parameters.csv"));
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("No.,Value,Unit\r\n30,3600,mV\r\n");
    f.close();
    TTextOper().SetLanguage(1);
    TFrameTrends trends(Session.DataPath);
    QStringList messages;
    trends.SetMessageBox([&](QWidget *, const QString &m) { messages << m; });
    trends.AddAnalog(packOf(1, 16, 5));
    QVERIFY(!trends.OpenLog(foreign));
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith(TTextOper().GetText(TextId::NotARealTimeLog)));
    QVERIFY(!trends.ShowingLog());
    QCOMPARE(trends.LiveStore().LastTime(1), Start.addSecs(5).toMSecsSinceEpoch());
    QVERIFY(!trends.OpenLog(dir.filePath(QStringLiteral("missing.csv"))));
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[1].startsWith(TTextOper().GetText(TextId::LogUnreadable)));
}

void tst_Charts::openLogOffTheWindowThread()
{
    // A reader that counts rows until Stop: the page shows the count, keeps
    // its controls answering, refuses a second open, and Stop changes nothing.
    TTextOper().SetLanguage(1);
    TFrameTrends trends(Session.DataPath);
    trends.resize(1180, 600);
    trends.show();
    const int widthBefore = trends.minimumSizeHint().width();
    trends.AddAnalog(packOf(1, 16, 5));
    std::atomic<int> calls{0};
    trends.SetLogReader([&calls](const QString &, const RealTimeLogReader::ProgressCall &progress) {
        RLogContents contents;
        for (int rows = 1; progress(rows * RealTimeLogReader::ProgressRows); ++rows) {
            calls = rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a file being read, not a busy loop
        }
        contents.Result = RLogContents::Stopped;
        return contents;
    });
    QVERIFY(trends.StartOpenLog(QStringLiteral("big.csv")));
    QVERIFY(trends.OpeningLog());
    QVERIFY(!trends.StartOpenLog(QStringLiteral("other.csv")));
    QVERIFY(!trends.OpenLogButton->isEnabled());
    QVERIFY(trends.StopLogButton->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(calls > 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(trends.LogProgress->text() != TTextOper().GetText(TextId::LogOpening).arg(0), 30000);
    QVERIFY(trends.LogProgress->text().startsWith(
        TTextOper().GetText(TextId::LogOpening).section(QStringLiteral("%1"), 0, 0)));
    QTest::mouseClick(trends.StopLogButton, Qt::LeftButton);
    trends.WaitForLog();
    QVERIFY(!trends.OpeningLog());
    QVERIFY(!trends.ShowingLog());
    QVERIFY(trends.OpenLogButton->isEnabled());
    QVERIFY(!trends.StopLogButton->isVisible());
    QCOMPARE(trends.LogProgress->text(), TTextOper().GetText(TextId::LogOpenStopped));
    QCOMPARE(trends.LiveStore().LastTime(1), Start.addSecs(5).toMSecsSinceEpoch());

    // A real log with a long name: the page does not grow for its name, its
    // time or the values under the cursor.
    QTemporaryDir dir;
    const QString name =
        dir.filePath(QStringLiteral("1_20260305_080000_a_very_long_log_file_name_kept_by_the_engineer.csv"));
    QDir(Session.DataPath).removeRecursively();
    {
        TFrameRealTimeData page(Session, 1);
        page.ResetGrid();
        for (int s = 0; s < 5; ++s)
            page.AppendRecord(packOf(1, 255, s));
        QVERIFY(page.SaveLogAt(Start.addSecs(5)));
    }
    const QStringList logs = QDir(Session.DataPath).entryList({QStringLiteral("1_*.csv")});
    QCOMPARE(logs.size(), 1);
    QVERIFY(QFile::rename(QDir(Session.DataPath).filePath(logs.first()), name));
    trends.SetLogReader([](const QString &file, const RealTimeLogReader::ProgressCall &progress) {
        return RealTimeLogReader::Read(file, progress);
    });
    QVERIFY(trends.OpenLog(name));
    trends.SetLogPosition(3);
    trends.CursorLabel->setText(QStringLiteral("08:00:03  6553.5 V  -3276.8 A  SOC 100 %  65535 / 65535 mV  6549.5 ℃"));
    QVERIFY2(trends.minimumSizeHint().width() <= std::max(widthBefore, 1180),
             qPrintable(QString::number(trends.minimumSizeHint().width())));
}

QTEST_MAIN(tst_Charts)
#include "tst_Charts.moc"
